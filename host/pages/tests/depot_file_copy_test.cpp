/*
 * Checks the depot's file copy directly, without page or thread: what stays in the folder after a
 * write fails part-way, and when a file already there is replaced. In both, no file with the .temp
 * ending may remain.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include "host/core/depot/depot_file_copy.h"
#include "testsupport/scratch.h"
#include "testsupport/wait.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A full disk, as the copy meets it: writes past the limit fail (EFBIG).
// The copy runs in a child so the limit binds no one else.
TEST(DepotFileCopy, WriteFailingPartWayLeavesNeitherTemporaryNorDepotFile) {
    testsupport::ScratchDir sources, folder;
    const auto source = sources.path() / "clip.mp4";
    // 4 MiB against a limit of 1 MiB, copied with a 512 KiB buffer: the copy can start but cannot
    // finish.
    std::ofstream(source, std::ios::binary) << std::string(4 * 1024 * 1024, 'x');
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // SIGXFSZ would end the child by default; ignored, it lets the write fail with an error
    // instead. The child leaves through _exit(), which runs no destructors, so the scratch folders
    // stay for the parent to look at.
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1024 * 1024, 1024 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::vector<uint8_t> buffer(512 * 1024);
        uint64_t lastCopied = 0;
        depot::CopySteps steps;
        steps.copied = [&](uint64_t copied, uint64_t) {
            lastCopied = copied;
            return true;
        };
        const auto outcome = depot::copyIntoDepot({source, folder.path(), false}, buffer, steps);
        // Some blocks got through before the limit: the failure came part-way.
        ::_exit(outcome == depot::CopyOutcome::Incomplete && lastCopied > 0 ? 0 : 1);
    }
    int status = -1;
    // Polls with WNOHANG, so a child that hangs fails the test after 30 seconds and does not block
    // it.
    ASSERT_TRUE(testsupport::waitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 30s));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(fs::exists(folder.path() / "clip.mp4"));
    // The copy is written under the target's name plus .temp.
    EXPECT_FALSE(fs::exists(folder.path() / "clip.mp4.temp"));
}

struct ReplaceCase {
    const char* name;
    bool replace;
    depot::CopyOutcome outcome;
    const char* depotText;
};

class DepotFileReplace : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(DepotFileReplace, AnExistingFileGoesOnlyWhenAsked) {
    const auto& c = GetParam();
    testsupport::ScratchDir sources, folder;
    std::ofstream(sources.path() / "a.jpg", std::ios::binary) << "new";
    std::ofstream(folder.path() / "a.jpg", std::ios::binary) << "old";
    // Passed empty: the caller need not size the buffer, and the steps may be left unset too.
    std::vector<uint8_t> buffer;
    EXPECT_EQ(depot::copyIntoDepot({sources.path() / "a.jpg", folder.path(), c.replace}, buffer, {}), c.outcome);
    std::ifstream in(folder.path() / "a.jpg");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.depotText);
    EXPECT_FALSE(fs::exists(folder.path() / "a.jpg.temp"));
}

INSTANTIATE_TEST_SUITE_P(Cases, DepotFileReplace,
                         ::testing::Values(ReplaceCase{"Kept", false, depot::CopyOutcome::Exists, "old"},
                                           ReplaceCase{"Replaced", true, depot::CopyOutcome::Done, "new"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
