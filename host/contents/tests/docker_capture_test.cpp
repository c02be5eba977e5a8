// Capture mode of a docked window on a real X server: a viewer narrowed below
// the capture width shows a copy of the window, which itself moves to a
// full-size window off the wall; lifting the cover or widening the viewer
// docks it back; a docker freed while its thread captures is never touched.
#include "host/contents/docker.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "host/panel/kit/image.h"
#include "host/viewers/tests/viewer_rig.h"
#include "host/viewers/viewer/window_viewer.h"
#include "platform/foreign_window.h"
#include "platform/screens.h"
#include "testsupport/child_case.h"
#include "testsupport/test_wall.h"
#include "testsupport/wait.h"
#include "testsupport/window_child.h"
#include "testsupport/x_canvas.h"

namespace {
using namespace std::chrono_literals;
using namespace contents;
using viewers::testing::waitDelivering;

// The cases named DockerCaptureChild run only with this variable set. An ordinary run skips them
// and reaches them through the parent test, which starts each in a process of its own on the
// wall's display.
constexpr char kChildMark[] = "WALL_DOCKER_CAPTURE_CHILD";
constexpr uint32_t kColour = 0x20c040;
constexpr int kWallWidth = 1280, kWallHeight = 720;
constexpr int32_t kCaptureWidth = 600;

// Shortens the timing with which the face frees viewers, so that the wait for an empty freeing
// queue stays short.
viewers::TWindowViewerFace::Settings fastFreeing() {
    viewers::TWindowViewerFace::Settings s;
    s.freeTiming = {std::chrono::milliseconds(10), 1, 1};
    return s;
}

// One child window docked into the first viewer of a fresh rig. Every early return in the
// constructor leaves docker null, so a test must check it before use. A captureWidth of 0 or less
// gives a docker without capture thread and panel.
struct Docking {
    explicit Docking(int32_t captureWidth, uint8_t captureKind = 0)
        : rig("", {}, {}, fastFreeing()), child(X_WINDOW_CHILD, std::getenv("DISPLAY"), kColour, 40, 50, 160, 120) {
        ProxyEnvironment env{nullptr, [] { return 1u; }, {}, captureWidth, [captureKind] { return captureKind; }};
        // Registered before DockWindow, which needs a maker to give the viewer its docker as
        // content.
        registerContentMakers(rig.face().contentMakers(), env);
        window = child.awaitWindow();
        if (!window || rig.viewers().empty()) return;
        testsupport::waitFor([&] { return platform::firstWindowOfProcess(child.pid()) == window; }, 5s);
        viewer = rig.viewers()[0];
        if (viewer->DockWindow(uint32_t(window)) != viewers::PlayResult::Started) return;
        QCoreApplication::processEvents();
        // Null when the viewer holds content of another type, which the tests treat like a failed
        // dock.
        docker = dynamic_cast<TDocker*>(viewer->content());
    }
    platform::WindowRect viewerRect() const {
        // Translated to screen coordinates, since the foreign window's rectangle is compared with
        // it and is given on the screen too.
        const QPoint origin = viewer->mapToGlobal(QPoint(0, 0));
        return {origin.x(), origin.y(), viewer->width(), viewer->height()};
    }
    bool dockedInViewer() const { return platform::foreignWindowRect(window) == viewerRect(); }

