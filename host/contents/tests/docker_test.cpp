// A desktop window docked into a viewer on a real X server: it fills the
// viewer's panel, follows the viewer's size and goes back where it was.
#include "host/contents/docker.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <signal.h>

#include <set>

#include "host/viewers/tests/viewer_rig.h"
#include "host/viewers/viewer/window_viewer.h"
#include "platform/foreign_window.h"
#include "platform/text.h"
#include "testsupport/scratch.h"
#include "testsupport/child_case.h"
#include "testsupport/player_endings.h"
#include "testsupport/row_name.h"
#include "testsupport/test_wall.h"
#include "testsupport/wait.h"
#include "testsupport/window_child.h"
#include "testsupport/window_manager.h"

namespace {
using namespace std::chrono_literals;
using namespace contents;

// The parent test hands this name to runCaseOnDisplay and the child case skips itself when the
// variable is absent, so a plain run of the whole binary docks nothing on the display it happens
// to have.
constexpr char kChildMark[] = "WALL_DOCKER_CHILD";

TEST(DockerOnTheTestWall, ChildDocksAWindowIntoAViewer) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of DocksAWindowIntoAViewer";
    viewers::testing::WallRig rig{""};
    std::vector<std::pair<std::u16string, int>> spoken;
    ProxyEnvironment env{nullptr, [] { return 1u; },
                         [&](const std::u16string& t, int n) { spoken.emplace_back(t, n); }};
    registerContentMakers(rig.face().contentMakers(), env);
    ASSERT_FALSE(rig.viewers().empty());
    viewers::TWindowViewer& v = *rig.viewers()[0];
    testsupport::WindowChild child(X_WINDOW_CHILD, std::getenv("DISPLAY"), 0x20c040, 40, 50, 160, 120);
    const uint64_t window = child.awaitWindow();
    ASSERT_NE(window, 0u);
    // The window can exist a moment before a lookup by process id finds it, so the lookup is
    // polled for up to 5 s.
    ASSERT_TRUE(testsupport::waitFor([&] { return platform::firstWindowOfProcess(child.pid()) == window; }, 5s));

    // Kept as an optional and compared whole after StopPlay: a window that has vanished by then
    // gives an empty value, which never equals this one.
    const auto before = platform::foreignWindowRect(window);
    ASSERT_TRUE(before);
    // A window manager may shift the window when it frames it, so the exact 40, 50, 160, 120 asked
    // for above is only expected without one.
    if (!testsupport::windowManagerRunning(std::getenv("DISPLAY"))) {
        EXPECT_EQ(*before, (platform::WindowRect{40, 50, 160, 120}));
    }
    // X window ids fit in 32 bits, so the cast loses nothing.
    ASSERT_EQ(v.DockWindow(uint32_t(window)), viewers::PlayResult::Started);
    QCoreApplication::processEvents();
    const auto inViewer = platform::foreignWindowRect(window);
    ASSERT_TRUE(inViewer);
    // The docked window's rectangle is in screen coordinates, so the viewer's corner is mapped to
    // the screen too. The 160 by 120 window must now have the viewer's full width and height.
    const QPoint origin = v.mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(*inViewer, (platform::WindowRect{origin.x(), origin.y(), v.width(), v.height()}));
    v.StopPlay(false);
    // a window manager frames it again as it takes it back
    EXPECT_TRUE(viewers::testing::waitDelivering([&] { return platform::foreignWindowRect(window) == before; }, 3s));
    EXPECT_EQ(v.DockWindow(0x7ffffff0), viewers::PlayResult::ContentFailed) << "no such window";
}

// Runs the child case in a process of its own, since a Qt application connects to its display
// once, at start, and this display exists only from here on. Without an X server the test is
// skipped, not failed.
TEST(DockerOnTheTestWall, DocksAWindowIntoAViewer) {
    testsupport::TestWall wall{1, 1, 1280, 720};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    const auto child = testsupport::runCaseOnDisplay(wall.display(), "DockerOnTheTestWall.ChildDocksAWindowIntoAViewer",
                                                     kChildMark);
    // An empty exit code means the child gave none, and failure says why; the assertion also
    // guards the dereference below.
    ASSERT_TRUE(child.exitCode) << child.failure;
    EXPECT_EQ(*child.exitCode, 0);
}

