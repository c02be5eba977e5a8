#pragma once
// The look of the operator panel's bar buttons and the hint under their pages:
// which bars are source pages (they share one hint), and the face colour of a
// bar by its place in the column and its mouse state.
#include <cstdint>
#include <optional>

#include "host/panel/pages/panel_layout.h"

namespace panel {

constexpr int32_t kHintSources = 1802;
constexpr int32_t kHintCases = 1803;
constexpr int32_t kHintCycle = 1804;
constexpr int32_t kHintHeight = 80;
constexpr int32_t kHintSideGap = 4;
constexpr int32_t kHintBottomGap = 12;

// The hint's language item for a bar's page; nullopt: the hint is hidden.
std::optional<int32_t> pageHintItem(EPanelBar bar);

enum class EBarFace { Normal, Hovered, Pressed };
// position: the bar's place among the shown bars, from 0. regDevKind 4 walls
// hover in their own colour. Colours are 0x00BBGGRR.
int32_t barFaceColor(EBarFace face, size_t position, size_t count, uint8_t regDevKind);
int32_t barTextColor(EBarFace face);

}  // namespace panel