    viewers::testing::WallRig rig;
    testsupport::WindowChild child;
    uint64_t window = 0;
    viewers::TWindowViewer* viewer = nullptr;
    TDocker* docker = nullptr;
};

// The share of the viewer's pixels on the screen that are the window's colour.
double colourShare(const platform::WindowRect& r) {
    testsupport::XCanvas canvas(std::getenv("DISPLAY"));
    // Read from the root window, so what counts is what is visible on the screen: anything lying
    // over the viewer lowers the share.
    const auto screen = canvas.readWindow(platform::rootWindowId(), kWallWidth, kWallHeight);
    if (screen.empty()) return 0;
    int hits = 0, all = 0;
    // The rectangle is clipped to the wall, which keeps the index inside the reading. Only pixels
    // on the wall enter the total, and a viewer wholly outside it gives 0 instead of a division by
    // zero.
    for (int y = std::max(0, r.top); y < std::min(kWallHeight, r.top + r.height); ++y)
        for (int x = std::max(0, r.left); x < std::min(kWallWidth, r.left + r.width); ++x, ++all)
            hits += screen[size_t(y) * kWallWidth + x] == kColour;
    return all ? double(hits) / all : 0;
}

struct StepCase {
    const char* name;
    DockerCaptureState state;
    int32_t captureWidth;
    DockerCaptureStep step;
};
// parented, capturing, cover down, viewer width, source
const StepCase kStepCases[] = {
    {"narrowest that captures", {true, false, true, 599, 1}, 600, DockerCaptureStep::SwitchMode},
    {"widest that docks", {true, false, true, 600, 1}, 600, DockerCaptureStep::Idle},
    {"capturing and narrow", {true, true, true, 599, 1}, 600, DockerCaptureStep::Capture},
    {"capturing and widened", {true, true, true, 600, 1}, 600, DockerCaptureStep::SwitchMode},
    {"cover lifted while capturing", {true, true, false, 100, 1}, 600, DockerCaptureStep::SwitchMode},
    {"cover lifted, narrow", {true, false, false, 100, 1}, 600, DockerCaptureStep::Idle},
    {"no parent", {false, false, true, 100, 1}, 600, DockerCaptureStep::Idle},
    {"capture width 1", {true, false, true, 0, 1}, 1, DockerCaptureStep::SwitchMode},
    {"capture width 0", {true, false, true, -5, 1}, 0, DockerCaptureStep::Idle},
    {"capture width -1", {true, true, true, INT_MIN, 1}, -1, DockerCaptureStep::Idle},
    {"capture width INT_MAX", {true, true, true, INT_MAX - 1, 1}, INT_MAX, DockerCaptureStep::Capture},
    {"viewer width INT_MAX", {true, true, true, INT_MAX, 1}, INT_MAX, DockerCaptureStep::SwitchMode},
};

class DockerCaptureSteps : public ::testing::TestWithParam<StepCase> {};

// The table holds one rule: capture is wanted when the window is parented, the cover is down and
// the viewer is narrower than the capture width. If that differs from the current mode the step is
// SwitchMode; if it agrees, it is Capture or Idle. At 600, a width of 599 switches to capture and
// 600 itself doesn't. Without a parent, or with a capture width of 0 or less, the step is Idle
// even while capturing.
TEST_P(DockerCaptureSteps, FollowTheViewerWidthAndTheCover) {
    EXPECT_EQ(dockerCaptureStep(GetParam().state, GetParam().captureWidth), GetParam().step) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Cases, DockerCaptureSteps, ::testing::ValuesIn(kStepCases));

TEST(DockerCaptureChild, NarrowViewerShowsACopy) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of DockerCaptureOnTheTestWall.RunsOnItsWall";
    // where the full-size window goes, by CaptureKind_u8m
    const struct {
        // Kind 0 puts the window at x = -2560 with a width of 1280, so its right edge is at -1280
        // and no column reaches the wall. Kind 1 lets it cover the wall exactly.
        uint8_t kind;
        platform::WindowRect captureRect;
    } kCases[] = {
        {0, {-2 * kWallWidth, 0, kWallWidth, kWallHeight}},  // off the desktop
        {1, {0, 0, kWallWidth, kWallHeight}},                // on the background's centre
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(int(c.kind));
        Docking d(kCaptureWidth, c.kind);
        ASSERT_TRUE(d.docker);
        ASSERT_TRUE(d.docker->captureThread());
        ASSERT_TRUE(d.docker->capturePanel());
        // The viewer must begin at a docking width; otherwise the next check, that nothing is
        // captured yet, would say nothing about the switch below.
        ASSERT_GE(d.viewer->width(), kCaptureWidth);
        EXPECT_FALSE(d.docker->Capturing_b8p());

        d.viewer->setGeometry(20, 30, kCaptureWidth - 1, 300);  // the largest width that captures
        // Unlike waitFor, waitDelivering lets Qt's events through while it waits, and the docker's
        // posts reach it that way.
        ASSERT_TRUE(waitDelivering([&] { return d.docker->Capturing_b8p(); }, 3s));
        EXPECT_EQ(platform::foreignWindowRect(d.window), c.captureRect);
        // At 599 by 300 the viewer has 179,700 pixels, so fewer than 8,985 may have another
        // colour.
        EXPECT_TRUE(waitDelivering([&] { return colourShare(d.viewerRect()) > 0.95; }, 3s))
            << "the viewer shows the window's copy";

        // The viewer is still 599 wide, so it is the lifted cover alone that ends the capture.
        // Once the cover is back, the same width starts it again.
        d.docker->startClientEdit();  // the cover lifted: docked again
        ASSERT_TRUE(waitDelivering([&] { return !d.docker->Capturing_b8p(); }, 3s));
        EXPECT_TRUE(d.dockedInViewer());
        d.docker->stopClientEdit();
        ASSERT_TRUE(waitDelivering([&] { return d.docker->Capturing_b8p(); }, 3s));

        d.viewer->setGeometry(20, 30, kCaptureWidth, 300);  // the smallest width that docks
        ASSERT_TRUE(waitDelivering([&] { return !d.docker->Capturing_b8p(); }, 3s));
        EXPECT_TRUE(d.dockedInViewer());
        EXPECT_TRUE(waitDelivering([&] { return colourShare(d.viewerRect()) > 0.95; }, 3s));

        // Narrowed once more so that StopPlay begins in capture mode, where the window is away
        // from the viewer and has to be brought back from there.
        d.viewer->setGeometry(20, 30, 200, 300);
        ASSERT_TRUE(waitDelivering([&] { return d.docker->Capturing_b8p(); }, 3s));
        d.viewer->StopPlay(false);  // undocked from capture mode: back where it was
        EXPECT_EQ(platform::foreignWindowRect(d.window), (platform::WindowRect{40, 50, 160, 120}));
    }
}

