// The main window on a real X server of one monitor (skipped where Xorg cannot
// start): the painted frames where the layout puts them, and the function bar
// over the full-window picture, blended at 100 and, with the pointer over it,
// at 240. The checks run in a child of this binary: a process chooses its Qt
// platform once.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

#include "console/multi/window/main_form.h"
#include "console/multi/zrpw_manager.h"
#include "host/panel/kit/panel.h"
#include "platform/input_injection.h"
#include "console/multi/tests/one_host_rig.h"
#include "testsupport/child_case.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"
#include "testsupport/test_wall.h"
#include "testsupport/x_canvas.h"

using namespace console;
using namespace std::chrono_literals;

namespace {

constexpr char kChildMark[] = "WALL_CONSOLE_WINDOW_X_CHILD";
constexpr uint32_t kFrameEdge = 0x2E86C8;  // the frame pieces' outer edge, as drawn
constexpr uint32_t kDecoration = 0x5FB4F0;  // centred on the top and bottom edges
constexpr uint32_t kPicture = 0xC02020;
constexpr uint32_t kBarFace = 0x092C60;   // the bar's colour, 6302729 as 0x00RRGGBB
constexpr int kTolerance = 4;

int channel(uint32_t c, int shift) { return static_cast<int>(c >> shift & 0xFF); }

bool near(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16})
        if (std::abs(channel(a, shift) - channel(b, shift)) > kTolerance) return false;
    return true;
}

uint32_t blend(uint32_t under, uint32_t over, int alpha) {
    uint32_t out = 0;
    for (int shift : {0, 8, 16}) {
        const int v = (channel(over, shift) * alpha + channel(under, shift) * (255 - alpha) + 127) / 255;
        out |= static_cast<uint32_t>(v) << shift;
    }
    return out;
}

std::string hex(uint32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", c);
    return text;
}

uint32_t pixel(testsupport::XCanvas& canvas, int x, int y) {
    const auto read = canvas.readScreen({x, y, 1, 1});
    return read.empty() ? 0xFFFFFFFFu : read[0];
}

// Every sampled point along the rectangle's four edges shows the edge colour
// (or, in the middle of the top and bottom edges, the decoration's).
int edgeMisses(testsupport::XCanvas& canvas, const common::TRect& r, std::string* first) {
    int misses = 0;
    const auto check = [&](int x, int y) {
        const uint32_t c = pixel(canvas, x, y);
        if (near(c, kFrameEdge) || ((y == r.Top || y == r.Bottom - 1) && near(c, kDecoration))) return;
        if (misses++ == 0) *first = std::to_string(x) + "," + std::to_string(y) + " " + hex(c);
    };
    for (int i = 1; i < 8; ++i) {
        const int x = r.Left + 40 + (r.Width() - 80) * i / 8;
        const int y = r.Top + 40 + (r.Height() - 80) * i / 8;
        check(x, r.Top);
        check(x, r.Bottom - 1);
        check(r.Left, y);
        check(r.Right - 1, y);
    }
    return misses;
}

TEST(MainFormOnTheTestWall, ChildFramesAndBlendedBar) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of FramesAndBar";
    testsupport::guiApp();
    testsupport::XCanvas canvas(std::getenv("DISPLAY"));
    ASSERT_TRUE(canvas.opened());
    console_test::OneHostRig rig;
    ASSERT_TRUE(rig.added);
    auto& manager = rig.manager;
    const auto& host = rig.host;

    TMainForm form({&manager, nullptr, nullptr, {}});
    manager.SetMainForm(&form);
    form.show();
    ASSERT_EQ(form.geometry(), QRect(0, 0, 1920, 1080));
    const RMainLayout layout = form.Layout();
    std::string first;
    // The three framed areas, along their edges.
    for (const common::TRect& r : {layout.LeftFrame, layout.PlayFrame_Rect, layout.BottomFrame}) {
        const bool drawn = testsupport::waitDelivering([&] { return edgeMisses(canvas, r, &first) == 0; }, 20s);
        EXPECT_TRUE(drawn) << "frame " << r.Left << "," << r.Top << " - " << r.Right << "," << r.Bottom
                           << ": first miss at " << first;
    }

    // A known picture over the whole window, the bar over it.
    manager.SetZRPWInfo_Current_prp(host);
    QImage picture(192, 108, QImage::Format_RGB888);
    picture.fill(QColor::fromRgb(kPicture));
    ASSERT_TRUE(testsupport::waitDelivering([&] { return form.PictureHandOver().Offer(picture, host); }, 10s));
    ASSERT_TRUE(testsupport::waitDelivering([&] { return form.PicturesShown() >= 1; }, 10s));
    ASSERT_TRUE(platform::injectPointerMove(960, 300));
    form.PreviewFunctionButtonClick(*form.FullScreenSwitch_Button_tc);
    ASSERT_TRUE(form.FullScreen());
    auto* bar = form.FunctionBar_PlayFrame_Panel_tc;
    ASSERT_EQ(bar->geometry(), QRect(0, 1010, 1920, 70));
    // The background panel covers the window: the picture shows everywhere above the bar.
    for (const auto& [x, y] : {std::pair{40, 40}, std::pair{960, 500}, std::pair{1900, 20}, std::pair{200, 1000}}) {
        const bool shown = testsupport::waitDelivering([&] { return near(pixel(canvas, x, y), kPicture); }, 20s);
        EXPECT_TRUE(shown) << x << "," << y << " shows " << hex(pixel(canvas, x, y));
    }
    // A point of the bar that none of its controls covers.
    QPoint free(-1, -1);
    for (int x = 20; x < bar->width() && free.x() < 0; x += 10)
        if (!bar->childAt(x, 35)) free = QPoint(x, 35);
    ASSERT_GE(free.x(), 0);
    const QPoint at = bar->mapTo(&form, free);
    const uint32_t at100 = blend(kPicture, kBarFace, 100), at240 = blend(kPicture, kBarFace, 240);
    EXPECT_TRUE(testsupport::waitDelivering([&] { return near(pixel(canvas, at.x(), at.y()), at100); }, 20s))
        << "alpha 100: " << hex(pixel(canvas, at.x(), at.y())) << " for " << hex(at100);

    ASSERT_TRUE(platform::injectPointerMove(at.x(), at.y()));
    EXPECT_TRUE(testsupport::waitDelivering([&] { return bar->AlphaBlendValue_u8p() == 240; }, 20s));
    EXPECT_TRUE(testsupport::waitDelivering([&] { return near(pixel(canvas, at.x(), at.y()), at240); }, 20s))
        << "alpha 240: " << hex(pixel(canvas, at.x(), at.y())) << " for " << hex(at240);
    // Out over the picture again.
    ASSERT_TRUE(platform::injectPointerMove(960, 300));
    EXPECT_TRUE(testsupport::waitDelivering([&] { return bar->AlphaBlendValue_u8p() == 100; }, 20s));
    EXPECT_TRUE(testsupport::waitDelivering([&] { return near(pixel(canvas, at.x(), at.y()), at100); }, 20s));
    manager.SetMainForm(nullptr);
}

TEST(MainFormOnTheTestWall, FramesAndBar) {
    testsupport::TestWall wall{1, 1, 1920, 1080};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    testsupport::expectCaseOnDisplayPasses(wall.display(), "MainFormOnTheTestWall.ChildFramesAndBlendedBar",
                                                      kChildMark, std::chrono::seconds(120));
}

}  // namespace
