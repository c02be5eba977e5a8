/*
 * Runs the launcher and the keeper against small shell scripts that are started as real processes.
 * A script leaves notes in its own folder, and the tests read these to learn how it was started
 * and whether it was asked to end. Graces and restarts are worked off in the Qt event loop, so the
 * tests wait with waitDelivering wherever the launcher or keeper has something to do. The last
 * test kills a player again and again to see when its tries are given back and when they run out.
 */
#include "host/contents/player_launcher.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/process.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"

namespace {
using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A stand-in player in <host>/Bin/HApp/: notes its argument count, first
// argument and folder, then behaves as the script's tail says.
fs::path writePlayer(const fs::path& hostDir, const std::string& tail) {
    const auto dir = hostDir / "Bin" / "HApp";
    fs::create_directories(dir);
    const auto program = dir / "player";
    // The note is written under another name and then moved, so "started" is complete as soon as
    // it exists. The stream is a temporary and closes the script at the end of this statement,
    // before anything runs it.
    std::ofstream(program) << "#!/bin/sh\n"
                              "printf '%s\\n' \"$#\" \"$1\" \"$(pwd)\" > started.tmp && mv started.tmp started\n"
                           << tail;
    fs::permissions(program, fs::perms::owner_all);
    return dir;
}

// Goes on until TERM comes and then leaves "termed" behind. The shell runs a trap only between
// commands, so the short sleep keeps its answer quick.
constexpr const char* kIgnoresQuit =
    "trap 'echo term > termed; exit 0' TERM\n"
    "while :; do sleep 0.02; done\n";

// The application object has to exist before a launcher is used, since the grace depends on its
// event loop.
struct Launcher : ::testing::Test {
    void SetUp() override { testsupport::coreApp(); }
    testsupport::ScratchDir host;
};

TEST_F(Launcher, PassesTheCommandLineAsOneArgumentInTheProgramsFolder) {
    const auto dir = writePlayer(host.path(), "");
    contents::TPlayerLauncher launcher({host.path()});
    // Blanks, both kinds of quotes and $HOME would be split or replaced if a shell read the line.
    // The script must report one argument with the text unchanged.
    const std::string line = "qvrPlayer_3;4194305;/m/a b's \"clip\";$HOME;1;";
    const auto child = launcher.start("Bin/HApp/player", line);
    ASSERT_TRUE(child);
    EXPECT_TRUE(platform::waitForChildExit(child.pid, 5s).has_value());
    EXPECT_EQ(readAll(dir / "started"), "1\n" + line + "\n" + dir.string() + "\n");
}

TEST_F(Launcher, AMissingProgramStartsNothing) {
    contents::TPlayerLauncher launcher({host.path()});
    EXPECT_FALSE(launcher.start("Bin/HApp/player", "x;"));
}

TEST_F(Launcher, EndsAChildThatOutlastsItsGraceOnly) {
    const auto dir = writePlayer(host.path(), kIgnoresQuit);
    contents::TPlayerLauncher launcher({host.path(), 300ms});
    const auto child = launcher.start("Bin/HApp/player", "a;");
    ASSERT_TRUE(child);
    // Makes sure that the script runs before its grace begins. A TERM that came before the trap
    // was set would end it without the "termed" note.
    ASSERT_TRUE(testsupport::waitFor([&] { return fs::exists(dir / "started"); }, 5s));
    launcher.endAfterGrace(child);
    launcher.endAfterGrace(child);  // a second quit does not queue it twice
    EXPECT_EQ(launcher.pendingEnds(), 1u);
    // Still running inside its grace.
    testsupport::waitDelivering([] { return false; }, 150ms);
    EXPECT_TRUE(contents::TPlayerLauncher::isRunning(child));
    EXPECT_TRUE(testsupport::waitDelivering([&] { return !contents::TPlayerLauncher::isRunning(child); }, 3s));
    EXPECT_TRUE(fs::exists(dir / "termed"));
    EXPECT_EQ(launcher.pendingEnds(), 0u);
}

// The script ends after 0.1 s, far inside the 2 s grace. Its trap would note a TERM, so the
// missing file shows that none was sent.
TEST_F(Launcher, AChildEndingInItsGraceIsNotSignalled) {
    const auto dir = writePlayer(host.path(), "trap 'echo term > termed' TERM\nsleep 0.1\n");
    contents::TPlayerLauncher launcher({host.path(), 2s});
    const auto child = launcher.start("Bin/HApp/player", "a;");
    ASSERT_TRUE(child);
    launcher.endAfterGrace(child);
    EXPECT_TRUE(testsupport::waitDelivering([&] { return launcher.pendingEnds() == 0; }, 3s));
    EXPECT_FALSE(fs::exists(dir / "termed"));
}

TEST_F(Launcher, LeavesAGoneChildOrAReusedPidAlone) {
    writePlayer(host.path(), "");
    contents::TPlayerLauncher launcher({host.path(), 100ms});
    const auto child = launcher.start("Bin/HApp/player", "a;");
    ASSERT_TRUE(child);
    // Waits until the child is really gone, so that the launcher is asked about a pid with no
    // process behind it and has nothing to queue.
    ASSERT_TRUE(platform::waitForChildExit(child.pid, 5s).has_value());
    launcher.endAfterGrace(child);
    EXPECT_EQ(launcher.pendingEnds(), 0u);
    // Our own pid with another start time stands for a pid the kernel gave to someone else.
    const contents::RStartedChild reused{platform::currentProcessId(), 1};
    EXPECT_FALSE(contents::TPlayerLauncher::isRunning(reused));
    launcher.endAfterGrace(reused);
    EXPECT_EQ(launcher.pendingEnds(), 0u);
}

TEST_F(Launcher, UserTokensAreFreshAndNeverZero) {
    contents::TPlayerLauncher launcher({host.path()});
    const auto a = launcher.nextUserToken(), b = launcher.nextUserToken();
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);
}

}  // namespace

