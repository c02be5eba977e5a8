#pragma once
// Where the host keeps its record files and depot, from its own folder. The
// owners of each file and the answers that name them use the same paths.
#include <filesystem>

namespace hostpaths {

inline std::filesystem::path systemDir(const std::filesystem::path& hostDir) { return hostDir / "System"; }
inline std::filesystem::path depotDir(const std::filesystem::path& hostDir) { return hostDir / "MaterialFiles"; }
inline std::filesystem::path videoDepotDir(const std::filesystem::path& hostDir) { return depotDir(hostDir) / "Video"; }
inline std::filesystem::path imageDepotDir(const std::filesystem::path& hostDir) { return depotDir(hostDir) / "Image"; }
inline std::filesystem::path officeDepotDir(const std::filesystem::path& hostDir) { return depotDir(hostDir) / "Office"; }
// Thumbnails and information files of the video and image folders.
inline std::filesystem::path companionDir(const std::filesystem::path& kindDir) { return kindDir / "Ext"; }
inline std::filesystem::path caseFile(const std::filesystem::path& hostDir) {
    return systemDir(hostDir) / "VPCase" / "CaseInfo.ifm";
}
inline std::filesystem::path splitTemplateFile(const std::filesystem::path& hostDir) {
    return hostDir / "Bin" / "HApp" / "STI.ifm";
}
inline std::filesystem::path cycleTeamDir(const std::filesystem::path& hostDir) { return systemDir(hostDir) / "VCI"; }

}  // namespace hostpaths
