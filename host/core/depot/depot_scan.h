#pragma once
// One look at the depot's folders: what each kind's folder holds now, the
// sizes of those files, and a pass that brings the lists up to date.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "host/core/depot/depot_kinds.h"
#include "host/core/depot/depot_lists.h"

namespace depot {

// A plain file (not a link, which could lead out of the depot).
bool isPlainFile(const std::filesystem::path& path);
// Size in bytes of a file that opens for reading.
std::optional<uint64_t> readableSize(const std::filesystem::path& path);

// The kind's files in its folder, by name; nullopt when the folder could not
// be listed (missing, unreadable, disk gone), which is not the same as empty.
std::optional<FileList> listFolder(const std::filesystem::path& folder, const DepotKind& kind);
// Per file its size, then for kinds with companions its thumbnail's size when it opens.
std::vector<uint64_t> sizeList(const FileList& names, const DepotKind& kind);
// Replaces the lists of every kind whose names changed, and the sizes of a
// kind with companions whose size list is no longer two entries per file.
// A folder that cannot be listed keeps its lists, logged once until it lists again.
void scanPass(const DepotFolders& folders, DepotLists& lists);

}  // namespace depot
