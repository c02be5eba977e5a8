// The staged multiconsole, run headless from a scratch copy of the tree: the
// restart mark ends the older copy of the very same file before the new copy
// reads its host list, and nothing else; a missing media library stops nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "console/multi/window/console_start.h"
#include "console/multi/zrpw_manager.h"
#include "platform/process.h"
#include "testsupport/private_network.h"
#include "testsupport/scratch.h"
#include "testsupport/stderr_to_file.h"
#include "testsupport/test_wall.h"
#include "testsupport/x_canvas.h"
#include "testsupport/wait.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

TEST(RestartMark, FoundAnywhereInTheCommandLine) {
    EXPECT_TRUE(console::hasRestartMark("/opt/wall/multiconsole ;Restart;"));
    EXPECT_TRUE(console::hasRestartMark("/opt/wall/multiconsole a;Restart;b c"));
    EXPECT_TRUE(console::hasRestartMark("/opt/x;Restart;/multiconsole"));
    EXPECT_FALSE(console::hasRestartMark("/opt/wall/multiconsole ;restart;"));
    EXPECT_FALSE(console::hasRestartMark("/opt/wall/multiconsole Restart"));
    EXPECT_FALSE(console::hasRestartMark(""));
}

TEST(RestartMark, TheProcessCommandLineHoldsTheProgramPath) {
    const std::string line = console::processCommandLine();
    EXPECT_NE(line.find("console_window_tests"), std::string::npos) << line;
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program's main thread has ended: the process is gone, or only its
// last threads are still on their way out (its leader shows as a zombie).
bool mainThreadEnded(int pid) {
    if (!platform::isProcessRunning(pid)) return true;
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

class ConsoleStart : public ::testing::Test {
protected:
    void SetUp() override {
        // The program's discovery beacon stays inside a network of this case's own.
        std::string why;
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("WALL_MONITORS", "*1920x1080+0+0", 1);
    }
    void TearDown() override {
        for (int pid : started_)
            if (platform::isProcessRunning(pid)) platform::endProcess(pid, 5s);
        ::unsetenv("WALL_MONITORS");
    }
    // Starts program with its standard error in its own log.
    int start(const fs::path& program, std::vector<std::string> arguments, const std::string& log) {
        testsupport::StderrToFile to(tree_.path() / log);
        const auto started = platform::spawnProcess(program, arguments, program.parent_path());
        if (!started) return 0;
        started_.push_back(started.pid);
        return started.pid;
    }
    bool logged(const std::string& log, const std::string& line, std::chrono::milliseconds timeout = 60s) {
        return testsupport::waitFor([&] { return readFile(tree_.path() / log).find(line) != std::string::npos; },
                                    timeout);
    }
    fs::path program() const { return tree_.path() / "multiconsole"; }

    testsupport::ScratchTree tree_;
    std::vector<int> started_;
};

constexpr char kHostList[] = "console.start: host list:";
constexpr char kShown[] = "console.start: main window shown";

TEST_F(ConsoleStart, TheMarkEndsTheOlderCopyOfTheSameFileFirst) {
    const int a = start(program(), {}, "a.log");
    ASSERT_GT(a, 0);
    ASSERT_TRUE(logged("a.log", kShown));
    const int b = start(program(), {";Restart;"}, "b.log");
    ASSERT_GT(b, 0);
    ASSERT_TRUE(logged("b.log", kHostList));
    // Already gone when the new copy reads its host list.
    EXPECT_TRUE(mainThreadEnded(a)) << readFile(tree_.path() / "b.log");
    EXPECT_TRUE(testsupport::waitFor([&] { return !platform::isProcessRunning(a); }, 60s));
    EXPECT_TRUE(logged("b.log", kShown));
    EXPECT_TRUE(platform::isProcessRunning(b));
}

TEST_F(ConsoleStart, WithoutTheMarkBothCopiesRun) {
    const int a = start(program(), {}, "a.log");
    ASSERT_GT(a, 0);
    ASSERT_TRUE(logged("a.log", kShown));
    const int b = start(program(), {"Restart"}, "b.log");
    ASSERT_GT(b, 0);
    ASSERT_TRUE(logged("b.log", kShown));
    EXPECT_TRUE(platform::isProcessRunning(a));
    EXPECT_TRUE(platform::isProcessRunning(b));
}

TEST_F(ConsoleStart, ACopyOfAnotherNameKeepsRunning) {
    const fs::path other = tree_.path() / "multiconsole_other";
    fs::copy_file(program(), other);
    const int a = start(other, {}, "a.log");
    ASSERT_GT(a, 0);
    ASSERT_TRUE(logged("a.log", kShown));
    const int b = start(program(), {";Restart;"}, "b.log");
    ASSERT_GT(b, 0);
    ASSERT_TRUE(logged("b.log", kShown));
    EXPECT_TRUE(platform::isProcessRunning(a));
}

TEST_F(ConsoleStart, TheSameNameInAnotherFolderKeepsRunning) {
    const fs::path folder = tree_.path() / "other";
    fs::create_directories(folder);
    fs::copy_file(program(), folder / "multiconsole");
    const int a = start(folder / "multiconsole", {}, "a.log");
    ASSERT_GT(a, 0);
    ASSERT_TRUE(logged("a.log", kShown));
    const int b = start(program(), {";Restart;"}, "b.log");
    ASSERT_GT(b, 0);
    ASSERT_TRUE(logged("b.log", kShown));
    EXPECT_TRUE(platform::isProcessRunning(a));
}

TEST_F(ConsoleStart, TheMarkInTheProgramPathCounts) {
    const fs::path folder = tree_.path() / "at;Restart;here";
    fs::create_directories(folder);
    const fs::path marked = folder / "multiconsole";
    fs::copy_file(program(), marked);
    const int a = start(marked, {}, "a.log");
    ASSERT_GT(a, 0);
    ASSERT_TRUE(logged("a.log", kShown));
    const int b = start(marked, {}, "b.log");
    ASSERT_GT(b, 0);
    ASSERT_TRUE(logged("b.log", kHostList));
    EXPECT_TRUE(mainThreadEnded(a)) << readFile(tree_.path() / "b.log");
    EXPECT_TRUE(testsupport::waitFor([&] { return !platform::isProcessRunning(a); }, 60s));
}

TEST_F(ConsoleStart, WithoutTheMediaLibraryTheWindowOpensAndTheHostsLoad) {
    fs::remove(tree_.path() / "Bin" / "KWX" / "libmediabridge.so");
    {
        console::TZRPWManager::Settings s;
        s.programDir = tree_.path();
        s.keyFile = tree_.path() / "key" / "secret.key";
        s.discovery = false;
        s.tick = 0ms;
        console::TZRPWManager hosts(s);
        auto h = std::make_shared<console::RZRPWInfo>();
        h->Head_r.ID_u64 = 77;
        h->Addr_pc16 = u"127.0.0.1";
        h->Name_pc16 = u"wall";
        h->UserName_pc16 = u"admin";
        ASSERT_TRUE(hosts.AddZRPW(h));
    }
    const int a = start(program(), {}, "a.log");
    ASSERT_GT(a, 0);
    ASSERT_TRUE(logged("a.log", kShown));
    const std::string log = readFile(tree_.path() / "a.log");
    EXPECT_NE(log.find("host list: 1 hosts"), std::string::npos) << log;
    EXPECT_NE(log.find("media library not loaded"), std::string::npos) << log;
    EXPECT_TRUE(platform::isProcessRunning(a));
}

// The program's own wiring: after its login to the real host the host's
// depot list is fetched and the missing thumbnails are downloaded into the
// console's folder of that host.
TEST_F(ConsoleStart, ALoggedInHostsThumbnailsAreFetchedIntoTheConsolesFolder) {
    const fs::path hostVideo = tree_.path() / "MaterialFiles" / "Video";
    fs::create_directories(hostVideo / "Ext");
    std::ofstream(hostVideo / "clip.mp4", std::ios::binary) << std::string(4096, 'v');
    const std::string thumbnail(300, 't');
    std::ofstream(hostVideo / "Ext" / "clip.mp4.bmp", std::ios::binary) << thumbnail;
    std::ofstream(tree_.path() / "Config" / "SysCfg.ini") << "[USER]\nDEFAULTNAME=admin\nDEFAULTPASSWORD=\n";
    {
        console::TZRPWManager::Settings s;
        s.programDir = tree_.path();
        s.keyFile = tree_.path() / "key" / "secret.key";
        s.discovery = false;
        s.tick = 0ms;
        console::TZRPWManager hosts(s);
        auto h = std::make_shared<console::RZRPWInfo>();
        h->Head_r.ID_u64 = 77;
        h->Head_r.Port_u16 = console::kControlServerPort;
        h->Addr_pc16 = u"127.0.0.1";
        h->Name_pc16 = u"wall";
        h->UserName_pc16 = u"admin";
        ASSERT_TRUE(hosts.AddZRPW(h));
    }
    ASSERT_GT(start(tree_.path() / "wallhost", {}, "host.log"), 0);
    // The first login finds the server taking consoles.
    ASSERT_TRUE(logged("host.log", "console port 32123 open"));
    ASSERT_GT(start(program(), {}, "a.log"), 0);
    // The console keeps it below the folder of the host's id.
    const auto fetched = [&] {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(tree_.path() / "MaterialFiles", ec))
            if (readFile(e.path() / "Video" / "Ext" / "clip.mp4.bmp") == thumbnail) return true;
        return false;
    };
    EXPECT_TRUE(testsupport::waitFor(fetched, 90s)) << readFile(tree_.path() / "a.log") << readFile(tree_.path() / "host.log");
    for (int pid : started_) platform::endProcess(pid, 5s);
    testsupport::endProcessesRunningFrom(tree_.path());
}

TEST_F(ConsoleStart, WithoutTheMediaLibraryTheWindowIsDrawnOnTheWall) {
    testsupport::TestWall wall{1, 1, 1920, 1080};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    fs::remove(tree_.path() / "Bin" / "KWX" / "libmediabridge.so");
    ::unsetenv("WALL_MONITORS");
    ::setenv("DISPLAY", wall.display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    const int a = start(program(), {}, "a.log");
    ::unsetenv("DISPLAY");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ASSERT_GT(a, 0);
    testsupport::XCanvas canvas(wall.display());
    ASSERT_TRUE(canvas.opened());
    // The left frame's outer edge, as the program's skin draws it.
    const auto edge = [&] {
        const auto column = canvas.readScreen({16, 200, 1, 400});
        return !column.empty() && std::all_of(column.begin(), column.end(), [](uint32_t c) { return c == 0x2E86C8; });
    };
    EXPECT_TRUE(testsupport::waitFor(edge, 60s)) << readFile(tree_.path() / "a.log");
    EXPECT_TRUE(logged("a.log", kHostList));
    EXPECT_TRUE(platform::isProcessRunning(a));
}

}  // namespace
