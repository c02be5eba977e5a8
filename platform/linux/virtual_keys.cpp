// The consoles' keys leave as the Windows virtual-key numbering the host's
// injection takes; this is the one table from Qt's keys to it.
#include <Qt>

#include "platform/input_injection.h"
#include "platform/qt_shift_state.h"

namespace platform {
namespace {

struct QtKeyRow {
    int qtKey;
    uint8_t virtualKey;
};

constexpr QtKeyRow kQtKeyRows[] = {
    {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},       {Qt::Key_Backtab, 0x09},   {Qt::Key_Clear, 0x0C},
    {Qt::Key_Return, 0x0D},    {Qt::Key_Enter, 0x0D},     {Qt::Key_Shift, 0x10},     {Qt::Key_Control, 0x11},
    {Qt::Key_Alt, 0x12},       {Qt::Key_Pause, 0x13},     {Qt::Key_CapsLock, 0x14},  {Qt::Key_Escape, 0x1B},
    {Qt::Key_Space, 0x20},     {Qt::Key_PageUp, 0x21},    {Qt::Key_PageDown, 0x22},  {Qt::Key_End, 0x23},
    {Qt::Key_Home, 0x24},      {Qt::Key_Left, 0x25},      {Qt::Key_Up, 0x26},        {Qt::Key_Right, 0x27},
    {Qt::Key_Down, 0x28},      {Qt::Key_Print, 0x2C},     {Qt::Key_Insert, 0x2D},    {Qt::Key_Delete, 0x2E},
    {Qt::Key_Meta, 0x5B},      {Qt::Key_Menu, 0x5D},      {Qt::Key_Asterisk, 0x6A},  {Qt::Key_Plus, 0x6B},
    {Qt::Key_NumLock, 0x90},   {Qt::Key_ScrollLock, 0x91}, {Qt::Key_Semicolon, 0xBA}, {Qt::Key_Equal, 0xBB},
    {Qt::Key_Comma, 0xBC},     {Qt::Key_Minus, 0xBD},     {Qt::Key_Period, 0xBE},    {Qt::Key_Slash, 0xBF},
    {Qt::Key_QuoteLeft, 0xC0}, {Qt::Key_BracketLeft, 0xDB}, {Qt::Key_Backslash, 0xDC}, {Qt::Key_BracketRight, 0xDD},
    {Qt::Key_Apostrophe, 0xDE},
};

}  // namespace

std::optional<uint8_t> virtualKeyOfQtKey(int key) {
    // Letters and digits are their own codes (upper-case letters).
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<uint8_t>(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return static_cast<uint8_t>(0x70 + (key - Qt::Key_F1));
    for (const auto& row : kQtKeyRows)
        if (row.qtKey == key) return row.virtualKey;
    return std::nullopt;
}

uint16_t shiftStateOfQt(Qt::KeyboardModifiers keys, Qt::MouseButtons buttons) {
    uint16_t s = 0;
    if (keys.testFlag(Qt::ShiftModifier)) s |= 1;
    if (keys.testFlag(Qt::AltModifier)) s |= 2;
    if (keys.testFlag(Qt::ControlModifier)) s |= 4;
    if (buttons.testFlag(Qt::LeftButton)) s |= 8;
    if (buttons.testFlag(Qt::RightButton)) s |= 16;
    if (buttons.testFlag(Qt::MiddleButton)) s |= 32;
    return s;
}

}  // namespace platform
