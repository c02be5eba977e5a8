/*
 * Starts real child processes through the platform calls and checks what those calls, the kernel
 * and the children report back. The helper program at kChild takes a word such as args, cwd, sleep
 * or exit as its first argument; where it has something to report, it writes a file in a scratch
 * folder, and awaitFile polls for that file. Child holds a spawn result and ends the process when
 * the test leaves its scope. An ended child can be reaped only once, so the tests on exit codes
 * and reaping depend on the order of their calls. The last tests cover program lookup in PATH and
 * the test process itself.
 */
#include "platform/process.h"

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "testsupport/scratch.h"
#include "testsupport/wait.h"
#include "testsupport/row_name.h"

using namespace std::chrono_literals;

namespace {

// The path comes in as a macro, and CurrentExecutable below requires this helper to lie in the
// same folder as the test program.
const std::filesystem::path kChild = PLATFORM_CHILD;

// Gives nullopt when the file cannot be opened and an empty string when it is empty.
// ReachesChildUnchanged needs that difference, as its first row expects an empty list from a file
// that exists.
std::optional<std::string> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Waits for a file that the child writes whole (it renames it into place).
std::optional<std::string> awaitFile(const std::filesystem::path& path) {
    // Checking for existence is enough only because of that rename; a file written in place could
    // be read half full.
    if (!testsupport::waitFor([&] { return std::filesystem::exists(path); }, 10s))
        return std::nullopt;
    return readFile(path);
}

// Ends what a test started even when an assertion failed half-way.
struct Child {
    platform::SpawnResult started;
    explicit Child(platform::SpawnResult r) : started(r) {}
    ~Child() {
        // A refused spawn converts to false and is skipped. A test may have ended the child before
        // this point, so endProcess also gets pids whose process is gone, a case that
        // EndedOrInvalidPid covers.
        if (started) platform::endProcess(started.pid, 5s);
    }
    int pid() const { return started.pid; }
};

// NUL ends each part instead of separating parts, so empty arguments survive: "ab", NUL, NUL gives
// "ab" and "", while an empty string gives an empty list. Text after the last NUL is dropped.
std::vector<std::string> splitAtNul(const std::string& all) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t nul; (nul = all.find('\0', start)) != std::string::npos; start = nul + 1)
        parts.push_back(all.substr(start, nul - start));
    return parts;
}

class ArgumentPassing : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(ArgumentPassing, ReachesChildUnchanged) {
    testsupport::ScratchDir dir;
    const auto out = dir.path() / "args";
    // The child takes these two for itself, as its mode and the file to write; the arguments that
    // follow are the ones compared.
    std::vector<std::string> args{"args", out.string()};
    args.insert(args.end(), GetParam().begin(), GetParam().end());
    Child child(platform::spawnProcess(kChild, args));
    ASSERT_TRUE(child.started) << std::strerror(child.started.error);
    const auto got = awaitFile(out);
    ASSERT_TRUE(got);
    EXPECT_EQ(splitAtNul(*got), GetParam());
}

// A spawn that went through a shell would split, expand or run many of these: $HOME would arrive
// as a folder and $(id) as the output of a command. The row with a line break shows why the report
// needs NUL as its end mark, the one byte that an argument cannot hold.
INSTANTIATE_TEST_SUITE_P(Arguments, ArgumentPassing, ::testing::Values(
    std::vector<std::string>{},
    std::vector<std::string>{"with spaces", "\"double\" and 'single'", "a;b && c | d"},
    std::vector<std::string>{"$HOME", "`id`", "$(id)", "*", "~", "back\\slash"},
    std::vector<std::string>{"", "line\nbreak", "\t", "\xE4\xB8\xAD\xE6\x96\x87"},
    std::vector<std::string>{"-caption=KWX Player", "-file=C:\\Material Files\\a b.mp4"}));

TEST(Spawn, StartsInGivenWorkingFolder) {
    testsupport::ScratchDir dir;
    std::filesystem::create_directory(dir.path() / "work dir");
    const auto out = dir.path() / "cwd";
    Child child(platform::spawnProcess(kChild, {"cwd", out.string()}, dir.path() / "work dir"));
    ASSERT_TRUE(child.started);
    // Comparing the optional itself also covers a report that did not come, since nullopt equals
    // no string.
    EXPECT_EQ(awaitFile(out), (dir.path() / "work dir").string());
}

