#pragma once
// The mouse pointer of the wall PC's desktop: placing it and keeping it inside a
// rectangle. X11 has no lasting clip like the one the host used to hold, so the
// pointer is kept inside by warping it back whenever a caller finds it outside
// (the host's clip thread asks every round). Without a display (headless runs,
// tests) every call does nothing, says so once in the log and returns false.
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// Desktop pixels; right and bottom exclusive.
struct CursorBounds {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// False when there is no display or the pointer could not be placed.
bool setCursorPos(int x, int y);
// Moves the pointer to the nearest point inside bounds when it lies outside.
// False when there is no display or bounds is empty.
bool keepCursorInside(const CursorBounds& bounds);

// The X atom of a cursor's name: X clients share no cursor handles, so a
// program that must show another's cursor shapes is told their names this way.
// nullopt without a display.
std::optional<uint32_t> cursorNameAtom(std::string_view name);

// Where the pointer stands and the name atom of the cursor it shows, as a
// program that draws the pointer's shape elsewhere needs both at once.
struct CursorNow {
    int x = 0;
    int y = 0;
    uint32_t nameAtom = 0;  // 0: a cursor without a name
};
// nullopt without a display or without the server's cursor names (XFixes 2).
std::optional<CursorNow> currentCursor();

}  // namespace platform
