#include "platform/input_injection.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/log.h"

namespace platform {
namespace {

const Log gLog("input");

struct KeyRow {
    uint8_t virtualKey;
    KeySym keysym;
};

// Virtual keys that are not letters, digits, keypad digits or function keys
// (those follow from ranges below).
constexpr KeyRow kKeyRows[] = {
    {0x08, XK_BackSpace}, {0x09, XK_Tab},        {0x0C, XK_Clear},      {0x0D, XK_Return},
    {0x10, XK_Shift_L},   {0x11, XK_Control_L},  {0x12, XK_Alt_L},      {0x13, XK_Pause},
    {0x14, XK_Caps_Lock}, {0x1B, XK_Escape},     {0x20, XK_space},      {0x21, XK_Prior},
    {0x22, XK_Next},      {0x23, XK_End},        {0x24, XK_Home},       {0x25, XK_Left},
    {0x26, XK_Up},        {0x27, XK_Right},      {0x28, XK_Down},       {0x2C, XK_Print},
    {0x2D, XK_Insert},    {0x2E, XK_Delete},     {0x5B, XK_Super_L},    {0x5C, XK_Super_R},
    {0x5D, XK_Menu},      {0x6A, XK_KP_Multiply}, {0x6B, XK_KP_Add},    {0x6C, XK_KP_Separator},
    {0x6D, XK_KP_Subtract}, {0x6E, XK_KP_Decimal}, {0x6F, XK_KP_Divide}, {0x90, XK_Num_Lock},
    {0x91, XK_Scroll_Lock}, {0xA0, XK_Shift_L},  {0xA1, XK_Shift_R},    {0xA2, XK_Control_L},
    {0xA3, XK_Control_R}, {0xA4, XK_Alt_L},      {0xA5, XK_Alt_R},      {0xBA, XK_semicolon},
    {0xBB, XK_equal},     {0xBC, XK_comma},      {0xBD, XK_minus},      {0xBE, XK_period},
    {0xBF, XK_slash},     {0xC0, XK_grave},      {0xDB, XK_bracketleft}, {0xDC, XK_backslash},
    {0xDD, XK_bracketright}, {0xDE, XK_apostrophe},
};

// One connection of our own, opened on first use and again when DISPLAY
// names another server; the console server's threads share it under the mutex.
class InjectionDisplay {
public:
    ~InjectionDisplay() { close(); }

    template <class Body>
    bool with(Body&& body) {
        std::lock_guard lock(mutex_);
        const char* name = std::getenv("DISPLAY");
        const std::string now = name ? name : "";
        if (!opened_ || now != name_) {
            close();
            open(now);
        }
        if (!display_) return false;
        const bool ok = body(display_);
        XSync(display_, False);  // done when it returns: the next call sees its effect
        return ok;
    }

    // A keycode without symbols that carries `sym` on both levels, so the
    // state of the shift keys does not change what is typed; 0 when the
    // server has none to spare. The keycodes are lent in turn and keep their
    // symbol until lent again: a program reads the keyboard map when told
    // that it changed, which may be after a key's events were sent, so a
    // mapping taken back at once would turn the key into no character.
    KeyCode lendKeycode(KeySym sym) {
        if (spares_.empty()) return 0;
        for (size_t i = 0; i < spares_.size(); ++i)
            if (lent_[i] == sym) return spares_[i];
        const size_t i = next_++ % spares_.size();
        KeySym both[2] = {sym, sym};
        XChangeKeyboardMapping(display_, spares_[i], 2, both, 1);
        XSync(display_, False);
        lent_[i] = sym;
        return spares_[i];
    }

private:
    void close() {
        if (display_) {
            KeySym none[2] = {NoSymbol, NoSymbol};
            for (size_t i = 0; i < spares_.size(); ++i)
                if (lent_[i] != NoSymbol) XChangeKeyboardMapping(display_, spares_[i], 2, none, 1);
            XCloseDisplay(display_);
        }
        display_ = nullptr;
        spares_.clear();
        lent_.clear();
        next_ = 0;
    }

    void open(const std::string& nameText) {
        opened_ = true;
        name_ = nameText;
        const char* name = nameText.c_str();
        if (nameText.empty()) {
            gLog.info("no DISPLAY: remote mouse and key input is dropped");
            return;
        }
        display_ = XOpenDisplay(name);
        if (!display_) {
            gLog.warn("display %s does not open: remote mouse and key input is dropped", name);
            return;
        }
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
            gLog.warn("display %s has no XTEST extension: remote mouse and key input is dropped", name);
            XCloseDisplay(display_);
            display_ = nullptr;
            return;
        }
        spares_ = findSpareKeycodes();
        lent_.assign(spares_.size(), NoSymbol);
        gLog.info("remote input on display %s", name);
    }

