#include "common/base/folder_reader.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace dirtree {

namespace fs = std::filesystem;

bool isFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

std::optional<std::vector<fs::path>> readSubfolders(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return std::nullopt;
    std::vector<fs::path> folders;
    // An entry that cannot be inspected (gone since, or a dangling link) is no folder.
    for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        std::error_code entry;
        if (it->is_directory(entry)) folders.push_back(it->path());
    }
    std::sort(folders.begin(), folders.end());
    return folders;
}

bool hasSubfolder(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entry;
        if (it->is_directory(entry)) return true;
    }
    return false;
}

std::string folderDisplayName(const fs::path& folder) {
    return folder.filename().empty() ? folder.string() : folder.filename().string();
}

std::vector<fs::path> defaultRoots() {
    std::vector<fs::path> roots;
    if (const char* home = std::getenv("HOME"); home && isFolder(home)) roots.emplace_back(home);
    roots.emplace_back("/");
    return roots;
}

}  // namespace dirtree