TEST(Spawn, ChildStartsWithDefaultSignals) {
    testsupport::ScratchDir dir;
    const auto out = dir.path() / "signals";
    struct sigaction ignore{}, old{};
    ignore.sa_handler = SIG_IGN;
    // An ignored signal stays ignored across exec, and the mask of blocked signals is inherited as
    // well. Without a reset during the spawn, the child would start with SIGTERM ignored and
    // SIGUSR1 blocked.
    sigaction(SIGTERM, &ignore, &old);
    sigset_t usr1, oldMask;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &usr1, &oldMask);
    Child child(platform::spawnProcess(kChild, {"signals", out.string()}));
    // Mask and handler are put back before the first ASSERT, which returns from the test when it
    // fails and would leave the rest of the test program with the changed signals.
    pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    sigaction(SIGTERM, &old, nullptr);
    ASSERT_TRUE(child.started);
    EXPECT_EQ(awaitFile(out), "term=default usr1=open");
}

struct SpawnFailure {
    const char* name;
    const char* program;
    const char* workingDir;
};

class SpawnRefused : public ::testing::TestWithParam<SpawnFailure> {};

TEST_P(SpawnRefused, GivesErrorAndNoProcess) {
    const auto& c = GetParam();
    // Some of these errors can arise only when the new process changes folder or calls exec. The
    // caller must still get them from this call, as pid 0 with an error number, and not as a pid
    // that ends soon after.
    const auto r = platform::spawnProcess(c.program, {}, c.workingDir);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.pid, 0);
    EXPECT_NE(r.error, 0);
}

// Rows with an empty workingDir vary the program; the last row takes a program that can start, so
// that the missing folder is the sole reason to refuse.
INSTANTIATE_TEST_SUITE_P(Failures, SpawnRefused, ::testing::Values(
    SpawnFailure{"NoSuchFile", "/nonexistent/player", ""},
    SpawnFailure{"NoSuchProgramInPath", "no-such-program-in-path", ""},
    SpawnFailure{"EmptyName", "", ""},
    SpawnFailure{"NotExecutable", "/etc/passwd", ""},
    SpawnFailure{"NoSuchWorkingFolder", PLATFORM_CHILD, "/nonexistent/folder"}),
    testsupport::RowName());

TEST(Spawn, FindsProgramNameInPath) {
    // A name without a slash is looked up in PATH. The program may end before the first check, so
    // the test waits for its end and does not ask whether it was seen running.
    Child child(platform::spawnProcess("true", {}));
    ASSERT_TRUE(child.started);
    EXPECT_TRUE(testsupport::waitFor([&] { return !platform::isProcessRunning(child.pid()); }, 10s));
}

TEST(ProcessRunning, EndsWhenChildExits) {
    Child child(platform::spawnProcess(kChild, {"exit", "3"}));
    ASSERT_TRUE(child.started);
    // An ended child stays a zombie until its parent reaps it, and nothing else here does so; the
    // running check has to do it.
    EXPECT_TRUE(testsupport::waitFor([&] { return !platform::isProcessRunning(child.pid()); }, 10s));
    EXPECT_FALSE(platform::isProcessRunning(child.pid()));  // reaped: stays ended
}

TEST(WaitForChildExit, GivesTheExitCodeOrNothingWhileRunning) {
    Child quick(platform::spawnProcess(kChild, {"exit", "3"}));
    ASSERT_TRUE(quick.started);
    EXPECT_EQ(platform::waitForChildExit(quick.pid(), 10s), 3);
    Child slow(platform::spawnProcess(kChild, {"sleep", "60000"}));
    ASSERT_TRUE(slow.started);
    // Running out of time gives nullopt and leaves the child as it was, so the same pid can be
    // waited for again below.
    EXPECT_EQ(platform::waitForChildExit(slow.pid(), 50ms), std::nullopt);
    ::kill(slow.pid(), SIGKILL);
    // An end by signal comes back as 128 plus the signal number, here 128 + 9 = 137. A program can
    // also exit with 137 by itself; takeChildEnd tells the two apart with its signalled flag.
    EXPECT_EQ(platform::waitForChildExit(slow.pid(), 10s), 128 + SIGKILL);
    EXPECT_EQ(platform::waitForChildExit(::getpid(), 10ms), std::nullopt) << "not a child";
}

