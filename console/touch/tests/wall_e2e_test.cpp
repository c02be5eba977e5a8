// The staged touch console from its own Touch/ tree against the real host and
// the control server it starts, both from a scratch copy of the staged tree in
// a network of the case's own: its start-up leaves the host's files as they
// were, its picture shows the wall on a test wall of 2 x 2 monitors, and it
// logs in again after the host started a new control server.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <map>
#include <optional>
#include <queue>
#include <sstream>

#include "common/base/message.h"
#include "common/config/host_names.h"
#include "console/multi/cases/cases_area.h"
#include "console/multi/cases/cycle_teams.h"
#include "console/multi/cases/tests/case_fixtures.h"
#include "console/multi/cases/video_preview_case_set.h"
#include "console/multi/depot/tests/depot_files.h"
#include "console/multi/host_wire.h"
#include "console/multi/mirror/mirror_link.h"
#include "console/multi/mirror/window_viewer_face.h"
#include "console/multi/sources/host_message_dispatch.h"
#include "console/multi/tests/link_rig.h"
#include "console/multi/tests/live_wall.h"
#include "host/core/start/host_paths.h"
#include "host/viewers/cases/video_preview_case_set.h"
#include "platform/process.h"
#include "testsupport/loopback.h"
#include "testsupport/private_network.h"
#include "testsupport/scratch.h"
#include "testsupport/stderr_to_file.h"
#include "testsupport/test_wall.h"
#include "testsupport/wait.h"
#include "testsupport/widget_app.h"
#include "testsupport/x_canvas.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The configurations these cases write name no port, so serverTakesLogins depends on the control
// server listening on this one. A fixed port works here because SetUp first moves the case into a
// private network, where no other run's server can hold it.
constexpr uint16_t kServerPort = 32123;
// The login name is repeated in serverTakesLogins and in the start argument in startTouch, so
// change all three together, or startHost waits out its 90 seconds. The text ends in a newline
// because one case appends another section directly to it.
const std::string kAccount = "[USER]\nDEFAULTNAME=admin\nDEFAULTPASSWORD=\n";

using Bytes = std::vector<uint8_t>;

// Whether the server takes the host's account by now.
bool serverTakesLogins() {
    // Polled while the server is still coming up, so a refused connection, a failed send and a
    // short read all count as "not yet" rather than as a test failure. Each call opens a new
    // connection.
    auto s = testsupport::PlainStream::connectTo(kServerPort, 1s);
    if (!s || !s.sendAll(console::loginRequest(u"admin", u""))) return false;
    const auto head = s.readExactly(kMessageHeadSize, 2s);
    // The login result is read from the message head alone, so nothing after the head has to
    // arrive.
    return head && console::loginHeadResult(*head) == console::kLoginOk;
}

// Every regular file below root with its bytes.
std::map<fs::path, Bytes> filesUnder(const fs::path& root) {
    // Keyed by the path relative to root and sorted, so two snapshots compare with == whatever
    // order the directory is listed in.
    std::map<fs::path, Bytes> all;
    std::error_code ec;
    // A missing root gives an empty map, not an error. Two snapshots of a missing folder are
    // therefore equal, and a caller that compares them must first check that they hold something.
    if (!fs::exists(root, ec)) return all;
    // With the error code, a root that cannot be opened gives an empty loop. Stepping to the next
    // entry does not use the code and can still throw.
    for (const auto& e : fs::recursive_directory_iterator(root, ec))
        if (e.is_regular_file(ec)) all[fs::relative(e.path(), root)] = console_test::bytesOf(e.path());
    return all;
}

