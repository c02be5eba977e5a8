/*
 * Chooses the language item of a page's hint and the two colours of a bar button, from constant
 * tables and the arguments, with no state kept. The mouse state decides the face colour first; the
 * bar's place in the column counts only while it is neither pressed nor hovered.
 */
#include "host/panel/pages/page_bar.h"

#include <utility>

namespace panel {
namespace {

constexpr std::pair<EPanelBar, int32_t> kHints[] = {
    {EPanelBar::MediaFiles, kHintSources},  {EPanelBar::ImageFiles, kHintSources},
    {EPanelBar::OfficeFiles, kHintSources}, {EPanelBar::WEBBrowser, kHintSources},
    {EPanelBar::Desktops, kHintSources},    {EPanelBar::VideoDevices, kHintSources},
    {EPanelBar::WindowDock, kHintSources},  {EPanelBar::AppDock, kHintSources},
    {EPanelBar::Cases, kHintCases},         {EPanelBar::ViewerCycle, kHintCycle},
};

constexpr int32_t kPressed = 0x00CCFF;
constexpr int32_t kHovered = 0xD8A342;
constexpr int32_t kHoveredKind4 = 0x412A00;
constexpr int32_t kSourceBars = 0xB48F7C;
constexpr int32_t kOtherBars = 0xA9CFA9;
constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kBlack = 0x000000;

}  // namespace

std::optional<int32_t> pageHintItem(EPanelBar bar) {
    for (const auto& [b, item] : kHints)
        if (b == bar) return item;
    return std::nullopt;
}

int32_t barFaceColor(EBarFace face, size_t position, size_t count, uint8_t regDevKind) {
    if (face == EBarFace::Pressed) return kPressed;
    if (face == EBarFace::Hovered) return regDevKind == 4 ? kHoveredKind4 : kHovered;
    // Testing count >= 4 first keeps the unsigned count - 4 from wrapping. With 13 bars, positions
    // 2 to 9 and the last, 12, get kSourceBars, while 0, 1, 10 and 11 get kOtherBars.
    const bool middle = count >= 4 && position >= 2 && position <= count - 4;
    return middle || position + 1 == count ? kSourceBars : kOtherBars;
}

int32_t barTextColor(EBarFace face) { return face == EBarFace::Hovered ? kWhite : kBlack; }

}  // namespace panel
