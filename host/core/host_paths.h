#pragma once
// Where the host keeps its record files and depot, from its own folder. The
// owners of each file and the answers that name them use the same paths.
#include <filesystem>

namespace hostpaths {

inline std::filesystem::path systemDir(const std::filesystem::path& hostDir) { return hostDir / "System"; }
inline std::filesystem::path depotDir(const std::filesystem::path& hostDir) { return hostDir / "MaterialFiles"; }
inline std::filesystem::path caseFile(const std::filesystem::path& hostDir) {
    return systemDir(hostDir) / "VPCase" / "CaseInfo.ifm";
}
inline std::filesystem::path cycleTeamDir(const std::filesystem::path& hostDir) { return systemDir(hostDir) / "VCI"; }

}  // namespace hostpaths
