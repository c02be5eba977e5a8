// The watchdog's counting on an injected tick, its process handling on real
// processes in a scratch installation, and the program itself.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "common/config/host_names.h"
#include "platform/presence.h"
#include "platform/process.h"
#include "players/small/wallwatch/wallwatch_form.h"
#include "players/small/wallwatch/watched_processes.h"
#include "players/small/wallwatch/watch_names.h"
#include "testsupport/private_network.h"
#include "testsupport/scratch.h"
#include "testsupport/wait.h"

namespace wallwatch {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// ---- names ----

struct NamesCase {
    const char* name;
    const char* config;  // nullptr: no file
    WatchedNames expected;
};

class Names : public ::testing::TestWithParam<NamesCase> {};

TEST_P(Names, FollowTheSuffixRules) {
    testsupport::ScratchDir dir;
    if (GetParam().config) std::ofstream(dir.path() / "Config.ini") << GetParam().config;
    EXPECT_EQ(readWatchedNames(dir.path() / "Config.ini"), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(
    Configs, Names,
    ::testing::Values(NamesCase{"NoFile", nullptr, {"Center.exe", "Wall.exe"}},
                      NamesCase{"ExeAlwaysAppendedToManager", "[EXE]\nMANAGER=Center.exe\nWALL=Wall.exe\n",
                                {"Center.exe.exe", "Wall.exe"}},
                      NamesCase{"WallWithoutExeGetsIt", "[EXE]\nMANAGER=Mgr\nWALL=wallhost\n", {"Mgr.exe", "wallhost.exe"}},
                      NamesCase{"ExeInAnyCaseKept", "[EXE]\nWALL=WALL.EXE\n", {"Center.exe", "WALL.EXE"}},
                      NamesCase{"EmptyValuesGiveDefaults", "[EXE]\nMANAGER=\nWALL=\n", {"Center.exe", "Wall.exe"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramFileName, DropsOneTrailingExe) {
    EXPECT_EQ(programFileName("Center.exe.exe"), "Center.exe");
    EXPECT_EQ(programFileName("wallhost.exe"), "wallhost");
    EXPECT_EQ(programFileName("WALL.EXE"), "WALL");
    EXPECT_EQ(programFileName("wallhost"), "wallhost");
    EXPECT_EQ(programFileName(".exe"), ".exe");
}

// ---- counting ----

// Records on which tick each program was ended and started.
struct Recorder {
    int tick = 0;
    bool startSucceeds = true;
    std::map<std::string, int64_t> memory;
    std::map<std::string, std::vector<int>> kills, restarts;
    WatchActions actions() {
        return {[this](const std::string& p) -> std::optional<int64_t> {
                    const auto it = memory.find(p);
                    if (it == memory.end()) return std::nullopt;
                    return it->second;
                },
                [this](const std::string& p) { kills[p].push_back(tick); },
                [this](const std::string& p) {
                    restarts[p].push_back(tick);
                    return startSucceeds;
                }};
    }
};

class Counting : public ::testing::Test {
protected:
    void ticks(int n, const std::function<void()>& before = {}) {
        for (int i = 0; i < n; ++i) {
            ++rec_.tick;
            if (before) before();
            form_.TimerTimer();
        }
    }
    Recorder rec_;
    TWallwatchMainForm form_{WatchedNames{}, rec_.actions()};
};

TEST_F(Counting, SilenceRestartsOnTheEleventhTickThenAfterFortyOne) {
    ticks(60);
    const std::vector<int> expected{11, 52};
    EXPECT_EQ(rec_.restarts["Wall.exe"], expected);
    EXPECT_EQ(rec_.kills["Wall.exe"], expected) << "ended before each start";
    EXPECT_EQ(rec_.restarts["Center.exe"], expected);
}

TEST_F(Counting, AFailedStartIsTriedAgainAfterElevenTicks) {
    rec_.startSucceeds = false;
    ticks(25);
    EXPECT_EQ(rec_.restarts["Wall.exe"], (std::vector<int>{11, 22}));
}

TEST_F(Counting, NegativeLParamStopsTheSilenceWatchUntilANonNegativeOne) {
    form_.WallAliveMsg(-1);
    ticks(200, [&] { form_.ManagerAliveMsg(0); });
    EXPECT_TRUE(rec_.restarts["Wall.exe"].empty());
    EXPECT_TRUE(rec_.restarts["Center.exe"].empty()) << "the manager kept posting";
    form_.WallAliveMsg(0);
    const int from = rec_.tick;
    ticks(11, [&] { form_.ManagerAliveMsg(5); });
    EXPECT_EQ(rec_.restarts["Wall.exe"], (std::vector<int>{from + 11}));
    // A value above 32 bits is taken as the low 32 bits, as the message carried it.
    form_.WallAliveMsg(0xFFFFFFFFLL);
    EXPECT_EQ(form_.MsgCount_Wall_n4p(), kSilenceOff);
}

struct MemoryCase {
    const char* name;
    std::string program;
    int64_t kib;
    std::vector<int> restarts;  // within 12 ticks
};

class Memory : public Counting, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(Memory, AboveOneGibibyteRestartsAtTheNextCheck) {
    rec_.memory[GetParam().program] = GetParam().kib;
    ticks(12, [&] {
        form_.WallAliveMsg(0);
        form_.ManagerAliveMsg(0);
    });
    EXPECT_EQ(rec_.restarts[GetParam().program], GetParam().restarts);
}
INSTANTIATE_TEST_SUITE_P(Bounds, Memory,
                         ::testing::Values(MemoryCase{"WallAbove", "Wall.exe", 1048577, {3, 6, 9, 12}},
                                           MemoryCase{"WallAtLimit", "Wall.exe", 1048576, {}},
                                           MemoryCase{"ManagerAbove", "Center.exe", 1048577, {5, 10}},
                                           MemoryCase{"ManagerAtLimit", "Center.exe", 1048576, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- installations and processes ----

struct BaseCase {
    const char* name;
    const char* dir;
    const char* base;  // nullptr: none
};
class Base : public ::testing::TestWithParam<BaseCase> {};
TEST_P(Base, IsTheFolderHoldingSdk) {
    const auto base = installationBase(GetParam().dir);
    if (!GetParam().base) {
        EXPECT_FALSE(base) << *base;
        return;
    }
    ASSERT_TRUE(base);
    EXPECT_EQ(base->generic_string(), GetParam().base);
}
INSTANTIATE_TEST_SUITE_P(
    Folders, Base,
    ::testing::Values(BaseCase{"Wall", "/opt/wall/SDK/KWL/App", "/opt/wall/"},
                      BaseCase{"ManagerBelow", "/opt/wall/SDK/KCT/App/x", "/opt/wall/"},
                      BaseCase{"ManagerFirst", "/a/SDK/KWL/App/b/SDK/KCT/App", "/a/SDK/KWL/App/b/"},
                      BaseCase{"CaseCounts", "/opt/wall/sdk/KWL/App", nullptr},
                      BaseCase{"WholeFolderOnly", "/opt/wall/SDK/KWL/Apps", nullptr},
                      BaseCase{"NoMarker", "/usr/local/bin", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// A scratch installation: the base, the watchdog's kit folder below it, and
// a program in the base; a second of that name elsewhere. The name is the
// test's own: without a base every process of the name is ended.
class Processes : public ::testing::Test {
protected:
    void SetUp() override {
        // Another user must reach the programs.
        ::chmod(tree_.path().c_str(), 0755);
        ::chmod(elsewhere_.path().c_str(), 0755);
        fs::create_directories(tree_.path() / "SDK/KWL/App");
        fs::copy_file("/bin/sleep", tree_.path() / wall_);
        fs::copy_file("/bin/sleep", elsewhere_.path() / wall_);
    }
    void TearDown() override {
        for (int pid : started_) platform::endProcess(pid, 2s);
    }
    int start(const fs::path& program, std::vector<std::string> args) {
        const auto r = platform::spawnProcess(program, args);
        EXPECT_TRUE(r) << program;
        started_.push_back(r.pid);
        return r.pid;
    }
    // Started, and its executable is the program (not the starter in between).
    bool running(int pid, const fs::path& program) {
        return testsupport::waitFor([&] { return platform::processExecutablePath(pid) == program; }, 10s);
    }

    testsupport::ScratchDir tree_, elsewhere_;
    const std::string wall_ = "Wall-" + std::to_string(platform::currentProcessId());
    const std::string wallExe_ = wall_ + ".exe";
    std::vector<int> started_;
};

TEST_F(Processes, OnlyTheInstallationsOwnProgramIsMeasuredAndEnded) {
    const WatchedProcesses watched(installationBase(tree_.path() / "SDK/KWL/App"));
    ASSERT_TRUE(watched.base());
    const int own = start(tree_.path() / wall_, {"1000"});
    const int outside = start(elsewhere_.path() / wall_, {"1000"});
    std::optional<int> foreign;
    if (platform::currentUserId() == 0)
        foreign = start("/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups",
                                             (tree_.path() / wall_).string(), "1000"});
    ASSERT_TRUE(running(own, tree_.path() / wall_));
    ASSERT_TRUE(running(outside, elsewhere_.path() / wall_));
    if (foreign) {
        ASSERT_TRUE(running(*foreign, tree_.path() / wall_));
    }

    EXPECT_EQ(watched.find(wallExe_), std::vector<int>{own});
    const auto kib = watched.memoryKiB(wallExe_);
    ASSERT_TRUE(kib);
    EXPECT_GT(*kib, 0);
    watched.kill(wallExe_);
    EXPECT_TRUE(testsupport::waitFor([&] { return !platform::isProcessRunning(own); }, 10s));
    EXPECT_TRUE(platform::isProcessRunning(outside)) << "a program of the same name outside the installation";
    if (foreign) {
        EXPECT_TRUE(platform::isProcessRunning(*foreign)) << "another user's program";
    } else {
        GTEST_LOG_(INFO) << "not root: no process of another user to leave alone";
    }
    EXPECT_FALSE(watched.memoryKiB(wallExe_));
}

TEST_F(Processes, WithoutABaseEveryOwnProgramOfTheNameIsEndedAndNoneStarted) {
    const WatchedProcesses watched(std::nullopt);
    const int own = start(tree_.path() / wall_, {"1000"});
    const int outside = start(elsewhere_.path() / wall_, {"1000"});
    ASSERT_TRUE(running(own, tree_.path() / wall_));
    ASSERT_TRUE(running(outside, elsewhere_.path() / wall_));
    watched.kill(wallExe_);
    EXPECT_TRUE(testsupport::waitFor([&] { return !platform::isProcessRunning(own) && !platform::isProcessRunning(outside); }, 10s));
    EXPECT_FALSE(watched.restart(wallExe_));
}

TEST_F(Processes, RestartStartsTheProgramOfTheBaseInItsFolder) {
    const auto marker = tree_.path() / "started";
    std::ofstream(tree_.path() / "Starter") << "#!/bin/sh\necho \"$PWD $#\" > started.tmp && mv started.tmp started\n";
    fs::permissions(tree_.path() / "Starter", fs::perms::owner_all);
    const WatchedProcesses watched(installationBase(tree_.path() / "SDK/KWL/App"));
    EXPECT_TRUE(watched.restart("Starter.exe"));
    ASSERT_TRUE(testsupport::waitFor([&] { return fs::exists(marker); }, 10s));
    std::string dir;
    int arguments = -1;
    std::ifstream(marker) >> dir >> arguments;
    EXPECT_EQ(fs::canonical(dir), fs::canonical(tree_.path()));
    EXPECT_EQ(arguments, 0);
    EXPECT_FALSE(watched.restart("Missing.exe"));
}

// ---- the program ----

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
    }
    void TearDown() override {
        for (int pid : started_) platform::endProcess(pid, 5s);
        testsupport::endProcessesRunningFrom(tree_.path());
    }
    int start(const fs::path& program) {
        const auto r = platform::spawnProcess(program, {});
        EXPECT_TRUE(r) << program;
        started_.push_back(r.pid);
        return r.pid;
    }
    testsupport::ScratchTree tree_;
    std::vector<int> started_;
};

TEST_F(Program, ASecondWatchdogEndsAtOnce) {
    const auto watchdog = tree_.path() / "SDK/KWL/App/wallwatch";
    ASSERT_TRUE(fs::exists(watchdog)) << "staged in the host's kit folder";
    const int first = start(watchdog);
    ASSERT_TRUE(testsupport::waitFor([] { return platform::isWindowPresent(kWatchdogWindowCaption); }, 10s));
    const int second = start(watchdog);
    EXPECT_EQ(platform::waitForChildExit(second, 10s), 0);
    EXPECT_TRUE(platform::isProcessRunning(first));
}

// The staged watchdog watches the staged host: a host that posts stays, a
// silent one is started again from the base. The stand-in host writes where
// it was started and then stays without posting.
TEST_F(Program, SilentHostIsStartedAgainFromTheBase) {
    const auto marker = tree_.path() / "started";
    fs::remove(tree_.path() / "wallhost");
    std::ofstream(tree_.path() / "wallhost")
        << "#!/bin/sh\necho \"$$ $PWD\" > started.tmp && mv started.tmp started\nexec /bin/sleep 1000\n";
    fs::permissions(tree_.path() / "wallhost", fs::perms::owner_all);
    start(tree_.path() / "SDK/KWL/App/wallwatch");
    std::optional<platform::RemoteWindow> watchdog;
    ASSERT_TRUE(testsupport::waitFor([&] { return (watchdog = platform::findWindow(kWatchdogWindowCaption)).has_value(); }, 10s));

    // Alive for longer than ten checks: nothing is started.
    const auto aliveUntil = std::chrono::steady_clock::now() + 14s;
    while (std::chrono::steady_clock::now() < aliveUntil) {
        ASSERT_TRUE(platform::postMessage(*watchdog, kMsgWallAlive, 0, 0));
        std::this_thread::sleep_for(300ms);
    }
    EXPECT_FALSE(fs::exists(marker)) << "a host that posts was started again";

    ASSERT_TRUE(testsupport::waitFor([&] { return fs::exists(marker); }, 30s)) << "the silent host was not started";
    int pid = 0;
    std::string dir;
    std::ifstream(marker) >> pid >> dir;
    if (pid > 0) started_.push_back(pid);
    EXPECT_EQ(fs::canonical(dir), fs::canonical(tree_.path()));
}

}  // namespace
}  // namespace wallwatch