namespace {

// The keeper's tries: a player that keeps running for a while between its ends
// has its tries back each time; one that ends again at once is given up on
// after the last pause. Real processes, killed by the test.
TEST_F(Launcher, AKeeperGivesTriesBackToAPlayerThatSettled) {
    writePlayer(host.path(), "while :; do sleep 0.05; done\n");
    contents::RestartPolicy policy;
    // The number of pauses is the number of tries: three restarts in a row, and the next end is
    // final.
    policy.pauses = {20ms, 40ms, 60ms};
    // A player that keeps running this long gets its tries back. The 500 ms waits below are chosen
    // to be longer.
    policy.settled = 400ms;
    policy.look = 20ms;
    contents::TPlayerLauncher launcher({host.path(), 300ms, policy});
    std::vector<std::string> lost;
    std::string gaveUp;
    int backs = 0;
    contents::TPlayerKeeper keeper(&launcher, {"player", "", [&] { return launcher.start("Bin/HApp/player", "same;"); },
                                               [&](const std::string& why) { lost.push_back(why); },
                                               [&] { ++backs; },
                                               [&](const std::string& why) { gaveUp = why; }});
    const auto first = launcher.start("Bin/HApp/player", "same;");
    ASSERT_TRUE(first);
    keeper.watch(first);
    // Six ends, each after the player settled: never given up.
    for (int round = 0; round < 6; ++round) {
        // Read anew in each round, because a restart replaces the child. The old pid is kept to
        // recognise the new one by.
        const auto child = keeper.child();
        ASSERT_TRUE(child) << round;
        // Stands for a heartbeat, which this script doesn't send.
        keeper.heard();
        testsupport::waitDelivering([] { return false; }, 500ms);  // past the settled time
        ASSERT_EQ(::kill(child.pid, SIGKILL), 0);
        ASSERT_TRUE(testsupport::waitDelivering([&] { return keeper.child() && keeper.child().pid != child.pid; }, 5s))
            << "round " << round << " not started again";
    }
    EXPECT_TRUE(gaveUp.empty());
    EXPECT_EQ(keeper.restarts(), 6u);
    EXPECT_EQ(lost.size(), 6u);
    for (const auto& why : lost) EXPECT_NE(why.find("signal 9"), std::string::npos) << why;
    // Settled once more, ends that come at once use its tries up: three
    // restarts, then given up.
    keeper.heard();
    testsupport::waitDelivering([] { return false; }, 500ms);
    int kills = 0;
    // The first three kills are each followed by a restart, the fourth by giving up. The limit of
    // 4 also ends the loop if the keeper never gives up.
    while (gaveUp.empty()) {
        const auto child = keeper.child();
        ASSERT_TRUE(child) << kills;
        keeper.heard();
        ASSERT_EQ(::kill(child.pid, SIGKILL), 0);
        ASSERT_LE(++kills, 4);
        ASSERT_TRUE(testsupport::waitDelivering([&] {
            return !gaveUp.empty() || (keeper.child() && keeper.child().pid != child.pid);
        }, 5s));
    }
    EXPECT_EQ(kills, 4);
    EXPECT_NE(gaveUp.find("signal 9"), std::string::npos) << gaveUp;
    EXPECT_TRUE(keeper.gaveUp());
    // Six from the rounds above and three from this loop; the fourth kill brings no restart.
    EXPECT_EQ(keeper.restarts(), 9u);
    EXPECT_EQ(std::count(lost.begin(), lost.end(), lost.front()), static_cast<long>(lost.size()));
    // Each start replaces this note, so it comes from the last restart and shows that the same
    // line was used to the end.
    EXPECT_EQ(readAll(host.path() / "Bin/HApp/started"), "1\nsame;\n" + (host.path() / "Bin/HApp").string() + "\n");
}

}  // namespace
