/*
 * Gives tests throwaway folders and ends the processes tied to them. A ScratchTree is a ScratchDir
 * filled from the staged tree; the process functions scan /proc and match either the executable's
 * path or the command line. Deleting a folder ends no process, so a test that starts programs from
 * one has to call the matching function itself.
 */
#include "testsupport/scratch.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "platform/process.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace testsupport {

ScratchDir::ScratchDir() {
    // mkdtemp writes the chosen name over the X's, so it needs a string it may change.
    std::string pattern = (std::filesystem::temp_directory_path() / "wall-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    // The error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::vector<int> processesRunningFrom(const std::filesystem::path& dir) {
    // The closing slash keeps /tmp/a from matching /tmp/ab/x. The path is made canonical because
    // the exe links in /proc hold resolved paths.
    const std::string root = std::filesystem::weakly_canonical(dir).string() + "/";
    std::vector<int> pids;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // The link cannot be read for kernel threads, processes that have just ended or those of
        // other users without the rights; they are skipped.
        const auto exe = std::filesystem::read_symlink(entry.path() / "exe", ec);
        if (ec || exe.string().rfind(root, 0) != 0) continue;
        pids.push_back(std::stoi(name));
    }
    return pids;
}

int endProcessesRunningFrom(const std::filesystem::path& dir) {
    int ended = 0;
    for (const int pid : processesRunningFrom(dir))
        if (platform::endProcess(pid, std::chrono::seconds(5))) ++ended;
    return ended;
}

int endProcessesNaming(const std::string& text) {
    int ended = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        // This process is left out, since its own arguments may contain the text.
        if (name.find_first_not_of("0123456789") != std::string::npos || std::stoi(name) == ::getpid()) continue;
        std::string cmdline;
        try {  // a process that ends while it is read makes the read fail
            std::ifstream in(entry.path() / "cmdline", std::ios::binary);
            cmdline.assign(std::istreambuf_iterator<char>(in), {});
        } catch (const std::exception&) {
            continue;
        }
        // Arguments are separated by null bytes here, so text spanning two of them is not found.
        // An empty text would match every process; pass something as specific as a full scratch
        // path.
        if (cmdline.find(text) == std::string::npos) continue;
        if (platform::endProcess(std::stoi(name), std::chrono::seconds(5))) ++ended;
    }
    return ended;
}

std::filesystem::path stagedTree() { return WALL_STAGE_DIR; }

ScratchTree::ScratchTree(Sender sender) {
    // The base class has already made the folder, and removes it again if the copy throws.
    std::filesystem::copy(stagedTree(), path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::copy_symlinks);
    std::error_code ec;
    if (sender == Sender::Without) std::filesystem::remove(path() / "Bin/QWV/screencaster", ec);
}

}  // namespace testsupport
