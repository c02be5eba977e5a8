// The programs of one name that a test's tree runs.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace testsupport {

// The processes named `name` whose executable lies in `dir`. A task cloned
// from one of them is left out: the leak checker of a sanitized build stops
// its program at the exit through such a task, which /proc lists as one more
// process of the same file.
std::vector<int> programsRunningFrom(const std::filesystem::path& dir, std::string_view name);

}  // namespace testsupport
