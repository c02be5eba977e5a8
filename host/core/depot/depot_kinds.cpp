#include "host/core/depot/depot_kinds.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "host/core/start/host_paths.h"
#include "platform/files.h"
#include "platform/log.h"

namespace depot {

namespace fs = std::filesystem;

namespace {
const platform::Log gLog("depot");
}

DepotFolders::DepotFolders(fs::path hostDir) : hostDir_(std::move(hostDir)), root_(hostpaths::depotDir(hostDir_)) {}

fs::path DepotFolders::ofFileType(uint8_t fileType) const {
    if (fileType >= kFileTypeCount) return {};
    return root_ / kDepotKinds[fileType].folder;
}

fs::path DepotFolders::ofTransferKind(uint8_t code) const {
    if (code >= kTransferKindCount) return {};
    const auto& kind = kTransferKinds[code];
    const auto folder = ofFileType(kind.fileType);
    return kind.companion == Companion::None ? folder : hostpaths::companionDir(folder);
}

bool DepotFolders::create() const {
    bool ok = true;
    for (const auto& kind : kDepotKinds) {
        const auto folder = ofFileType(kind.fileType);
        const auto made = platform::makeFolders(kind.hasCompanions ? hostpaths::companionDir(folder) : folder);
        if (made != 0) {
            gLog.error("cannot create %s: %s", folder.c_str(), platform::errorText(made).c_str());
            ok = false;
        }
    }
    return ok;
}

namespace {
bool sameWithoutCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// Each pattern is "*.ext"; a substring search let ".mp" pass by "*.mp4".
bool filterHolds(std::string_view filter, std::string_view extension) {
    while (!filter.empty()) {
        const auto end = filter.find(';');
        auto pattern = filter.substr(0, end);
        if (pattern.starts_with('*')) pattern.remove_prefix(1);
        if (sameWithoutCase(pattern, extension)) return true;
        if (end == std::string_view::npos) break;
        filter.remove_prefix(end + 1);
    }
    return false;
}
}  // namespace

bool acceptsName(const DepotKind& kind, std::string_view name) {
    if (name == "." || name == "..") return false;
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == name.size()) return false;
    if (!filterHolds(kind.filter, name.substr(dot))) return false;
    return kind.hasCompanions || name.substr(0, 2) != "~$";
}

fs::path companionOf(const fs::path& file, std::string_view suffix) {
    auto name = file.filename().string();
    name += suffix;
    return hostpaths::companionDir(file.parent_path()) / name;
}

std::optional<fs::path> confinedFile(const fs::path& requested, const fs::path& folder, Presence presence) {
    const auto name = requested.filename();
    if (!requested.is_absolute() || name.empty() || name == "." || name == "..") return std::nullopt;
    std::error_code ec;
    const auto home = fs::canonical(folder, ec);
    if (ec) return std::nullopt;
    const auto parent = fs::canonical(requested.parent_path(), ec);
    if (ec || parent != home) return std::nullopt;
    const auto candidate = parent / name;
    const auto status = fs::symlink_status(candidate, ec);
    if (status.type() == fs::file_type::not_found)
        return presence == Presence::MayBeMissing ? std::optional{candidate} : std::nullopt;
    if (ec) return std::nullopt;
    const auto resolved = fs::canonical(candidate, ec);
    if (ec || resolved.parent_path() != home || !fs::is_regular_file(resolved, ec)) return std::nullopt;
    return resolved;
}

namespace {

bool lies(const fs::path& file, const fs::path& folder) {
    auto f = file.begin();
    for (auto part = folder.begin(); part != folder.end(); ++part, ++f) {
        if (part->empty()) continue;  // the trailing empty part of "/home/"
        if (f == file.end() || *f != *part) return false;
    }
    return true;
}

}  // namespace

std::optional<fs::path> consoleCopySource(const fs::path& requested, uint8_t fileType, std::span<const fs::path> roots) {
    if (fileType >= kFileTypeCount || !requested.is_absolute()) return std::nullopt;
    std::error_code ec;
    const auto resolved = fs::canonical(requested, ec);
    if (ec || !fs::is_regular_file(resolved, ec) || ec) return std::nullopt;
    // Both names: the one the depot file will take, and the one of the file read.
    const auto& kind = kDepotKinds[fileType];
    if (!acceptsName(kind, requested.filename().string()) || !acceptsName(kind, resolved.filename().string()))
        return std::nullopt;
    for (const auto& root : roots) {
        const auto home = fs::canonical(root, ec);
        if (!ec && lies(resolved, home)) return requested;
    }
    return std::nullopt;
}

}  // namespace depot
