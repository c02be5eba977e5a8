#pragma once
// The web player's command line: the text after the first ';' as twelve
// fields, each ended by ';' (the rectangle's four numbers joined by ',').
// A line that lacks a field or its separator, or names viewer 0 or window 0,
// is refused and the program ends without a word.
#include <cstdint>
#include <optional>
#include <string>

#include "common/base/rect.h"

namespace webplayer {

struct RWebPlayerLine {
    std::u16string caption;
    uint64_t viewerId = 0;
    uint64_t playWindow = 0;
    std::u16string url;  // may carry login data after the address
    uint8_t kernel = 0;
    uint32_t userData = 0;
    bool manualCreate = false;
    common::TRect sourceRect;  // left, top, width, height as given (not right, bottom)
    int32_t zoomOutWidth = -1;
    bool timedUpdate = false;
    uint32_t updateSeconds = 30;
};

std::optional<RWebPlayerLine> parseWebPlayerLine(const std::u16string& commandLine);

}  // namespace webplayer