// The system can give a pid to a new process once the old one is gone, so pid and start time
// together identify a process. That works only if repeated reads give the same value, as checked
// first.
TEST(ProcessStartTime, NamesOneProcess) {
    const auto own = platform::processStartTime(::getpid());
    ASSERT_TRUE(own);
    EXPECT_EQ(platform::processStartTime(::getpid()), own);
    Child later(platform::spawnProcess(kChild, {"sleep", "60000"}));
    ASSERT_TRUE(later.started);
    const auto child = platform::processStartTime(later.pid());
    ASSERT_TRUE(child);
    // Equal is allowed, because both processes may have started within one step of the clock that
    // counts start times.
    EXPECT_GE(*child, *own);
    EXPECT_FALSE(platform::processStartTime(0));
    EXPECT_TRUE(platform::endProcess(later.pid(), 5s));
    EXPECT_FALSE(platform::processStartTime(later.pid()));
}

TEST(ReapEndedChildren, LeavesNoZombieAndSparesTheLiving) {
    Child ended(platform::spawnProcess(kChild, {"exit", "0"}));
    Child living(platform::spawnProcess(kChild, {"sleep", "60000"}));
    ASSERT_TRUE(ended.started && living.started);
    // The child needs a moment to exit, so reaping is repeated until a call reports at least one
    // child.
    ASSERT_TRUE(testsupport::waitFor([&] { return platform::reapEndedChildren() >= 1; }, 10s));
    // Signal 0 only asks whether the pid exists, and a zombie still does, so a failure here shows
    // that the child was reaped. isProcessRunning would prove less, as it reaps an ended child
    // itself.
    EXPECT_NE(::kill(ended.pid(), 0), 0) << "the ended child is still a zombie";
    EXPECT_TRUE(platform::isProcessRunning(living.pid()));
    EXPECT_TRUE(platform::endProcess(living.pid(), 5s));
}

// How a child ended is known once, whichever call reaped it first: a host's
// periodic reaper must not take it from the one that watches the child.
TEST(TakeChildEnd, SaysHowOnceWhoeverReapedIt) {
    Child coded(platform::spawnProcess(kChild, {"exit", "3"}));
    Child killed(platform::spawnProcess(kChild, {"sleep", "60000"}));
    Child checked(platform::spawnProcess(kChild, {"exit", "65"}));
    ASSERT_TRUE(coded.started && killed.started && checked.started);
    // Asking too early gives nothing and must not use up the answer, which is asked for again
    // below.
    EXPECT_FALSE(platform::takeChildEnd(killed.pid())) << "still running";
    ASSERT_EQ(::kill(killed.pid(), SIGKILL), 0);
    // Reaped by the catch-all reaper, and by a plain running check.
    ASSERT_TRUE(testsupport::waitFor([&] {
        // One call may find only some of the children ended, so it is repeated until both pids are
        // gone. It may also take checked if that one has exited by now; the end told for it must
        // be the same either way.
        platform::reapEndedChildren();
        return ::kill(coded.pid(), 0) != 0 && ::kill(killed.pid(), 0) != 0;
    }, 10s));
    ASSERT_TRUE(testsupport::waitFor([&] { return !platform::isProcessRunning(checked.pid()); }, 10s));
    const auto c = platform::takeChildEnd(coded.pid());
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->signalled);
    EXPECT_EQ(c->code, 3);
    EXPECT_EQ(platform::describeChildEnd(*c), "exit code 3");
    const auto k = platform::takeChildEnd(killed.pid());
    ASSERT_TRUE(k);
    EXPECT_TRUE(k->signalled);
    // With signalled set, code is the plain signal number, 9 here, and not the 137 that
    // waitForChildExit would give.
    EXPECT_EQ(k->code, SIGKILL);
    // Searching backwards from position 0 can match only at the very start, so a result of 0 means
    // that the text begins with "signal 9". What follows it is left open.
    EXPECT_EQ(platform::describeChildEnd(*k).rfind("signal 9", 0), 0u) << platform::describeChildEnd(*k);
    const auto e = platform::takeChildEnd(checked.pid());
    ASSERT_TRUE(e);
    EXPECT_EQ(e->code, 65);
    EXPECT_FALSE(platform::takeChildEnd(coded.pid())) << "told once";
    EXPECT_FALSE(platform::takeChildEnd(::getpid())) << "not a child";
}

