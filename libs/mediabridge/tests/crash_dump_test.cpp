// The crash-dump export: one handler however often it is installed, and a
// backtrace file beside the executable of a process that crashes.
#include "libs/mediabridge/mediabridge.h"
#include "libs/mediabridge/tests/media_fixtures.h"
#include "platform/process.h"
#include "testsupport/row_name.h"
#include "testsupport/scratch.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Passing null as the new action makes sigaction report the current handler without changing it.
// The handler comes back as a plain pointer so that it can be compared with SIG_DFL and SIG_IGN.
void* handlerOf(int signal) {
    struct sigaction current {};
    sigaction(signal, nullptr, &current);
    return reinterpret_cast<void*>(current.sa_sigaction);
}

TEST(CrashDump, InstalledTwiceKeepsOneHandler) {
    MediabridgeDeclareDumpFile();
    const int signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
    void* first[std::size(signals)];
    for (size_t i = 0; i < std::size(signals); ++i) {
        first[i] = handlerOf(signals[i]);
        EXPECT_NE(first[i], reinterpret_cast<void*>(SIG_DFL)) << signals[i];
    }
    // What ran between the two calls and took the signal over stays as it is:
    // the second call installs nothing.
    struct sigaction other {}, ours {};
    // SIG_IGN differs from both the default and the installed handler, so a second installation
    // would show.
    other.sa_handler = SIG_IGN;
    sigaction(SIGBUS, &other, &ours);
    MediabridgeDeclareDumpFile();
    for (size_t i = 0; i < std::size(signals); ++i) {
        if (signals[i] == SIGBUS) {
            EXPECT_EQ(handlerOf(SIGBUS), reinterpret_cast<void*>(SIG_IGN));
        } else {
            EXPECT_EQ(handlerOf(signals[i]), first[i]) << signals[i];
        }
    }
    // Puts the handler back, since signal actions belong to the whole process and would outlast
    // this test.
    sigaction(SIGBUS, &ours, nullptr);
}

// A fault the helper can be told to cause, and the signal expected to end it.
struct FaultRow {
    const char* name;
    const char* fault;  // the helper's argument
    int signal;
};

class CrashingChild : public ::testing::TestWithParam<FaultRow> {};

TEST_P(CrashingChild, LeavesItsBacktraceBesideTheExecutable) {
    const auto& row = GetParam();
    testsupport::ScratchDir scratch;
    const fs::path helper = scratch.path() / "mediabridge_crash_helper";
    // The dump lands beside the executable, so each run gets its own copy in a scratch directory
    // and cannot find a file left by another.
    fs::copy_file(MEDIABRIDGE_CRASH_HELPER, helper);
    const auto child = platform::spawnProcess(helper, {row.fault}, scratch.path());
    ASSERT_TRUE(child) << strerror(child.error);
    const auto code = platform::waitForChildExit(child.pid, std::chrono::seconds(20));
    ASSERT_TRUE(code);
    // The crashing child must exit with 128 plus the signal number: SIGABRT is 6, so 134.
    EXPECT_EQ(*code, 128 + row.signal);
    const auto dump = mediatest::readFile(scratch.path() / "CrashDumpFile.dmp");
    const std::string text(dump.begin(), dump.end());
    // The newline directly after the number keeps a longer number with the same first digits from
    // matching.
    EXPECT_NE(text.find("Fatal Error: signal " + std::to_string(row.signal) + "\n"), std::string::npos) << text;
    // The bracket after the name matches a backtrace entry for the helper's own binary, not just a
    // mention of its path.
    EXPECT_NE(text.find("mediabridge_crash_helper("), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Faults, CrashingChild,
                         ::testing::Values(FaultRow{"BadAddress", "bad-address", SIGSEGV},
                                           FaultRow{"Abort", "abort", SIGABRT}, FaultRow{"BusError", "bus", SIGBUS}),
                         testsupport::RowName{});

// A child that does not crash writes no dump.
TEST(CrashDump, CleanExitLeavesNoFile) {
    testsupport::ScratchDir scratch;
    const fs::path helper = scratch.path() / "mediabridge_crash_helper";
    fs::copy_file(MEDIABRIDGE_CRASH_HELPER, helper);
    const auto child = platform::spawnProcess(helper, {"none"}, scratch.path());
    ASSERT_TRUE(child);
    // Code 3 shows that the helper ran and ended by itself, so the missing file is not due to a
    // failed start. A wait without a result fails the comparison too.
    EXPECT_EQ(platform::waitForChildExit(child.pid, std::chrono::seconds(20)), std::optional<int>(3));
    EXPECT_FALSE(fs::exists(scratch.path() / "CrashDumpFile.dmp"));
}

}  // namespace
