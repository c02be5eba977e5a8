#include "platform/input_injection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "testsupport/row_name.h"
#include "testsupport/test_wall.h"

// Last: Xlib's macros (None, Bool) clash with the test framework's names.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace {

struct KeyCase {
    const char* name;
    uint8_t virtualKey;
    std::optional<uint32_t> keysym;
};

class VirtualKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(VirtualKey, MapsToItsXKey) {
    EXPECT_EQ(platform::keysymOfVirtualKey(GetParam().virtualKey), GetParam().keysym);
}

INSTANTIATE_TEST_SUITE_P(Keys, VirtualKey,
                         ::testing::Values(KeyCase{"LetterA", 0x41, XK_a}, KeyCase{"LetterZ", 0x5A, XK_z},
                                           KeyCase{"Digit7", 0x37, XK_7}, KeyCase{"Keypad3", 0x63, XK_KP_3},
                                           KeyCase{"F1", 0x70, XK_F1}, KeyCase{"F24", 0x87, XK_F24},
                                           KeyCase{"Return", 0x0D, XK_Return}, KeyCase{"Left", 0x25, XK_Left},
                                           KeyCase{"RightControl", 0xA3, XK_Control_R},
                                           KeyCase{"Oem7", 0xDE, XK_apostrophe},
                                           KeyCase{"Undefined07", 0x07, std::nullopt},
                                           KeyCase{"Reserved88", 0x88, std::nullopt}),
                         testsupport::RowName{});

// Each case runs in its own process, so the display is first looked for here.
TEST(InputInjection, WithoutADisplayEverythingIsDropped) {
    ::unsetenv("DISPLAY");
    EXPECT_FALSE(platform::injectPointerMove(10, 10));
    EXPECT_FALSE(platform::injectPointerButton(platform::PointerButton::Left, true));
    EXPECT_FALSE(platform::injectWheel(120));
    EXPECT_FALSE(platform::injectVirtualKey(0x41, true));
    EXPECT_FALSE(platform::injectCharacter(u'x'));
}

TEST(InputInjection, MovesThePointerAndPressesOnARealDisplay) {
    testsupport::TestWall wall{2, 1, 800, 600};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    ::setenv("DISPLAY", wall.display().c_str(), 1);
    Display* d = XOpenDisplay(wall.display().c_str());
    ASSERT_NE(d, nullptr);
    auto pointer = [d](int& x, int& y, unsigned& mask) {
        Window root, child;
        int wx, wy;
        XQueryPointer(d, DefaultRootWindow(d), &root, &child, &x, &y, &wx, &wy, &mask);
    };
    ASSERT_TRUE(platform::injectPointerMove(1000, 321));
    ASSERT_TRUE(platform::injectPointerButton(platform::PointerButton::Left, true));
    int x = 0, y = 0;
    unsigned mask = 0;
    pointer(x, y, mask);
    EXPECT_EQ(x, 1000);
    EXPECT_EQ(y, 321);
    EXPECT_TRUE(mask & Button1Mask);
    ASSERT_TRUE(platform::injectPointerButton(platform::PointerButton::Left, false));
    pointer(x, y, mask);
    EXPECT_FALSE(mask & Button1Mask);

    ASSERT_TRUE(platform::injectVirtualKey(0x10, true));  // shift
    char keys[32];
    XQueryKeymap(d, keys);
    const KeyCode shift = XKeysymToKeycode(d, XK_Shift_L);
    EXPECT_TRUE(keys[shift / 8] & (1 << (shift % 8)));
    ASSERT_TRUE(platform::injectVirtualKey(0x10, false));
    EXPECT_TRUE(platform::injectCharacter(u'\u4E2D'));  // typed on a borrowed key
    EXPECT_TRUE(platform::injectWheel(-240));
    XCloseDisplay(d);
    // Lets go of the wall's server before it ends with this case.
    ::unsetenv("DISPLAY");
    EXPECT_FALSE(platform::injectPointerMove(0, 0));
}

}  // namespace
