#pragma once
// One round of the desktop-window search and one thumbnail: what the search
// and picture threads of the window list do, without the list itself, so each
// runs on any thread (each thread talks to the display over its own link).
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "host/panel/lists/window_list_rules.h"

namespace panel {

struct WindowSearchRound {
    std::vector<WindowListEntry> added;  // listed windows without a tile, no picture yet
    std::vector<uint32_t> gone;          // tiles whose window is no longer listed
};

// Compares the listed top-level windows with the windows that have tiles.
WindowSearchRound searchWindows(const std::set<uint32_t>& tiled, const WindowFilterContext& context);

// The window's picture stretched to the tile's 200 x 150; nullopt when it
// could not be captured whole (the tile then stays without a picture).
std::optional<WindowListEntry> windowThumbnail(uint32_t window);

}  // namespace panel
