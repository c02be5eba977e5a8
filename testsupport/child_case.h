#pragma once
// Runs one case of this test program in a child process on an X display: Qt
// picks its platform once per process, so the checks that need real windows
// run in a child while the other cases stay offscreen. The child finds
// childMark in its environment (its case skips without it).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"
#include "testsupport/scratch.h"

namespace testsupport {

struct ChildCaseResult {
    std::optional<int> exitCode;  // nullopt: did not start, or ended by us after the time-out
    std::string failure;          // why, when there is no exit code
};

inline ChildCaseResult runCaseOnDisplay(const std::string& display, const std::string& caseName,
                                        const char* childMark,
                                        std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    // The X platform's session bus library keeps a buffer to the end; our own
    // leaks still count in the child.
    ScratchDir dir;
    std::ofstream(dir.path() / "lsan.supp") << "leak:libdbus-1.so\n";
    const std::vector<std::pair<const char*, std::string>> childEnvironment = {
        {childMark, "1"},
        {"DISPLAY", display},
        {"QT_QPA_PLATFORM", "xcb"},
        {"LSAN_OPTIONS", "suppressions=" + (dir.path() / "lsan.supp").string()},
    };
    std::vector<std::optional<std::string>> kept;
    for (const auto& [name, value] : childEnvironment) {
        const char* old = std::getenv(name);
        kept.push_back(old ? std::optional<std::string>(old) : std::nullopt);
        ::setenv(name, value.c_str(), 1);
    }
    const auto child =
        platform::spawnProcess(platform::currentExecutablePath(), {"--gtest_filter=" + caseName});
    for (size_t i = 0; i < childEnvironment.size(); ++i) {
        if (kept[i]) ::setenv(childEnvironment[i].first, kept[i]->c_str(), 1);
        else ::unsetenv(childEnvironment[i].first);
    }
    if (!child) return {std::nullopt, "the child did not start: " + platform::errorText(child.error)};
    const auto code = platform::waitForChildExit(child.pid, timeout);
    if (!code) {
        platform::endProcess(child.pid, std::chrono::seconds(2));
        return {std::nullopt, "the child did not end in time"};
    }
    return {code, {}};
}

// The child case's run as a check of the calling case: it started, ended in
// time and passed.
inline void expectCaseOnDisplayPasses(const std::string& display, const std::string& caseName,
                                      const char* childMark,
                                      std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    const auto result = runCaseOnDisplay(display, caseName, childMark, timeout);
    ASSERT_TRUE(result.exitCode) << result.failure;
    EXPECT_EQ(*result.exitCode, 0);
}

}  // namespace testsupport
