// The real host with the real screencaster staged beside its share receiver:
// the host starts it, and it is gone once the host has ended.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "common/config/host_names.h"
#include "host/core/tests/host_process_rig.h"
#include "platform/presence.h"
#include "platform/process.h"
#include "testsupport/scratch.h"
#include "testsupport/wait.h"

namespace {

using namespace std::chrono_literals;

// The copy's single-instance name; the test's own network keeps it apart
// from any other desktop's.
constexpr const char* kScreencasterInstance = "KWX_DesktopSharer";

class ScreencasterFromHost : public HostProcessTest {
protected:
    // The pid of the screencaster that runs from this test's tree, if one does.
    std::optional<int> screencaster() const {
        const auto program = std::filesystem::weakly_canonical(tree_.path() / kScreencasterProgram);
        for (int pid : testsupport::processesRunningFrom(tree_.path())) {
            std::error_code ec;
            const auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
            if (!ec && exe == program) return pid;
        }
        return std::nullopt;
    }
};

TEST_F(ScreencasterFromHost, TheHostStartsItAndItEndsWithTheHost) {
    if (!std::filesystem::exists(testsupport::stagedTree() / kScreencasterProgram))
        GTEST_SKIP() << "not staged: " << kScreencasterProgram;
    stageScreencaster();
    const int host = startHost();
    ASSERT_GT(host, 0);
    ASSERT_TRUE(testsupport::waitFor([] { return platform::isWindowPresent(kHostWindowCaption); }, 30s));
    std::optional<int> pid;
    ASSERT_TRUE(testsupport::waitFor([&] { return (pid = screencaster()).has_value(); }, 30s))
        << "the host starts the screencaster from " << kScreencasterProgram;
    EXPECT_TRUE(testsupport::waitFor([] { return platform::mutexExists(kScreencasterInstance); }, 30s))
        << "it runs: it holds its single-instance name";

    const auto window = platform::findWindow(kHostWindowCaption);
    ASSERT_TRUE(window);
    ASSERT_TRUE(platform::postMessage(*window, 2024, 0, 0));
    ASSERT_TRUE(platform::waitForChildExit(host, 30s)) << "the host ends";
    EXPECT_TRUE(testsupport::waitFor([&] { return !platform::isProcessRunning(*pid); }, 30s))
        << "the screencaster the host started is gone with it";
    EXPECT_FALSE(screencaster().has_value());
}

// The rig's other cases run without it: a host whose tree lacks it starts none.
TEST_F(ScreencasterFromHost, AHostWithoutItStartsNone) {
    ASSERT_FALSE(std::filesystem::exists(tree_.path() / kScreencasterProgram));
    ASSERT_GT(startHost(), 0);
    ASSERT_TRUE(testsupport::waitFor([] { return platform::isWindowPresent(kHostWindowCaption); }, 30s));
    ASSERT_TRUE(testsupport::waitFor([] { return platform::isWindowPresent(kShareReceiverWindowCaption); }, 30s));
    EXPECT_FALSE(screencaster().has_value());
    EXPECT_FALSE(platform::mutexExists(kScreencasterInstance));
}

}  // namespace