// A file that cannot be opened gives an empty string, so logSays can poll before the log exists.
std::string textOf(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the host and the touch console as real processes out of one scratch tree. A case calls
// startHost before startTouch, because the console logs in to the host as it starts. Both report
// failure through ASSERT, which only leaves the helper itself, so callers wrap them in
// ASSERT_NO_FATAL_FAILURE to stop the case as well.
class TouchOnRealHost : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // The skip returns from SetUp and the case body does not run, but TearDown still does,
        // with both process ids at 0.
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
        // startHost writes its configuration through an ofstream, which does not create missing
        // folders.
        fs::create_directories(tree_.path() / "Config");
        ASSERT_TRUE(fs::exists(touchTree() / "touchconsole"));
    }
    void TearDown() override {
        // The ids are stored as soon as a process is spawned, so one that started but never became
        // ready is ended here too.
        if (touch_ > 0) platform::endProcess(touch_, 5s);
        if (host_ > 0) platform::endProcess(host_, 5s);
        // Catches what the test did not start itself, such as the control server. It comes after
        // the host has ended, since a running host answers the loss of its server by starting a
        // new one.
        testsupport::endProcessesRunningFrom(tree_.path());
        ::unsetenv("DISPLAY");
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    fs::path touchTree() const { return tree_.path() / "Touch"; }
    fs::path touchLog() const { return tree_.path() / "touch.log"; }
    // Changes the environment of the test process, which the spawned programs inherit, so it has
    // to run before spawnProcess. An empty display selects Qt's offscreen platform and removes
    // DISPLAY, so that no real screen is used.
    void useDisplay(const std::string& display) {
        if (display.empty()) {
            ::unsetenv("DISPLAY");
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        } else {
            ::setenv("DISPLAY", display.c_str(), 1);
            ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        }
    }
    void startHost(const std::string& config, const std::string& display = {}) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the host is spawned and reads it.
        std::ofstream(tree_.path() / "Config/SysCfg.ini") << config;
        useDisplay(display);
        const auto started = platform::spawnProcess(tree_.path() / "wallhost", {}, tree_.path());
        ASSERT_TRUE(started);
        host_ = started.pid;
        // A running host process is not enough: the control server is a separate program that the
        // host starts later. Only an accepted login shows that the console can connect.
        ASSERT_TRUE(testsupport::waitFor(serverTakesLogins, 90s)) << "the host's control server takes no logins";
    }
    // The touch console, restarted onto the host's address and account, so
    // that it logs in by itself; its log in touchLog().
    void startTouch(const std::string& display = {}) {
        useDisplay(display);
        // Its key file in the case's folder, not the user's.
        ::setenv("XDG_CONFIG_HOME", (tree_.path() / "config").c_str(), 1);
        {
            // The child inherits the redirected stderr when it is spawned. The inner scope ends
            // the redirection right afterwards, so the test's own messages do not land in the
            // console's log.
            testsupport::StderrToFile log(touchLog());
            const auto started = platform::spawnProcess(touchTree() / "touchconsole", {";Restart;127.0.0.1;admin;"},
                                                        touchTree());
            ::unsetenv("XDG_CONFIG_HOME");
            // XDG_CONFIG_HOME is removed before this check, because a failing ASSERT returns at
            // once and would leave the variable set for later cases.
            ASSERT_TRUE(started);
            touch_ = started.pid;
        }
        ASSERT_TRUE(logSays("touch.start", "ready", 60s)) << textOf(touchLog());
    }
    // Looks for one line that holds both texts. Every poll reads the log from its beginning, so a
    // line written long before the call also matches; to prove a new event, pass a text that
    // earlier lines cannot contain.
    bool logSays(const std::string& area, const std::string& text, std::chrono::milliseconds within) {
        return testsupport::waitFor(
            [&] {
                std::istringstream lines(textOf(touchLog()));
                for (std::string line; std::getline(lines, line);)
                    if (line.find(area) != std::string::npos && line.find(text) != std::string::npos) return true;
                return false;
            },
            within);
    }
    std::optional<int> serverPid() const {
        // The host starts the server, so the test never receives its id and finds it by program
        // name among the processes of this tree. The result is empty in the time between the end
        // of one server and the start of the next.
        for (int pid : testsupport::processesRunningFrom(tree_.path()))
            if (const auto exe = platform::processExecutablePath(pid);
                pid != host_ && pid != touch_ && exe && exe->filename() == fs::path(kControlServerProgram).filename())
                return pid;
        return std::nullopt;
    }

    testsupport::ScratchTree tree_;
    // 0 means not started; TearDown ends only ids above 0.
    int host_ = 0;
    int touch_ = 0;
};