    // Up to eight keycodes without symbols, the highest first.
    std::vector<KeyCode> findSpareKeycodes() {
        int first = 0, last = 0;
        XDisplayKeycodes(display_, &first, &last);
        int perCode = 0;
        KeySym* map = XGetKeyboardMapping(display_, static_cast<KeyCode>(first), last - first + 1, &perCode);
        if (!map) return {};
        std::vector<KeyCode> found;
        for (int code = last; code >= first && found.size() < kLentKeycodes; --code) {
            bool empty = true;
            for (int i = 0; i < perCode; ++i)
                if (map[(code - first) * perCode + i] != NoSymbol) empty = false;
            if (empty) found.push_back(static_cast<KeyCode>(code));
        }
        XFree(map);
        return found;
    }

    static constexpr size_t kLentKeycodes = 8;  // characters typed in a burst before one is lent again
    std::mutex mutex_;  // guards everything below
    Display* display_ = nullptr;
    bool opened_ = false;
    std::string name_;
    std::vector<KeyCode> spares_;
    std::vector<KeySym> lent_;  // the symbol each spare carries now
    size_t next_ = 0;
};

InjectionDisplay& injectionDisplay() {
    static InjectionDisplay display;
    return display;
}

unsigned int xButton(PointerButton button) {
    switch (button) {
        case PointerButton::Left: return 1;
        case PointerButton::Middle: return 2;
        case PointerButton::Right: return 3;
    }
    return 1;
}

KeySym keysymOfCharacter(char16_t c) {
    if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) return c;
    if (c == u'\r' || c == u'\n') return XK_Return;
    if (c == u'\t') return XK_Tab;
    if (c == 0x08) return XK_BackSpace;
    return 0x01000000 | c;
}

}  // namespace

std::optional<uint32_t> keysymOfVirtualKey(uint8_t vk) {
    if (vk >= 'A' && vk <= 'Z') return static_cast<uint32_t>(XK_a + (vk - 'A'));
    if (vk >= '0' && vk <= '9') return static_cast<uint32_t>(XK_0 + (vk - '0'));
    if (vk >= 0x60 && vk <= 0x69) return static_cast<uint32_t>(XK_KP_0 + (vk - 0x60));
    if (vk >= 0x70 && vk <= 0x87) return static_cast<uint32_t>(XK_F1 + (vk - 0x70));
    for (const auto& row : kKeyRows)
        if (row.virtualKey == vk) return static_cast<uint32_t>(row.keysym);
    return std::nullopt;
}

bool injectPointerMove(int x, int y) {
    return injectionDisplay().with([&](Display* d) { return XTestFakeMotionEvent(d, -1, x, y, CurrentTime) != 0; });
}

bool injectPointerButton(PointerButton button, bool down) {
    return injectionDisplay().with(
        [&](Display* d) { return XTestFakeButtonEvent(d, xButton(button), down ? True : False, CurrentTime) != 0; });
}

bool injectWheel(int delta) {
    if (delta == 0) return false;
    const int notches = std::max(1, std::abs(delta) / 120);
    const unsigned int button = delta > 0 ? 4 : 5;
    return injectionDisplay().with([&](Display* d) {
        for (int i = 0; i < notches; ++i) {
            XTestFakeButtonEvent(d, button, True, CurrentTime);
            XTestFakeButtonEvent(d, button, False, CurrentTime);
        }
        return true;
    });
}

bool injectVirtualKey(uint8_t virtualKey, bool down) {
    const auto sym = keysymOfVirtualKey(virtualKey);
    if (!sym) {
        gLog.warnEvery(std::chrono::seconds(30), "virtual key 0x%02X has no X key, dropped", virtualKey);
        return false;
    }
    return injectionDisplay().with([&](Display* d) {
        const KeyCode code = XKeysymToKeycode(d, *sym);
        return code != 0 && XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime) != 0;
    });
}

bool injectCharacter(char16_t character) {
    const KeySym sym = keysymOfCharacter(character);
    auto& display = injectionDisplay();
    return display.with([&](Display* d) {
        KeyCode code = display.lendKeycode(sym);
        if (code == 0) code = XKeysymToKeycode(d, sym);
        if (code == 0) return false;
        XTestFakeKeyEvent(d, code, True, CurrentTime);
        XTestFakeKeyEvent(d, code, False, CurrentTime);
        return true;
    });
}

}  // namespace platform
