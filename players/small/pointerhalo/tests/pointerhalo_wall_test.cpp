// The real pointerhalo on a test wall, taught as the host teaches it: the
// test names its own pixmap cursors, puts them on a window of its own, moves
// the pointer with XTest and reads where the enlarged pointer shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "common/config/host_names.h"
#include "platform/messages.h"
#include "platform/presence.h"
#include "platform/process.h"
#include "players/small/pointerhalo/halo_logic.h"
#include "testsupport/private_network.h"
#include "testsupport/qt_app.h"
#include "testsupport/test_wall.h"
#include "testsupport/wait.h"
#include "testsupport/x_canvas.h"

// Last: Xlib's macros would break the Qt headers.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

namespace pointerhalo {
namespace {

using namespace std::chrono_literals;

// shownAround() takes every pixel that differs from this exact colour as part of the overlay, so
// the window must be filled with it and nothing else.
constexpr uint32_t kBackground = 0x0000FF;
constexpr int kWidth = 1280, kHeight = 720;
// Sent to the program by teach() and used by drawnBox() for the expected picture. The offsets in
// kTaught hold for this size alone and must change with it.
constexpr uint32_t kSize = 1;

// One row serves twice: slot and name are what teach() sends, while shape and offset are what the
// wall must then show.
struct Taught {
    size_t slot;
    const char* name;
    EHaloShape shape;
    int dx, dy;  // the picture's top-left from the pointer, at size 1 (48 pixels)
};
const Taught kTaught[] = {
    {1, "left_ptr", EHaloShape::Arrow, 0, 0},        {9, "xterm", EHaloShape::IBeam, -24, -24},
    {7, "watch", EHaloShape::HourGlass, -24, -24},   {21, "KWX_Cursor_Up_2", EHaloShape::PTZ_Up, -24, 0},
    {25, "KWX_Cursor_Up_4", EHaloShape::PTZ_Left, 0, -24}, {27, "KWX_Cursor_Up_5", EHaloShape::PTZ_Right, -48, -24},
    {23, "KWX_Cursor_Up_7", EHaloShape::PTZ_Down, -24, -48}, {29, "KWX_Magnifier", EHaloShape::Magnifier, -30, -30},
};

// Compared whole, so a picture that is off by one pixel or cut at one edge is a mismatch.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    bool operator==(const Box&) const = default;
};
// Lets the failure messages print the expected and the shown box as coordinates.
std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "{" << b.left << "," << b.top << " - " << b.right << "," << b.bottom << "}";
}

// The drawn pixels of a picture placed at x, y.
Box drawnBox(EHaloShape shape, int x, int y) {
    // The box is taken from the picture's own pixels, without its key-coloured margin, because the
    // margin is cut away on the wall. If the first drawn column were 3, a picture placed at 476
    // would start at 479.
    const QImage picture = haloPicture(shape, kSize);
    // Starts turned inside out, so that the first drawn pixel sets all four edges.
    Box b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int py = 0; py < picture.height(); ++py)
        for (int px = 0; px < picture.width(); ++px)
            if (picture.pixel(px, py) != 0xFFFFFFFF) {
                b.left = std::min(b.left, x + px);
                b.top = std::min(b.top, y + py);
                b.right = std::max(b.right, x + px + 1);
                b.bottom = std::max(b.bottom, y + py + 1);
            }
    return b;
}