TEST(ProcessRunning, OwnProcessRunsAndNonPidsDoNot) {
    EXPECT_TRUE(platform::isProcessRunning(::getpid()));
    // Asking kill about another user's process can fail with EPERM, which still means that the
    // process exists.
    EXPECT_TRUE(platform::isProcessRunning(1));  // not our child
    // For kill, 0 stands for the caller's process group and -1 for all processes it may signal, so
    // a check that passed them on would wrongly find something running.
    EXPECT_FALSE(platform::isProcessRunning(0));
    EXPECT_FALSE(platform::isProcessRunning(-1));
}

TEST(EndProcess, EndsChildThatHonoursTerm) {
    Child child(platform::spawnProcess(kChild, {"sleep", "60000"}));
    ASSERT_TRUE(child.started);
    EXPECT_TRUE(platform::isProcessRunning(child.pid()));
    EXPECT_TRUE(platform::endProcess(child.pid(), 10s));
    // No waiting here: endProcess has to return after the child is gone, not right after sending
    // the signal.
    EXPECT_FALSE(platform::isProcessRunning(child.pid()));
}

TEST(EndProcess, KillsChildThatIgnoresTermAfterTimeout) {
    testsupport::ScratchDir dir;
    const auto marker = dir.path() / "term";
    Child child(platform::spawnProcess(kChild, {"ignore-term", marker.string()}));
    ASSERT_TRUE(child.started);
    // Until the ready file is there, the child may not ignore SIGTERM yet; a signal sent too early
    // would end it at once and the timeout would not be tested.
    ASSERT_TRUE(awaitFile(marker.string() + ".ready"));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(platform::endProcess(child.pid(), 300ms));
    // The child survives SIGTERM, so the whole 300 ms must pass before it is killed. There is no
    // upper limit, as a busy machine may take longer.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
    EXPECT_FALSE(platform::isProcessRunning(child.pid()));
    EXPECT_EQ(readFile(marker), "TERM\n");  // asked first, survived, then killed
}

TEST(EndProcess, EndedOrInvalidPid) {
    Child child(platform::spawnProcess(kChild, {"exit", "0"}));
    ASSERT_TRUE(child.started);
    ASSERT_TRUE(testsupport::waitFor([&] { return !platform::isProcessRunning(child.pid()); }, 10s));
    // The running check above has already reaped the child, so no process is left to signal;
    // endProcess counts that as success.
    EXPECT_TRUE(platform::endProcess(child.pid(), 100ms));
    // Handed to kill, these values would signal whole groups of processes, the test's own among
    // them, so they are refused and not counted as ended.
    EXPECT_FALSE(platform::endProcess(0, 100ms));
    EXPECT_FALSE(platform::endProcess(-1, 100ms));
}

TEST(FindProcesses, FindsSpawnedChildByExecutableName) {
    const std::string name = kChild.filename().string();
    Child child(platform::spawnProcess(kChild, {"sleep", "60000"}));
    ASSERT_TRUE(child.started);
    const auto has = [&] {
        const auto pids = platform::findProcessesByName(name);
        // Looks for this one pid, since other processes with the same name may be running at the
        // same time.
        return std::find(pids.begin(), pids.end(), child.pid()) != pids.end();
    };
    EXPECT_TRUE(testsupport::waitFor(has, 10s));  // until the exec has happened
    ASSERT_TRUE(platform::endProcess(child.pid(), 10s));
    EXPECT_FALSE(has());
    EXPECT_TRUE(platform::findProcessesByName("no-such-program-xyz").empty());
}

