#pragma once
// Login data that ride with a page's address: after the address, a CR LF,
// "AutoLogon:" and five values each ended by CR LF (user, password, and the
// ids of the user, password and login elements). The player gets them in an
// owner-only file named by "AutoLogonFile:<path>" instead, so a password
// never stands in a command line or a datagram.
#include <array>
#include <filesystem>
#include <optional>
#include <string>

namespace contents {

struct RWebLogin {
    std::u16string address;
    std::array<std::u16string, 5> values;  // user, password, user id, password id, login id
};
// nullopt when the text carries no login marker.
std::optional<RWebLogin> splitWebLogin(const std::u16string& text);
// The address, with the login data (if any) replaced by a file written into
// folder; the file's path goes to *written. Without login data: the text as it is.
std::u16string webUrlForPlayer(const std::u16string& text, const std::filesystem::path& folder, uint32_t serial,
                               std::filesystem::path* written);

}  // namespace contents
