#pragma once
// The operator panel's web sites as System/TVI/ti.ifm keeps them: UTF-16LE
// without byte-order mark, every line ended by CR LF, seven lines per site.
// Passwords never lie there in clear: the line holds the Base64 of the secret
// store's sealed text. A line that is no such text is a password written by an
// older panel, taken as it stands and sealed at the next save.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/panel/lists/utf16_lines.h"

namespace platform {
class SecretStore;
}

namespace panel {

struct RWebsiteSite {
    std::u16string Name_s16, Site_s16;
    uint8_t Browser_u8 = 0;  // 0 Edge, otherwise IE
    bool AutoLogon_b8 = false;
    std::u16string UserName_s16, Password_s16;
    bool TimedUpdate_b8 = false;
    uint32_t UpdateTime_u32 = 30;  // seconds
    // A sealed line the store could not open (another key): written back as
    // it was while the password stays unchanged, so it is not lost.
    std::u16string UnopenedPassword_s16;

    bool operator==(const RWebsiteSite&) const = default;
};

constexpr uint32_t kDefaultUpdateTime = 30;
constexpr size_t kWebsiteLines = 7;

struct WebsiteFileContent {
    std::vector<RWebsiteSite> sites;
    size_t plainPasswords = 0;  // legacy lines taken in clear
    size_t unopened = 0;        // sealed lines the store could not open
};

// An incomplete last group is left out. store may be null (nothing opens).
WebsiteFileContent decodeWebsiteFile(std::span<const uint8_t> bytes, const platform::SecretStore* store);
// nullopt when a password could not be sealed: the file is then not written,
// rather than written with the password in clear.
std::optional<std::vector<uint8_t>> encodeWebsiteFile(std::span<const RWebsiteSite> sites,
                                                      const platform::SecretStore& store);

// The password line of a site, and the password a line stands for.
std::optional<std::u16string> protectPassword(std::u16string_view password, const platform::SecretStore& store);
enum class PasswordLine { Empty, Sealed, Plain, Unopened };
PasswordLine readPasswordLine(std::u16string_view line, const platform::SecretStore* store, std::u16string& password);

}  // namespace panel
