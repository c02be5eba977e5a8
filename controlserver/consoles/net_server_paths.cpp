/*
 * Turns text from host and console messages into paths and decides whether a path lies inside a
 * served folder. utf16At lifts a string out of a message; the caller either cuts it to a bare name
 * with fileNamePart or takes it as a whole path and checks it with insideServedFolders against the
 * list from servedFolders. No state is kept between calls.
 */
#include "controlserver/consoles/net_server_paths.h"

#include <system_error>

#include "controlserver/consoles/net_server_links.h"
#include "platform/text.h"

namespace netserver {
namespace {

std::filesystem::path utf8Path(std::u16string_view text) { return std::filesystem::path(platform::toUtf8(text)); }
std::filesystem::path nativePath(std::u16string_view text) {
    return std::filesystem::path(platform::fileNameFromUtf16(text));
}

// weakly_canonical follows links in the part of the path that exists and normalises the rest, so a
// missing file can be compared too. On an error the path is only normalised as text.
std::filesystem::path resolved(const std::filesystem::path& p) {
    std::error_code error;
    auto out = std::filesystem::weakly_canonical(p, error);
    return error ? p.lexically_normal() : out;
}

}  // namespace

std::filesystem::path hostFolder(const HostLoginInfo& host) {
    return std::filesystem::path(platform::toUtf8(host.EXEFile)).parent_path();
}

std::vector<std::filesystem::path> servedFolders(std::vector<std::filesystem::path> depotFolders,
                                                 const HostLoginInfo& host) {
    auto folders = std::move(depotFolders);
    if (!host.CaseListFile.empty()) folders.push_back(utf8Path(host.CaseListFile).parent_path());
    return folders;
}

bool insideServedFolders(const std::filesystem::path& path, const std::vector<std::filesystem::path>& folders) {
    if (path.empty() || !path.is_absolute()) return false;
    const auto target = resolved(path);
    for (const auto& folder : folders) {
        if (folder.empty()) continue;
        const auto root = resolved(folder);
        const auto relative = target.lexically_relative(root);
        // With root /depot, /depot/a/b.png gives a/b.png and passes, /depot2/x gives ../depot2/x
        // and does not, though it begins with the same letters. The folder itself gives "." and is
        // no file to serve.
        if (relative.empty() || relative == ".") continue;
        if (*relative.begin() == "..") continue;
        return true;
    }
    return false;
}

std::optional<std::filesystem::path> fileNamePart(std::u16string_view name) {
    const size_t cut = name.find_last_of(u"/\\");
    const auto part = cut == std::u16string_view::npos ? name : name.substr(cut + 1);
    // A name ending in a separator leaves an empty part and is refused here.
    if (part.empty() || part == u"." || part == u"..") return std::nullopt;
    return nativePath(part);
}

std::u16string utf16At(std::span<const uint8_t> message, size_t offset, size_t maxCharacters) {
    std::u16string text;
    // Stops before an odd last byte; an offset past the end gives an empty string.
    for (size_t at = offset; at + 1 < message.size() && text.size() < maxCharacters; at += 2) {
        const auto c = static_cast<char16_t>(message[at] | message[at + 1] << 8);
        if (c == 0) break;
        text.push_back(c);
    }
    return text;
}

}  // namespace netserver