TEST_F(TouchOnRealHost, ItsStartUpFillsItsOwnTreeAndLeavesTheHostsFilesAsTheyWere) {
    const Bytes templates = {'S', 'T', 'I', 1, 2, 3, 0, 4};
    const Bytes logo = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 9, 9};
    const Bytes thumb = testsupport::patternBytes(4000, 3), info = {'2', '0', '0', '0'};
    const auto video = hostpaths::videoDepotDir(tree_.path());
    // All the files are in place before startHost, so the host finds them when it starts and they
    // belong to the snapshots taken afterwards.
    console_test::writeFile(tree_.path() / "Bin/HApp/STI.ifm", templates);
    console_test::writeFile(tree_.path() / "System/tmp.g", logo);
    console_test::writeFile(video / "clip.mp4", testsupport::patternBytes(200 * 1024, 7));
    console_test::writeFile(video / "Ext/clip.mp4.bmp", thumb);
    console_test::writeFile(video / "Ext/clip.mp4.txt", info);
    console_test::writeFile(hostpaths::imageDepotDir(tree_.path()) / "still.png", testsupport::patternBytes(5000, 8));
    console_test::writeFile(tree_.path() / "System/VPCase/1.jpg", testsupport::patternBytes(3000, 9));
    // One saved case with its picture on the host.
    viewers::TVideoPreviewCaseSet hostCases(hostpaths::caseFile(tree_.path()));
    viewers::RPreviewCaseInfo saved;
    // The id ties the case to its picture: ThumbnailFile(77) on the host, and 77.bmp in the
    // console's own case folder.
    saved.Head_r.ID_u64 = 77;
    saved.CaseName_pc16 = u"Morning";
    ASSERT_TRUE(hostCases.AddCaseInfo(saved));
    const Bytes casePicture = testsupport::patternBytes(6000, 5);
    console_test::writeFile(hostCases.ThumbnailFile(77), casePicture);
    ASSERT_NO_FATAL_FAILURE(startHost(kAccount));
    // Taken after the host is up, so whatever the host writes during its own start belongs to the
    // baseline. The comparison at the end then covers only the time in which the console starts.
    const auto cases = filesUnder(tree_.path() / "System/VPCase");
    const auto depot = filesUnder(tree_.path() / "MaterialFiles");
    // Without this check and the next, a wrong folder name would give two empty snapshots, and the
    // comparison at the end would pass without having looked at a file.
    ASSERT_FALSE(cases.empty());
    ASSERT_TRUE(depot.count("Video/Ext/clip.mp4.bmp"));

    ASSERT_NO_FATAL_FAILURE(startTouch());
    // One second is enough, as startTouch has already waited for the console's "ready" line.
    EXPECT_TRUE(logSays("touch.start", "logged in to 127.0.0.1", 1s));
    EXPECT_EQ(console_test::bytesOf(touchTree() / "Bin/VST/STI.ifm"), templates);
    // The logo the host serves (it keeps one of its own in that file) was
    // fetched, read by the window once and deleted.
    EXPECT_FALSE(console_test::bytesOf(tree_.path() / "System/tmp.g").empty());
    EXPECT_TRUE(logSays("touch.start", "ready", 1s));
    EXPECT_FALSE(fs::exists(touchTree() / "System/Lg.png"));
    // The depot's thumbnails in the touch console's folders, without a host folder.
    EXPECT_EQ(console_test::bytesOf(touchTree() / "MaterialFiles/Video/Ext/clip.mp4.bmp"), thumb);
    EXPECT_EQ(console_test::bytesOf(touchTree() / "MaterialFiles/Video/Ext/clip.mp4.txt"), info);
    // The case's picture in the touch console's own case folder.
    EXPECT_EQ(console_test::bytesOf(touchTree() / "System/VPCase/77.bmp"), casePicture);
    for (const auto& e : fs::directory_iterator(touchTree() / "MaterialFiles"))
        EXPECT_TRUE(e.path().filename() == "Video" || e.path().filename() == "Image" ||
                    e.path().filename() == "Office")
            << e.path();
    // The maps hold paths and bytes, so an added, a removed and a changed file each make them
    // differ.
    EXPECT_EQ(filesUnder(tree_.path() / "System/VPCase"), cases);
    EXPECT_EQ(filesUnder(tree_.path() / "MaterialFiles"), depot);
}

