#pragma once
// The watched programs as processes of this PC: found by their executable,
// measured, ended and started again from the installation the watchdog lies
// in. An installation keeps the watchdog in a kit folder "SDK/<kit>/App"
// below the folder of the programs it watches.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace wallwatch {

// The kit folders of the manager program's and the host's installations.
constexpr const char* kManagerKit = "KCT";
constexpr const char* kWallKit = "KWL";

// The folder that holds "SDK", from the watchdog's own folder: the first of the
// manager's marker and the host's that it holds; nullopt without either.
std::optional<std::filesystem::path> installationBase(const std::filesystem::path& ownDir);

class WatchedProcesses {
public:
    explicit WatchedProcesses(std::optional<std::filesystem::path> base);

    const std::optional<std::filesystem::path>& base() const { return base_; }
    // Processes of this user running the program (".exe" dropped), and with a
    // base only those whose executable lies under it: a program of the same
    // name elsewhere on the PC is not the one watched.
    std::vector<int> find(const std::string& program) const;
    // Of the last one found, as the working set was read.
    std::optional<int64_t> memoryKiB(const std::string& program) const;
    void kill(const std::string& program) const;
    // Starts base/program in its folder, without arguments. False without a
    // base or when it did not start.
    bool restart(const std::string& program) const;

private:
    bool underBase(const std::filesystem::path& executable) const;

    std::optional<std::filesystem::path> base_;
};

}  // namespace wallwatch