// A window manager frames the window before it is docked and again after.
TEST(DockerOnTheTestWall, DocksAWindowIntoAViewerUnderAWindowManager) {
    testsupport::TestWall wall{1, 1, 1280, 720};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    // Must be running before the child starts, so that the child's window is framed from the
    // beginning. Declared after the wall, it is also destroyed before it.
    testsupport::WindowManager manager(wall.display());
    ASSERT_TRUE(manager.running()) << manager.failure();
    const auto child = testsupport::runCaseOnDisplay(wall.display(), "DockerOnTheTestWall.ChildDocksAWindowIntoAViewer",
                                                     kChildMark);
    ASSERT_TRUE(child.exitCode) << child.failure;
    EXPECT_EQ(*child.exitCode, 0);
}

constexpr char kEndsChildMark[] = "WALL_DOCKER_ENDS_CHILD";

// Null when the rig has no viewer; callers assert on it before use.
viewers::TWindowViewer* firstViewer(viewers::testing::WallRig& rig) { return rig.viewers().empty() ? nullptr : rig.viewers()[0]; }

// A docked program that is killed or ends by itself is started and docked
// again as asked, a bounded number of times; then, as for a desktop window
// that is gone, the viewer shows why and keeps the request. Nothing is said
// to play meanwhile. (A docked program sends no heartbeat: one that stops
// answering cannot be told from one that shows a still picture.)
struct DockedEndingRow {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    std::string name;
    testsupport::PlayerEnding ending;
};
class DockedProgramEndings : public ::testing::TestWithParam<DockedEndingRow> {};

TEST_P(DockedProgramEndings, Child) {
    if (!std::getenv(kEndsChildMark)) GTEST_SKIP() << "runs as the child of ComeBackThenShowWhy";
    const auto ending = GetParam().ending;
    viewers::testing::WallRig rig{""};
    testsupport::ScratchDir dir;
    RestartPolicy fast;
    // Three short pauses, matching the three restarts counted at the end of this case.
    fast.pauses = {50ms, 100ms, 150ms};
    fast.look = 50ms;
    TPlayerLauncher launcher({dir.path(), 300ms, fast});
    registerContentMakers(rig.face().contentMakers(), ProxyEnvironment{&launcher, [] { return 1u; }});
    viewers::TWindowViewer* v = firstViewer(rig);
    ASSERT_TRUE(v);
    // Looks the content up anew at each call, because it changes as programs end and return. With
    // no content the cast of null gives null, which the probes below test for.
    const auto docker = [&] { return dynamic_cast<const TDocker*>(v->content()); };
    // The path is quoted so that a space in it does not split the argument. After it come the
    // colour in hex without 0x, then position 10, 10 and size 200 by 150.
    std::u16string line = u"\"" + (dir.path() / "ids").u16string() + u"\" 20c040 10 10 200 150";
    const std::u16string program = std::filesystem::path(X_WINDOW_CHILD).u16string();
    ASSERT_EQ(v->DockApp(9, program, line, u""), viewers::PlayResult::Started);
    testsupport::PlayerEndingsProbe probe;
    // Waits while delivering this process's events; the viewer lives on this thread, and a plain
    // sleep would hold up its work.
    probe.wait = [](const std::function<bool()>& c, std::chrono::milliseconds t) {
        return viewers::testing::waitDelivering(c, t);
    };
    // Gives 0 while nothing is docked, so the pid of a program that has ended is not taken for a
    // running one between two starts.
    probe.playerPid = [&] { return docker() && docker()->docked().Docked_b8p() ? docker()->docked().processId() : 0; };
    probe.shows = [&] { return docker() && docker()->docked().Docked_b8p() && v->ShowsContent_b8p(); };
    probe.reportedPlaying = [&] { return rig.face().allViewerInfo().viewers.at(0).info.Playing_b8; };
    // Both halves are needed: an empty viewer alone does not tell giving up from a viewer with
    // nothing to show.
    probe.givenUp = [&] { return v->content() == nullptr && v->failedStart().has_value(); };
    probe.endByItself = [&](int pid) { testsupport::askToEnd(dir.path(), pid); };
    const auto pids = testsupport::walkPlayerEndings(ending, probe);
    EXPECT_EQ(pids.size(), 4u) << "the first start and three restarts";
    EXPECT_NE(v->standInText().find(platform::toUtf16(testsupport::endingReason(ending))), std::u16string::npos)
        << platform::toUtf8(v->standInText());
    // The request outlives the failure: the viewer has no content now, yet its play context still
    // names the docked kind.
    EXPECT_EQ(v->PlayContext_prp().Head_r.PlayKind_r.MainKind_u8, kContentKindDocked);
    EXPECT_FALSE(probe.reportedPlaying());
    // Stops while the launcher is still alive; locals go in reverse order, so the launcher is
    // destroyed before the rig.
    v->StopPlay(false);
}

