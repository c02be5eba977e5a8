#include "host/core/depot/depot_scan.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace depot {

namespace fs = std::filesystem;

bool isPlainFile(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() == fs::file_type::regular;
}

std::optional<uint64_t> readableSize(const fs::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const auto end = in.tellg();
    if (end < 0) return std::nullopt;
    return static_cast<uint64_t>(end);
}

FileList listFolder(const fs::path& folder, const DepotKind& kind) {
    FileList names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto& path = it->path();
        if (acceptsName(kind, path.filename().string()) && isPlainFile(path)) names.push_back(path);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<uint64_t> sizeList(const FileList& names, const DepotKind& kind) {
    std::vector<uint64_t> sizes;
    for (const auto& name : names) {
        const auto size = readableSize(name);
        if (!size) continue;
        sizes.push_back(*size);
        if (!kind.hasCompanions) continue;
        if (const auto thumbnail = readableSize(companionOf(name, kThumbnailSuffix))) sizes.push_back(*thumbnail);
    }
    return sizes;
}

void scanPass(const DepotFolders& folders, DepotLists& lists) {
    for (const auto& kind : kDepotKinds) {
        auto found = listFolder(folders.ofFileType(kind.fileType), kind);
        const auto current = lists.names(kind.fileType);
        if (*current != found) {
            auto sizes = sizeList(found, kind);
            lists.replaceNames(kind.fileType, std::move(found));
            lists.replaceSizes(kind.fileType, std::move(sizes));
        } else if (kind.hasCompanions && lists.sizes(kind.fileType).size() != 2 * found.size()) {
            lists.replaceSizes(kind.fileType, sizeList(found, kind));
        }
    }
}

}  // namespace depot
