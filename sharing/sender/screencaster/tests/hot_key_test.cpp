// The share hot key's decision over key, modifiers and event, as a presenter
// types: each row is a run of events and whether its last one sends.
#include <gtest/gtest.h>

#include <vector>

#include "sharing/sender/screencaster/hot_key.h"

namespace screencaster {
namespace {

// One key event; down is false for a release.
struct Event {
    uint16_t key;
    bool down;
};

// One case: the chosen key and modifiers, then events fed in order to a fresh key state.
struct Row {
    const char* what;
    uint16_t hotKey;
    bool ctrl, shift;
    std::vector<Event> events;
    bool sends;  // the last event
};

constexpr uint16_t kUp = 38, kDown = 40, kF5 = 116, kA = 65;

// Releases send, presses never do. The rows without a main key show that a release is judged
// before its own modifier is cleared: with CTRL and SHIFT down, releasing SHIFT still finds both
// held and sends, while the release of CTRL after it finds SHIFT gone and does not. Missing
// modifiers block a send, extra ones do not, and either side's CTRL or SHIFT counts.
const Row kRows[] = {
    {"Up released alone", kUp, false, false, {{kUp, true}, {kUp, false}}, true},
    {"another key released", kUp, false, false, {{kDown, true}, {kDown, false}}, false},
    {"a key press never sends", kUp, false, false, {{kUp, true}}, false},
    {"Up with CTRL held", kUp, true, false, {{kVkLeftControl, true}, {kUp, true}, {kUp, false}}, true},
    {"Up with the right CTRL", kUp, true, false, {{kVkRightControl, true}, {kUp, false}}, true},
    {"Up without the CTRL asked for", kUp, true, false, {{kUp, true}, {kUp, false}}, false},
    {"CTRL released before Up", kUp, true, false, {{kVkLeftControl, true}, {kVkLeftControl, false}, {kUp, false}},
     false},
    {"F5 with SHIFT", kF5, false, true, {{kVkLeftShift, true}, {kF5, false}}, true},
    {"F5 with CTRL only when both asked", kF5, true, true, {{kVkLeftControl, true}, {kF5, false}}, false},
    {"F5 with both", kF5, true, true, {{kVkLeftControl, true}, {kVkRightShift, true}, {kF5, false}}, true},
    {"extra modifiers do not stop it", kUp, false, false, {{kVkLeftShift, true}, {kUp, false}}, true},
    {"none + both: SHIFT released while both held", kNoHotKey, true, true,
     {{kVkLeftControl, true}, {kVkLeftShift, true}, {kVkLeftShift, false}}, true},
    {"none + both: any key released while both held", kNoHotKey, true, true,
     {{kVkLeftControl, true}, {kVkLeftShift, true}, {kA, false}}, true},
    {"none + both: the second release finds SHIFT gone", kNoHotKey, true, true,
     {{kVkLeftControl, true}, {kVkLeftShift, true}, {kVkLeftShift, false}, {kVkLeftControl, false}}, false},
    {"none + CTRL: CTRL released", kNoHotKey, true, false, {{kVkRightControl, true}, {kVkRightControl, false}}, true},
    {"none without modifiers never sends", kNoHotKey, false, false,
     {{kVkLeftControl, true}, {kVkLeftShift, true}, {kA, true}, {kA, false}}, false},
    {"none without modifiers, the release of CTRL", kNoHotKey, false, false,
     {{kVkLeftControl, true}, {kVkLeftControl, false}}, false},
};

// The state is new for each row, so no held modifier leaks into the next. The result is
// overwritten at every event, so only the last is checked: in the row where the second release
// finds SHIFT gone, the third event's send goes unchecked.
TEST(HotKey, DecidesAsTheTableSays) {
    for (const Row& row : kRows) {
        sender::RLocalConfigInfo settings;
        settings.ShortCut_Key_u16 = row.hotKey;
        settings.ShortCut_CTRL_b8 = row.ctrl;
        settings.ShortCut_SHIFT_b8 = row.shift;
        THotKeyState state;
        bool sent = false;
        for (const Event& e : row.events) sent = DoKeyboardEvent(state, settings, e.key, e.down);
        EXPECT_EQ(sent, row.sends) << row.what;
    }
}

// Relies on the default settings being Up without modifiers. The same state is used before and
// after the change, which shows that the decision takes its key from the settings passed with each
// call and keeps no copy.
TEST(HotKey, AChangedKeyAppliesAtTheNextEvent) {
    sender::RLocalConfigInfo settings;
    THotKeyState state;
    EXPECT_TRUE(DoKeyboardEvent(state, settings, kUp, false));
    settings.ShortCut_Key_u16 = kF5;
    EXPECT_FALSE(DoKeyboardEvent(state, settings, kUp, false));
    EXPECT_TRUE(DoKeyboardEvent(state, settings, kF5, false));
}

}  // namespace
}  // namespace screencaster
