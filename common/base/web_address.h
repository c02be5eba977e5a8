#pragma once
// Which page addresses a viewer may be told to show. A console or the
// operator names them; the page engine would run whatever it is given, so
// only web pages (http, https) and the material depot's own files (file:)
// pass. Everything else (javascript:, data:, other schemes, a file outside
// the depot, an address with control characters) is refused.
#include <filesystem>
#include <string>
#include <string_view>

namespace common {

enum class EWebAddress {
    Allowed,
    NotWebOrDepot,   // javascript:, data:, ftp:, no scheme ...
    Malformed,       // control characters, no host, a bad escape
    OutsideDepot,    // file: naming anything but a regular file inside the depot
};

EWebAddress checkWebAddress(std::u16string_view url, const std::filesystem::path& depot);
inline bool webAddressAllowed(std::u16string_view url, const std::filesystem::path& depot) {
    return checkWebAddress(url, depot) == EWebAddress::Allowed;
}
std::string_view webAddressRefusal(EWebAddress result);

// The installed tree's material depot, seen from a program staged two
// folders below the tree (Bin/HApp/...).
std::filesystem::path depotOfStagedProgram(const std::filesystem::path& programDir);

}  // namespace common
