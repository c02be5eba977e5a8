#include "host/core/devices/cursor_teaching.h"

// The system's own shapes (up and down arrows of the wall editor, the
// magnifier) have names of their own; the rest are the X cursor theme's.
const std::string_view kTaughtCursorNames[30] = {
    "left_ptr_watch",      // 0 app-start
    "left_ptr",            // 1 arrow
    "crosshair",           // 2 cross
    "default",             // 3 default
    "dnd-move",            // 4 drag
    "hand2",               // 5 hand point
    "question_arrow",      // 6 help
    "watch",               // 7 hourglass
    "sb_h_double_arrow",   // 8 split left-right
    "xterm",               // 9 I-beam
    "dnd-copy",            // 10 multi-drag
    "crossed_circle",      // 11 no
    "dnd-no-drop",         // 12 no-drop
    "fleur",               // 13 size-all
    "fd_double_arrow",     // 14 size NE-SW
    "sb_v_double_arrow",   // 15 size N-S
    "bd_double_arrow",     // 16 size NW-SE
    "sb_h_double_arrow",   // 17 size W-E
    "watch",               // 18 SQL wait
    "sb_up_arrow",         // 19 up arrow
    "sb_v_double_arrow",   // 20 split top-bottom
    "KWX_Cursor_Up_2",     // 21 screen cursor 52
    "KWX_Cursor_Down_2",   // 22 53
    "KWX_Cursor_Up_7",     // 23 62
    "KWX_Cursor_Down_7",   // 24 63
    "KWX_Cursor_Up_4",     // 25 56
    "KWX_Cursor_Down_4",   // 26 57
    "KWX_Cursor_Up_5",     // 27 58
    "KWX_Cursor_Down_5",   // 28 59
    "KWX_Magnifier",       // 29 screen cursor 100
};

bool teachCursors(const CursorTeacher& teacher, uint8_t cursorSize) {
    for (int index = 0; index < 30; ++index) {
        const auto atom = teacher.atomOf(kTaughtCursorNames[index]);
        if (!atom || !teacher.send(kMsgTeachCursor, *atom, index)) return false;
        if (index == 0 && !teacher.send(kMsgTeachCursor, cursorSize, kTeachCursorSize)) return false;
    }
    return teacher.send(kMsgTeachCursor, 0, kTeachCursorEnd) &&
           teacher.send(kMsgTeachCursor, cursorSize, kTeachCursorSize);
}
