#pragma once
// A second process (platform_child) that sends items to a window, optionally
// as another user, for the cases that check what a window hears from outside.
// The including test program defines PLATFORM_CHILD as the helper's path.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/process.h"

namespace platformtest {

constexpr const char* kNobody = "65534";
constexpr int kExitCannotBecomeUser = 3;  // the child could not switch to the user

// As user uid ("-": as this one); the child's exit code, or nullopt when it
// did not start or end in time.
inline std::optional<int> postFromChild(const std::string& caption, const std::string& uid,
                                        const std::vector<std::string>& items) {
    std::vector<std::string> args{"post", caption, uid};
    args.insert(args.end(), items.begin(), items.end());
    const auto child = platform::spawnProcess(PLATFORM_CHILD, args);
    if (!child) return std::nullopt;
    return platform::waitForChildExit(child.pid, std::chrono::seconds(10));
}

}  // namespace platformtest