// Each test gets its own network, wall, host caption and full-wall window. The host's caption is
// claimed before start() runs, since the program ends when its host is gone.
class HaloOnWall : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // A machine without a private network or a test wall skips these tests instead of failing
        // them.
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
        wall_ = std::make_unique<testsupport::TestWall>(1, 1, kWidth, kHeight);
        if (!wall_->started()) GTEST_SKIP() << wall_->failure();
        testsupport::coreApp();
        host_ = platform::WindowPresence::claim(kHostWindowCaption, &hostWindow_);
        ASSERT_TRUE(host_);
        display_ = XOpenDisplay(wall_->display().c_str());
        ASSERT_TRUE(display_);
        canvas_ = std::make_unique<testsupport::XCanvas>(wall_->display());
        makeWindow();
    }
    void TearDown() override {
        for (int pid : started_) platform::endProcess(pid, 3s);
        // TearDown also runs after a skip in SetUp, when no display has been opened yet.
        if (display_) XCloseDisplay(display_);
    }
    void makeWindow() {
        XSetWindowAttributes a{};
        a.background_pixel = kBackground;
        // Keeps a window manager from moving or framing the window, so that its coordinates are
        // those of the screen.
        a.override_redirect = True;
        // The click test relies on this: without the mask the server would not report a press to
        // this window.
        a.event_mask = ButtonPressMask;
        window_ = XCreateWindow(display_, DefaultRootWindow(display_), 0, 0, kWidth, kHeight, 0, CopyFromParent,
                                InputOutput, CopyFromParent, CWBackPixel | CWOverrideRedirect | CWEventMask, &a);
        XMapRaised(display_, window_);
        // Waits until the server has handled the requests, so the window is mapped before the test
        // goes on.
        XSync(display_, False);
    }
    Cursor namedCursor(const char* name) {
        // Each name gets one cursor, which later calls reuse.
        if (const auto it = cursors_.find(name); it != cursors_.end()) return it->second;
        // 16 rows of 2 bytes, all zero. The pixmap serves as source and mask, and an empty mask
        // makes a cursor that draws nothing itself.
        static const char bits[32] = {};
        const Pixmap pixmap = XCreateBitmapFromData(display_, window_, bits, 16, 16);
        XColor black{};
        const Cursor c = XCreatePixmapCursor(display_, pixmap, pixmap, &black, &black, 0, 0);
        XFreePixmap(display_, pixmap);
        // The name is what ties this cursor to a taught slot; its picture plays no part.
        XFixesSetCursorName(display_, c, name);
        cursors_[name] = c;
        return c;
    }
    int start() {
        const char* old = std::getenv("QT_QPA_PLATFORM");
        // Copied to a string, because the setenv below may invalidate the pointer that getenv
        // returned.
        const std::string kept = old ? old : "";
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("DISPLAY", wall_->display().c_str(), 1);
        // The child inherits the environment as it is at this moment, so the platform and the
        // display have to be set before it.
        const auto child = platform::spawnProcess(POINTERHALO, {});
        if (old) ::setenv("QT_QPA_PLATFORM", kept.c_str(), 1);
        EXPECT_TRUE(child);
        if (child) started_.push_back(child.pid);
        return child.pid;
    }
    // As the host's teachCursors: each slot's name atom, the size, the end.
    void teach() {
        // The messages need a window to go to, so teaching waits until the program has put its own
        // up.
        ASSERT_TRUE(testsupport::waitFor([] { return platform::isWindowPresent(kPointerOverlayWindowCaption); }, 10s));
        const auto halo = platform::findWindow(kPointerOverlayWindowCaption);
        ASSERT_TRUE(halo);
        // With False, XInternAtom creates an atom that does not exist yet. Atoms belong to the
        // server, so the program sees the same number for the same name.
        for (const auto& t : kTaught)
            ASSERT_TRUE(platform::postMessage(*halo, kMsgTeachCursor, XInternAtom(display_, t.name, False),
                                              static_cast<int64_t>(t.slot)));
        ASSERT_TRUE(platform::postMessage(*halo, kMsgTeachCursor, kSize, kSizeOrder));
        // Has to come last: the -1 starts the following, which needs the names and the size in
        // place.
        ASSERT_TRUE(platform::postMessage(*halo, kMsgTeachCursor, 0, -1));
    }
    void pointAt(const char* cursorName, int x, int y) {
        // The cursor is set before the pointer moves, so the new place is reached with the right
        // name already showing.
        XDefineCursor(display_, window_, namedCursor(cursorName));
        XTestFakeMotionEvent(display_, 0, x, y, CurrentTime);
        XSync(display_, False);
    }
    // The box of what is not the window's own colour around the pointer.
    std::optional<Box> shownAround(int x, int y) {
        // Reaches 100 pixels each way, enough for a 48-pixel picture at its farthest offset of 48.
        // The tests keep their points at least that far from the wall's edges.
        const testsupport::CanvasRect r{x - 100, y - 100, 200, 200};
        const auto pixels = canvas_->readScreen(r);
        if (pixels.size() != size_t(r.width * r.height)) return std::nullopt;
        Box b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (int py = 0; py < r.height; ++py)
            for (int px = 0; px < r.width; ++px)
                if (pixels[size_t(py * r.width + px)] != kBackground) {
                    b.left = std::min(b.left, r.left + px);
                    b.top = std::min(b.top, r.top + py);
                    b.right = std::max(b.right, r.left + px + 1);
                    b.bottom = std::max(b.bottom, r.top + py + 1);
                }
        // No pixel differed from the background, so nothing is shown here.
        if (b.left == INT32_MAX) return std::nullopt;
        return b;
    }

    // Declared first and so destroyed last: the canvas and the host's claim go while the wall
    // still exists.
    std::unique_ptr<testsupport::TestWall> wall_;
    platform::MessageReceiver hostWindow_{"test-host"};
    std::optional<platform::WindowPresence> host_;
    Display* display_ = nullptr;
    Window window_ = 0;
    std::map<std::string, Cursor> cursors_;
    std::unique_ptr<testsupport::XCanvas> canvas_;
    std::vector<int> started_;
};

