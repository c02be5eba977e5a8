#include "common/base/web_address.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <system_error>

#include "common/base/percent_decoding.h"
#include "platform/text.h"

namespace common {

namespace {

namespace fs = std::filesystem;

bool startsWithNoCase(std::u16string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != static_cast<char16_t>(prefix[i])) return false;
    }
    return true;
}

bool inside(const fs::path& file, const fs::path& folder) {
    const auto [f, p] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
    return f == folder.end() && p != file.end();
}

// file:/p, file:///p and file://localhost/p: the local path, decoded as the
// page engine decodes it, then resolved as the kernel resolves it.
EWebAddress checkFileAddress(std::u16string_view url, const fs::path& depot) {
    std::string rest = platform::toUtf8(url.substr(5));
    if (rest.rfind("//", 0) == 0) {
        const size_t slash = rest.find('/', 2);
        if (slash == std::string::npos) return EWebAddress::Malformed;
        std::string host = rest.substr(2, slash - 2);
        std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
        if (!host.empty() && host != "localhost") return EWebAddress::OutsideDepot;
        rest = rest.substr(slash);
    }
    rest = rest.substr(0, rest.find_first_of("?#"));
    // The engine takes a backslash for a separator: no path may hold one.
    if (rest.empty() || rest[0] != '/' || rest.find('\\') != std::string::npos) return EWebAddress::Malformed;
    const auto decoded = percentDecoded(rest, BadEscape::Refuse);
    if (!decoded) return EWebAddress::Malformed;
    if (decoded->find('\0') != std::string::npos || decoded->find('\\') != std::string::npos)
        return EWebAddress::Malformed;
    std::error_code ec;
    const fs::path root = fs::canonical(depot, ec);
    if (ec) return EWebAddress::OutsideDepot;
    const fs::path file = fs::canonical(fs::path(*decoded).lexically_normal(), ec);
    if (ec || !fs::is_regular_file(file, ec) || !inside(file, root)) return EWebAddress::OutsideDepot;
    return EWebAddress::Allowed;
}

}  // namespace

EWebAddress checkWebAddress(std::u16string_view url, const fs::path& depot) {
    for (char16_t c : url)
        if (c < 0x20 || c == 0x7F) return EWebAddress::Malformed;
    for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
        if (!startsWithNoCase(url, scheme)) continue;
        const std::u16string_view rest = url.substr(scheme.size());
        if (rest.empty() || rest[0] == u'/' || rest[0] == u'?' || rest[0] == u'#' || rest[0] == u'\\')
            return EWebAddress::Malformed;
        return EWebAddress::Allowed;
    }
    if (startsWithNoCase(url, "file:")) return checkFileAddress(url, depot);
    return EWebAddress::NotWebOrDepot;
}

std::string_view webAddressRefusal(EWebAddress result) {
    switch (result) {
        case EWebAddress::Allowed: return "allowed";
        case EWebAddress::NotWebOrDepot: return "not an http or https address";
        case EWebAddress::Malformed: return "a malformed address";
        case EWebAddress::OutsideDepot: return "a file outside the material depot";
    }
    return "?";
}

fs::path depotOfStagedProgram(const fs::path& programDir) {
    return programDir.parent_path().parent_path() / "MaterialFiles";
}

}  // namespace common
