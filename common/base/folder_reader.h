#pragma once
// Reading the folder tree of this PC, one level at a time: what the directory
// tree server sends to consoles and what the kit's folder tree shows come from
// here, so both list the same folders in the same order. Safe from any thread;
// nothing is cached.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace dirtree {

bool isFolder(const std::filesystem::path& path);
// The subfolders (not files) of folder, sorted by path; nullopt when the folder
// is missing or cannot be read, which a caller shows as a folder without children.
std::optional<std::vector<std::filesystem::path>> readSubfolders(const std::filesystem::path& folder);
// Whether expanding the folder would give at least one child; false when it cannot be read.
bool hasSubfolder(const std::filesystem::path& folder);
// What a node shows: the last name, or the whole path for "/" and the like.
std::string folderDisplayName(const std::filesystem::path& folder);

// The user's home folder and the file system's root.
std::vector<std::filesystem::path> defaultRoots();

}  // namespace dirtree
