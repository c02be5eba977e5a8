#include "console/multi/host_paths.h"

namespace console {

char16_t hostSeparator(std::u16string_view hostPath) {
    const auto at = hostPath.find_last_of(u"/\\");
    return at == std::u16string_view::npos ? u'/' : hostPath[at];
}

std::u16string bareFileName(std::u16string_view path) {
    const auto at = path.find_last_of(u"/\\");
    return std::u16string(at == std::u16string_view::npos ? path : path.substr(at + 1));
}

std::u16string hostJoin(std::u16string_view hostPath, std::u16string_view name) {
    std::u16string out(hostPath);
    if (!out.empty() && out.back() != u'/' && out.back() != u'\\') out += hostSeparator(hostPath);
    out += name;
    return out;
}

std::u16string hostFolderOf(std::u16string_view hostFile) {
    const auto at = hostFile.find_last_of(u"/\\");
    return at == std::u16string_view::npos ? std::u16string() : std::u16string(hostFile.substr(0, at + 1));
}

std::u16string hostDepotFolder(std::u16string_view depotPath, std::u16string_view folder) {
    return hostJoin(depotPath, folder) + hostSeparator(depotPath);
}

std::u16string hostDepotFile(std::u16string_view depotPath, std::u16string_view folder, std::u16string_view item) {
    return hostDepotFolder(depotPath, folder) + bareFileName(item);
}

}  // namespace console