TEST_P(DockedProgramEndings, ComeBackThenShowWhy) {
    testsupport::TestWall wall{1, 1, 1280, 720};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    // The full name is instantiation, suite, case and row, for example
    // Players/DockedProgramEndings.Child/Killed, so each row starts the child of the same row.
    const auto child = testsupport::runCaseOnDisplay(
        wall.display(), "Players/DockedProgramEndings.Child/" + GetParam().name, kEndsChildMark, 120s);
    ASSERT_TRUE(child.exitCode) << child.failure;
    EXPECT_EQ(*child.exitCode, 0);
}

// The prefix Players is spelled out again in the child's name above; the two must change together.
INSTANTIATE_TEST_SUITE_P(Players, DockedProgramEndings,
                         ::testing::Values(DockedEndingRow{"Killed", testsupport::PlayerEnding::Killed},
                                           DockedEndingRow{"EndsByItself", testsupport::PlayerEnding::EndsByItself}),
                         testsupport::RowName{});

// A desktop window whose program ends: nothing to start again.
TEST(DockerOnTheTestWall, ChildADesktopWindowWhoseProgramEnds) {
    if (!std::getenv(kEndsChildMark)) GTEST_SKIP() << "runs as the child of ADesktopWindowWhoseProgramEnds";
    viewers::testing::WallRig rig{""};
    // No launcher is given: the window belongs to a program this case starts itself.
    registerContentMakers(rig.face().contentMakers(), ProxyEnvironment{nullptr, [] { return 1u; }});
    viewers::TWindowViewer* v = firstViewer(rig);
    ASSERT_TRUE(v);
    const auto playing = [&] { return rig.face().allViewerInfo().viewers.at(0).info.Playing_b8; };
    testsupport::WindowChild child(X_WINDOW_CHILD, std::getenv("DISPLAY"), 0x20c040, 40, 50, 160, 120);
    const uint64_t window = child.awaitWindow();
    ASSERT_NE(window, 0u);
    ASSERT_EQ(v->DockWindow(uint32_t(window)), viewers::PlayResult::Started);
    // Checked first so that the opposite result at the end shows a change.
    EXPECT_TRUE(playing());
    // SIGKILL cannot be caught, so the program does no tidying; the X server destroys its windows
    // when the connection drops.
    ASSERT_EQ(::kill(child.pid(), SIGKILL), 0);
    // Waits for the recorded failure as well as the empty viewer, since the text checked next
    // explains that failure.
    ASSERT_TRUE(viewers::testing::waitDelivering([&] { return v->content() == nullptr && v->failedStart(); }, 20s));
    EXPECT_NE(v->standInText().find(u"the window is gone"), std::u16string::npos) << platform::toUtf8(v->standInText());
    EXPECT_FALSE(playing());
}

TEST(DockerOnTheTestWall, ADesktopWindowWhoseProgramEnds) {
    testsupport::TestWall wall{1, 1, 1280, 720};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    // Shares its mark with the docked program cases; the test name alone selects what the child
    // runs.
    const auto child = testsupport::runCaseOnDisplay(
        wall.display(), "DockerOnTheTestWall.ChildADesktopWindowWhoseProgramEnds", kEndsChildMark, 120s);
    ASSERT_TRUE(child.exitCode) << child.failure;
    EXPECT_EQ(*child.exitCode, 0);
}

}  // namespace
