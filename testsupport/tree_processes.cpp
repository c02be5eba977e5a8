/*
 * Finds the programs of one name that run directly from a folder, counting a program and its
 * same-named child as one.
 */
#include "testsupport/tree_processes.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/process.h"

namespace testsupport {
namespace {

// For "42 (a) b) S 17" the last ')' leaves " S 17", giving 17. A process that has gone gives 0.
int parentOf(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    const size_t close = stat.rfind(')');  // the command name may hold spaces and ')'
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 1));
    char state = 0;
    int parent = 0;
    fields >> state >> parent;
    return parent;
}

}  // namespace

// With 100 and its child 101 both matching, only 100 is returned. Executables in subfolders of dir
// do not match.
std::vector<int> programsRunningFrom(const std::filesystem::path& dir, std::string_view name) {
    std::vector<int> named;
    for (int pid : platform::findProcessesByName(name))
        if (platform::processExecutablePath(pid).value_or("").parent_path() == dir) named.push_back(pid);
    std::vector<int> out;
    for (int pid : named)
        if (std::find(named.begin(), named.end(), parentOf(pid)) == named.end()) out.push_back(pid);
    return out;
}

}  // namespace testsupport
