#pragma once
// Scratch folders for tests: a fresh folder, or a fresh copy of the staged tree
// (programs build their paths from their own executable's folder, so a test runs
// them from a copy it may change freely). Removed when the object goes.
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A copy of the staged tree in path(). The desktop-sharing sender is left
// out unless asked for: a host run from the copy starts it, and its
// settings dialog, shown at its start, would cover the wall under test.
class ScratchTree : public ScratchDir {
public:
    enum class Sender { Without, With };
    explicit ScratchTree(Sender sender = Sender::Without);
};

// Ends every process whose program lies under dir: what a test's programs
// started from its scratch tree (a host's control server, players) dies with the
// test instead of outliving it. Returns how many were ended.
int endProcessesRunningFrom(const std::filesystem::path& dir);

// The processes whose program lies under dir, without ending them.
std::vector<int> processesRunningFrom(const std::filesystem::path& dir);

// Ends every process one of whose arguments contains text (a server started
// with a file of the test's scratch folder). Returns how many were ended.
int endProcessesNaming(const std::string& text);

// The staged tree the build produced (read-only for tests: copy it first).
std::filesystem::path stagedTree();

}  // namespace testsupport