TEST_F(TouchOnRealHost, ItLogsInAgainAfterTheHostStartedANewControlServer) {
    ASSERT_NO_FATAL_FAILURE(startHost(kAccount + "[CONTROLSERVER]\nGRACE=300\nCHECK=200\nFAILURES=2\n"));
    ASSERT_NO_FATAL_FAILURE(startTouch());
    const auto first = serverPid();
    ASSERT_TRUE(first);
    // Ends the server without telling the host or the console, which both keep running. The host
    // has to notice the loss by itself.
    ASSERT_TRUE(platform::endProcess(*first, 0ms));
    EXPECT_TRUE(testsupport::waitFor(
        [&] {
            // An empty result means that no server runs at the moment, so the wait goes on until a
            // process with another id appears.
            const auto next = serverPid();
            return next && *next != *first;
        },
        60s));
    EXPECT_TRUE(logSays("touch.window", "logged in again (4524)", 90s)) << textOf(touchLog());
    // Shows that the process started by startTouch is still there, so the second login did not
    // cost a restart of the console.
    EXPECT_TRUE(platform::processExecutablePath(touch_).has_value()) << "the touch console ended";
}

// The largest area of pixels near colour, as a rectangle; empty when none.
QRect largestArea(const QImage& picture, uint32_t colour) {
    // A flood fill over the four direct neighbours: each matching pixel not yet seen starts a new
    // area, which is followed to its edges. Pixels that touch only at a corner belong to different
    // areas.
    const int w = picture.width(), h = picture.height();
    const auto near = [&](int x, int y) {
        const QColor c = picture.pixelColor(x, y);
        // Compared channel by channel, so the tolerance holds for red, green and blue separately.
        // For example, 0x102030 is split into 16, 32 and 48.
        const int want[3] = {static_cast<int>(colour >> 16 & 0xFF), static_cast<int>(colour >> 8 & 0xFF),
                             static_cast<int>(colour & 0xFF)};
        const int got[3] = {c.red(), c.green(), c.blue()};
        for (int i = 0; i < 3; ++i)
            if (std::abs(got[i] - want[i]) > console_test::kWallColourTolerance) return false;
        return true;
    };
    // One flag per pixel, row by row at y * w + x. The cast makes the multiplication run in size_t
    // rather than int.
    std::vector<uint8_t> seen(static_cast<size_t>(w) * h, 0);
    QRect best;
    size_t bestCount = 0;
    for (int y0 = 0; y0 < h; ++y0)
        for (int x0 = 0; x0 < w; ++x0) {
            if (seen[static_cast<size_t>(y0) * w + x0] || !near(x0, y0)) continue;
            QRect box(x0, y0, 1, 1);
            size_t count = 0;
            std::queue<std::pair<int, int>> todo;
            todo.push({x0, y0});
            // Pixels are marked when they are queued, not when they are taken out. Otherwise
            // several neighbours could queue the same pixel and it would be counted more than
            // once.
            seen[static_cast<size_t>(y0) * w + x0] = 1;
            while (!todo.empty()) {
                const auto [x, y] = todo.front();
                todo.pop();
                ++count;
                box = box.united(QRect(x, y, 1, 1));
                for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
                    const int nx = x + dx, ny = y + dy;
                    // Has to come before the index is formed: x = -1 would otherwise address the
                    // last pixel of the row above.
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    auto& s = seen[static_cast<size_t>(ny) * w + nx];
                    if (s || !near(nx, ny)) continue;
                    s = 1;
                    todo.push({nx, ny});
                }
            }
            // Areas are ranked by their number of pixels, not by the size of their box, so a thin
            // outline does not beat a filled block. On a tie the first one found, from the top row
            // down, stays.
            if (count > bestCount) {
                bestCount = count;
                best = box;
            }
        }
    // Without a match this is still the default QRect of width and height 0, which the caller's
    // minimum size rejects.
    return best;
}