TEST(FindProcesses, FindsOwnProcess) {
    // This is the file name of the test program, which CurrentExecutable expects too; renaming the
    // program breaks both tests.
    const auto pids = platform::findProcessesByName("platform_tests");
    EXPECT_NE(std::find(pids.begin(), pids.end(), ::getpid()), pids.end());
}

TEST(CurrentExecutable, IsThisTestProgram) {
    const auto path = platform::currentExecutablePath();
    EXPECT_TRUE(path.is_absolute());
    EXPECT_EQ(path.filename(), "platform_tests");
    // Compares the files and not the texts, so symbolic links on the way do not matter.
    EXPECT_TRUE(std::filesystem::equivalent(path, "/proc/self/exe"));
    EXPECT_EQ(platform::currentExecutableDir(), path.parent_path());
    EXPECT_EQ(platform::currentExecutableDir(), kChild.parent_path());  // built side by side
}

// Sets PATH for one case and puts the old one back, whatever the case does.
class PathOverride {
public:
    explicit PathOverride(const std::string& path) {
        // The value is copied before setenv runs, because changing the variable can invalidate the
        // pointer that getenv returned.
        if (const char* old = std::getenv("PATH")) old_ = old;
        ::setenv("PATH", path.c_str(), 1);
    }
    ~PathOverride() {
        if (old_) ::setenv("PATH", old_->c_str(), 1);
        else ::unsetenv("PATH");
    }
    PathOverride(const PathOverride&) = delete;
    PathOverride& operator=(const PathOverride&) = delete;

private:
    // nullopt means that PATH was not set at all, and the destructor then removes it; a PATH that
    // was set but empty comes back as empty.
    std::optional<std::string> old_;
};

struct ProgramCase {
    const char* name;
    const char* program;  // relative to the scratch folder when it holds '/'
    bool found;
};
// googletest finds this function through the argument's namespace and prints the name where it
// would otherwise print the raw bytes of the struct.
void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }
class FindProgram : public ::testing::TestWithParam<ProgramCase> {};

// The scratch folder holds an executable "tool", a plain file "notes" and a
// folder "folder"; it is the only entry of PATH.
TEST_P(FindProgram, FindsOnlyExecutableFiles) {
    const auto& c = GetParam();
    testsupport::ScratchDir dir;
    std::ofstream(dir.path() / "tool") << "#!/bin/sh\n";
    // A file made by ofstream has no execute permission; this is what sets "tool" apart from
    // "notes".
    std::filesystem::permissions(dir.path() / "tool", std::filesystem::perms::owner_all);
    std::ofstream(dir.path() / "notes") << "text";
    std::filesystem::create_directory(dir.path() / "folder");
    // Two entries stand before the scratch folder: one that does not exist and an empty one, which
    // by POSIX custom means the current folder. The search has to go on past both.
    const PathOverride path{"/nonexistent::" + dir.path().string()};

    const std::string program = c.program;
    // A leading slash marks a path inside the scratch folder. The strings are joined by hand
    // because the path operator / would drop the folder when the right side is absolute: "/tool"
    // would stay "/tool".
    const auto asked = program.find('/') == 0 ? std::filesystem::path(dir.path().string() + program)
                                              : std::filesystem::path(program);
    const auto found = platform::findProgram(asked);
    EXPECT_EQ(found.has_value(), c.found);
    if (found) {
        EXPECT_TRUE(std::filesystem::equivalent(*found, dir.path() / "tool"));
    }
}

// The Folder row matters because folders normally carry execute permission too, so a test of that
// permission alone would accept it.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindProgram,
    ::testing::Values(ProgramCase{"NameInPath", "tool", true},
                      ProgramCase{"PathGiven", "/tool", true},
                      ProgramCase{"NotExecutable", "notes", false},
                      ProgramCase{"NotExecutableByPath", "/notes", false},
                      ProgramCase{"Folder", "folder", false},
                      ProgramCase{"Missing", "no-such-program-xyz", false},
                      ProgramCase{"Empty", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CurrentProcessId, IsThisProcess) { EXPECT_EQ(platform::currentProcessId(), ::getpid()); }

}  // namespace