TEST_F(HaloOnWall, EachShapeSitsAtItsOffsetFromThePointer) {
    start();
    teach();
    int x = 400;
    for (const auto& t : kTaught) {
        x += 90;
        // Varies the height too: x = 490 gives 490 % 7 = 0 and y = 300, and x = 580 gives 6 and y
        // = 360.
        const int y = 300 + (x % 7) * 10;
        pointAt(t.name, x, y);
        const Box expected = drawnBox(t.shape, x + t.dx, y + t.dy);
        std::optional<Box> seen;
        // A step of 90 pixels can leave the previous picture inside the square that is read, so
        // the wait asks for the exact box. The last one seen is kept for the message.
        EXPECT_TRUE(testsupport::waitFor([&] { return (seen = shownAround(x, y)) && *seen == expected; }, 10s))
            << t.name << ": expected " << expected << ", shown " << (seen ? *seen : Box{});
    }
    // A cursor the host did not teach shows the arrow, its tip at the pointer.
    pointAt("some_other_cursor", 300, 500);
    EXPECT_TRUE(testsupport::waitFor([&] { return shownAround(300, 500) == drawnBox(EHaloShape::Arrow, 300, 500); }, 10s));
}

TEST_F(HaloOnWall, AClickAtThePointerReachesTheWindowBelow) {
    start();
    teach();
    pointAt("xterm", 640, 360);
    // The I-beam is centred: 640 - 24 = 616 and 360 - 24 = 336. A click sent before it is there
    // would reach the window anyway and prove nothing.
    ASSERT_TRUE(testsupport::waitFor([&] { return shownAround(640, 360) == drawnBox(EHaloShape::IBeam, 616, 336); }, 10s))
        << "the enlarged pointer is not over the pointer";
    // Empties the queue, so that the press found below is the one sent here.
    while (XPending(display_)) {
        XEvent e;
        XNextEvent(display_, &e);
    }
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
    XEvent event{};
    // XCheckWindowEvent returns at once whether or not a press has come, which lets waitFor poll
    // it up to its limit.
    EXPECT_TRUE(testsupport::waitFor([&] { return XCheckWindowEvent(display_, window_, ButtonPressMask, &event); }, 5s))
        << "the click went to the overlay";
}

TEST_F(HaloOnWall, TheHostHidesAndShowsIt) {
    start();
    teach();
    pointAt("xterm", 500, 300);
    const Box ibeam = drawnBox(EHaloShape::IBeam, 476, 276);
    ASSERT_TRUE(testsupport::waitFor([&] { return shownAround(500, 300) == ibeam; }, 10s));
    const auto halo = platform::findWindow(kPointerOverlayWindowCaption);
    ASSERT_TRUE(halo);
    ASSERT_TRUE(platform::postMessage(*halo, kMsgTeachCursor, kVisibilityOrder, kHideOrder));
    // An empty result means that the whole square shows the background, not merely that the
    // picture has moved.
    EXPECT_TRUE(testsupport::waitFor([&] { return !shownAround(500, 300); }, 10s)) << "still shown";
    ASSERT_TRUE(platform::postMessage(*halo, kMsgTeachCursor, kVisibilityOrder, kShowOrder));
    // The same box at the same place, without teaching again or moving the pointer: hiding must
    // lose neither the names nor the position.
    EXPECT_TRUE(testsupport::waitFor([&] { return shownAround(500, 300) == ibeam; }, 10s)) << "not shown again";
}

TEST_F(HaloOnWall, RunsOnceAndEndsWithTheHost) {
    const int first = start();
    // The first must be up before the second starts, or it would be open which of the two stays.
    ASSERT_TRUE(testsupport::waitFor([] { return platform::isWindowPresent(kPointerOverlayWindowCaption); }, 10s));
    const int second = start();
    EXPECT_EQ(platform::waitForChildExit(second, 10s), 0);
    EXPECT_TRUE(platform::isProcessRunning(first));
    // Gives up the host's caption, which to the program is the end of its host.
    host_.reset();
    EXPECT_TRUE(platform::waitForChildExit(first, 10s).has_value()) << "still running without its host";
}

}  // namespace
}  // namespace pointerhalo