// The picture in the console's window shows the three monitors the console
// does not cover, each in its quarter: the top right one above the bottom
// right one, the bottom left one beside it, all of one size.
bool showsTheOtherMonitors(const QImage& screen, std::string* why) {
    // The colours are counted row by row over the 2 x 2 wall: 1 is top right, 2 bottom left, 3
    // bottom right. Colour 0 belongs to the monitor that the console's window covers, so it is not
    // looked for.
    const QRect topRight = largestArea(screen, console_test::kWallColours[1]);
    const QRect bottomLeft = largestArea(screen, console_test::kWallColours[2]);
    const QRect bottomRight = largestArea(screen, console_test::kWallColours[3]);
    std::ostringstream s;
    const auto put = [&](const char* n, const QRect& r) {
        s << n << " " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << "; ";
    };
    // The measurements are written before any check can return, so after a timeout the message
    // holds the rectangles of the last picture examined.
    put("top right", topRight);
    put("bottom left", bottomLeft);
    put("bottom right", bottomRight);
    *why = s.str();
    // Allows for rounding when the wall is scaled down: widths of 300 and 308 count as equal, 300
    // and 309 do not.
    constexpr int slack = 8;
    const auto close = [](int a, int b) { return std::abs(a - b) <= slack; };
    // The minimum of 64 x 36 rejects empty rectangles and small specks of a similar colour. The
    // bottom right rectangle is the measure for the size of the other two.
    for (const QRect& r : {topRight, bottomLeft, bottomRight})
        if (r.width() < 64 || r.height() < 36 || !close(r.width(), bottomRight.width()) ||
            !close(r.height(), bottomRight.height()))
            return false;
    // Nothing of the wall fills the whole window: it is a picture.
    if (bottomRight.width() * 2 > screen.width()) return false;
    // QRect::bottom() and right() name the last row and column inside the rectangle, hence the +
    // 1. With top 100 and height 90, bottom() is 189 and the monitor below should start near 190.
    return close(topRight.left(), bottomRight.left()) && close(topRight.bottom() + 1, bottomRight.top()) &&
           close(bottomLeft.top(), bottomRight.top()) && close(bottomLeft.right() + 1, bottomRight.left());
}

TEST_F(TouchOnRealHost, ASplitFromAnotherConsoleAppearsOnItsMirror) {
    ASSERT_NO_FATAL_FAILURE(startHost(kAccount));
    ASSERT_NO_FATAL_FAILURE(startTouch());
    // A plain console logged in to the same host splits the wall.
    testsupport::widgetApp();
    console_test::LinkRig other(true);
    const auto record = console_test::host(0, u"127.0.0.1");
    ASSERT_TRUE(other.manager->AddZRPW(record));
    other.manager->SetZRPWInfo_Current_prp(record);
    ASSERT_TRUE(other.until([&] { return record->LoginReady_b8.load(); }, 90s));
    console::TMirrorLink link(*other.manager, *other.links);
    console::TWindowViewerFace face(link);
    // 3 by 3 gives the 9 viewers expected in the touch console's log. The evidence comes from that
    // other process, so the split must have travelled through the host.
    face.SplitViewer_QDMX(0, 3, 3);
    EXPECT_TRUE(logSays("touch.window", "mirror: 9 viewers", 60s)) << textOf(touchLog());
}