TEST(DockerCaptureChild, NoCaptureWidthNoCapture) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of DockerCaptureOnTheTestWall.RunsOnItsWall";
    for (const int32_t width : {0, -1}) {
        Docking d(width);
        ASSERT_TRUE(d.docker);
        EXPECT_FALSE(d.docker->captureThread());
        EXPECT_FALSE(d.docker->capturePanel());
        d.viewer->setGeometry(20, 30, 1, 300);
        // Asks for the switch directly as well, so the refusal doesn't depend only on no thread
        // asking for it.
        d.docker->SwitchDockMode();
        // Expected to run out: the whole 600 ms pass with events delivered, giving a late switch
        // time to appear.
        EXPECT_FALSE(waitDelivering([&] { return d.docker->Capturing_b8p(); }, 600ms));
        EXPECT_TRUE(d.dockedInViewer());
    }
}

// The thread's posts that wait when the docker goes are dropped, not delivered.
TEST(DockerCaptureChild, FreedViewerIsNeverTouched) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of DockerCaptureOnTheTestWall.RunsOnItsWall";
    // The first round takes the docker away by stopping the viewer, the next two by freeing the
    // viewer itself.
    for (int round = 0; round < 3; ++round) {
        Docking d(kCaptureWidth);
        ASSERT_TRUE(d.docker);
        d.viewer->setGeometry(20, 30, 300, 300);
        ASSERT_TRUE(waitDelivering([&] { return d.docker->Capturing_b8p(); }, 3s));
        const auto* thread = d.docker->captureThread();
        // Two more passes are awaited because the first increase may belong to a pass already
        // under way when the number was read.
        const uint64_t passes = thread->passes();
        // not delivering: the pictures of these passes wait in the queue
        ASSERT_TRUE(testsupport::waitFor([&] { return thread->passes() >= passes + 2; }, 3s));
        // Read just before the docker goes. The counter is shared by all dockers and keeps the
        // drops of earlier rounds, so only its growth from here on means anything.
        const uint64_t dropped = droppedDockerPosts();
        if (round == 0) {
            d.viewer->StopPlay(false);
        } else {
            d.rig.face().FreeViewer(d.viewer);
            // FreeViewer only queues the viewer, so the test waits for the queue to empty. The
            // viewer and docker pointers are dead after that, and what follows uses the window id
            // alone.
            ASSERT_TRUE(waitDelivering([&] { return d.rig.face().queuedForFreeing() == 0; }, 10s));
        }
        // Gives any post still queued for the gone docker its chance to be delivered, which would
        // touch freed memory.
        QCoreApplication::processEvents();
        EXPECT_GT(droppedDockerPosts(), dropped);
        EXPECT_EQ(platform::foreignWindowRect(d.window), (platform::WindowRect{40, 50, 160, 120}));
    }
}

class DockerCaptureOnTheTestWall : public ::testing::TestWithParam<const char*> {};

TEST_P(DockerCaptureOnTheTestWall, RunsOnItsWall) {
    // Each case gets a server of its own, sized by the constants that colourShare and the expected
    // capture rectangles also use.
    testsupport::TestWall wall{1, 1, kWallWidth, kWallHeight};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    const auto child = testsupport::runCaseOnDisplay(
        wall.display(), std::string("DockerCaptureChild.") + GetParam(), kChildMark);
    // No exit code means that the child gave no result, and failure then tells why; it has to be
    // checked before the code is read.
    ASSERT_TRUE(child.exitCode) << child.failure;
    EXPECT_EQ(*child.exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, DockerCaptureOnTheTestWall,
                         ::testing::Values("NarrowViewerShowsACopy", "NoCaptureWidthNoCapture",
                                           "FreedViewerIsNeverTouched"));

}  // namespace
