#pragma once
// Teaching the pointer overlay the host's cursor shapes: the overlay draws an
// enlarged pointer and must know which shape stands for which index. It is
// told each shape's cursor name (as an X atom) with message 1124 and the
// shape's index, then the cursor size (lParam -100) and the end of the list
// (0, -1).
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "common/base/window_messages.h"

constexpr int64_t kTeachCursorSize = -100;
constexpr int64_t kTeachCursorEnd = -1;

// Index 0..29 in the order the overlay expects.
extern const std::string_view kTaughtCursorNames[30];

struct CursorTeacher {
    std::function<std::optional<uint32_t>(std::string_view name)> atomOf;  // cursor name to atom
    std::function<bool(int message, int64_t wParam, int64_t lParam)> send;  // to the overlay's window
};

// False when the overlay could not be told (no display, or a send failed).
bool teachCursors(const CursorTeacher& teacher, uint8_t cursorSize);