TEST_F(TouchOnRealHost, AViewersCycleStartedFromTheTeamListShowsUpAsThatTeamsCyclingMark) {
    ASSERT_NO_FATAL_FAILURE(startHost(kAccount));
    ASSERT_NO_FATAL_FAILURE(startTouch());
    // A plain console logged in to the same host, with its mirror and team rows
    // fed by what the host pushes.
    testsupport::widgetApp();
    console_test::LinkRig other(true);
    const auto record = console_test::host(0, u"127.0.0.1");
    ASSERT_TRUE(other.manager->AddZRPW(record));
    other.manager->SetZRPWInfo_Current_prp(record);
    ASSERT_TRUE(other.until([&] { return record->LoginReady_b8.load(); }, 90s));
    // Declared before the link, the face and the area, so it is destroyed after them. It owns the
    // panels created with new below.
    QWidget window;
    auto* mirrorPanel = new QWidget(&window);
    mirrorPanel->setGeometry(0, 0, 1280, 720);
    console::TMirrorLink link(*other.manager, *other.links);
    console::TWindowViewerFace face(link);
    face.SetParent(mirrorPanel);
    testsupport::ScratchDir pictures;
    console::TVideoPreviewCaseSet casePictures([&pictures](uint64_t) { return pictures.path(); });
    console::TCasesArea::Settings s;
    s.casesFunctions = new QWidget(&window);
    s.cycleFunctions = new QWidget(&window);
    // The settings carry plain pointers to the link, the face and the pictures, which are
    // therefore declared before the area and outlive it.
    s.link = &link;
    s.face = &face;
    s.pictures = &casePictures;
    console::TCasesArea area(std::move(s));
    console::THostMessageDispatch::Targets targets;
    targets.currentHost = [&link] { return link.CurrentHost(); };
    targets.mirror = [&face](std::span<const uint8_t> m) { return face.HandleHostMessage(m); };
    // Has to run before the targets are moved into the dispatch; entries added to them later would
    // not reach it.
    area.FillTargets(targets);
    console::THostMessageDispatch dispatch(std::move(targets));
    area.ShowHost(record);
    dispatch.SetListHost(console::ESourceList::Cases, record->Head_r.ID_u64);
    size_t fed = 0;
    const auto feedUntil = [&](const std::function<bool()>& condition) {
        return other.until(
            [&] {
                // The counter lives outside the lambda, so each message is dispatched once,
                // however often the condition is polled. Messages that arrived before the first
                // call are fed first.
                for (; fed < other.hostMessages.size(); ++fed)
                    dispatch.Dispatch(other.hostMessages[fed].Data, other.hostMessages[fed].Host);
                return condition();
            },
            60s);
    };
    // The team as the team editor sends it.
    constexpr uint64_t kTeam = 0x4400112233ull;
    ASSERT_TRUE(link.SendToCurrent(
        console::teamCommand(console::kTeamNew, record->LoginID_u64, cases_test::team(kTeam, u"Rotation", 2))));
    auto& teams = area.Teams();
    // Both parts are needed below: SelectRow(0) needs the team's row, and front() must not be
    // called on an empty viewer list.
    ASSERT_TRUE(feedUntil([&] { return teams.TeamCount() == 1 && !face.WindowViewerList_tp().empty(); }));
    EXPECT_TRUE(logSays("touch.window", "mirror:", 60s)) << textOf(touchLog());
    // Shows that the mark is absent before the cycle starts, so the later match comes from
    // starting it. The id is logged in decimal: 0x4400112233 is searched for as 292058898995. This
    // check always takes its full second when it passes.
    EXPECT_FALSE(logSays("touch.window", "cycle team " + std::to_string(kTeam), 1s));
    // CycleOnCurrentViewer takes no arguments: the viewer and the team row have to be selected
    // first.
    face.ActiveViewer(face.WindowViewerList_tp().front(), false, false);
    teams.SelectRow(0);
    area.CycleOnCurrentViewer();
    EXPECT_TRUE(logSays("touch.window", "cycle team " + std::to_string(kTeam) + " cycles in a viewer", 60s))
        << textOf(touchLog());
}

TEST_F(TouchOnRealHost, ItsPictureOnTheTestWallShowsTheWall) {
    using console_test::kWallMonitorHeight;
    using console_test::kWallMonitorWidth;
    testsupport::TestWall wall(console_test::kWallColumns, console_test::kWallRows, kWallMonitorWidth,
                               kWallMonitorHeight);
    // Without a test display there is nothing to look at, so the case is skipped rather than
    // failed.
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    ASSERT_NO_FATAL_FAILURE(startHost(kAccount, wall.display()));
    testsupport::XCanvas canvas(wall.display());
    ASSERT_TRUE(canvas.opened());
    // Over whatever the host shows; the console's window then covers the
    // primary monitor, the first.
    ASSERT_TRUE(console_test::coverEachMonitor(canvas));
    ASSERT_NO_FATAL_FAILURE(startTouch(wall.display()));
    std::string why;
    QImage screen;
    const bool shown = testsupport::waitFor(
        [&] {
            // Reads only the first monitor, at the origin, where the console's window stands. A
            // read of the wrong size counts as "not yet" and is tried again.
            const auto pixels = canvas.readScreen({0, 0, kWallMonitorWidth, kWallMonitorHeight});
            if (pixels.size() != static_cast<size_t>(kWallMonitorWidth) * kWallMonitorHeight) return false;
            screen = QImage(kWallMonitorWidth, kWallMonitorHeight, QImage::Format_RGB32);
            for (int y = 0; y < kWallMonitorHeight; ++y)
                for (int x = 0; x < kWallMonitorWidth; ++x)
                    screen.setPixel(x, y, 0xFF000000u | pixels[static_cast<size_t>(y) * kWallMonitorWidth + x]);
            return showsTheOtherMonitors(screen, &why);
        },
        60s);
    // The picture and the reason are declared outside the polling lambda, so they still hold the
    // last attempt here. If no read ever succeeded, the image is null and no file is written.
    if (!shown) screen.save(QString::fromStdString((tree_.path() / "touch-monitor.png").string()));
    EXPECT_TRUE(shown) << why << "\n" << textOf(touchLog());
}

}  // namespace
