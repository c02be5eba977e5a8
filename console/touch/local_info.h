#pragma once
// The last successful login, kept beside the executable for the owner only:
// the fixed 450-byte record with its password field zero, then the password
// sealed for this user as a u16-counted text. A bare 450-byte file is the
// old layout with the password in clear.
#include <cstdint>
#include <filesystem>
#include <string>

namespace platform {
class SecretStore;
}

namespace console::touch {

constexpr uint16_t kDefaultPort = 32123;
constexpr size_t kLocalInfoSize = 450;
constexpr size_t kLocalAddrBytes = 256;
constexpr size_t kLocalNameCharacters = 48;

struct RLocalInfo {
    uint16_t Port_u16 = kDefaultPort;
    std::string Addr_ac8;
    std::u16string UserName_ac16 = u"admin";
    std::u16string Password_ac16;
    bool operator==(const RLocalInfo&) const = default;
};

struct LocalInfoRead {
    RLocalInfo info;
    // The file held the password in clear (or could not be opened sealed):
    // the next login rewrites it.
    bool needsRewrite = false;
};

// Address cut to 256 bytes, names to 48 characters, as the record holds them.
RLocalInfo cutLocalInfo(RLocalInfo info);
// Defaults for a missing or unreadable file; the port is always the default.
LocalInfoRead loadLocalInfo(const std::filesystem::path& file, const platform::SecretStore& secrets);
// 0 or the errno.
int saveLocalInfo(const std::filesystem::path& file, const RLocalInfo& info, const platform::SecretStore& secrets);

}  // namespace console::touch
