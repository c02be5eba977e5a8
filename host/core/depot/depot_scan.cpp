#include "host/core/depot/depot_scan.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <system_error>

#include "platform/log.h"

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

std::optional<FileList> listFolder(const fs::path& folder, const DepotKind& kind) {
    FileList names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto& path = it->path();
        if (acceptsName(kind, path.filename().string()) && isPlainFile(path)) names.push_back(path);
    }
    // A listing cut short by an error is as unknown as none at all.
    if (ec) return std::nullopt;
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

namespace {
const platform::Log gLog("depot");
// Per file type: whether its folder failed to list at the last pass, so the
// failure is logged once and its recovery once.
std::atomic<bool> gUnlisted[kFileTypeCount];

void noteListing(const fs::path& folder, uint8_t fileType, bool listed) {
    const bool wasUnlisted = gUnlisted[fileType].exchange(!listed);
    if (!listed && !wasUnlisted)
        gLog.warn("cannot list %s: its list stays as it was", folder.c_str());
    else if (listed && wasUnlisted)
        gLog.info("%s lists again", folder.c_str());
}
}  // namespace

void scanPass(const DepotFolders& folders, DepotLists& lists) {
    for (const auto& kind : kDepotKinds) {
        const auto folder = folders.ofFileType(kind.fileType);
        auto listed = listFolder(folder, kind);
        noteListing(folder, kind.fileType, listed.has_value());
        // Not listed is no change: emptying the list would tell consoles the depot emptied.
        if (!listed) continue;
        auto& found = *listed;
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
