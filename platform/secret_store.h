#pragma once
// Secrets that a program must give back in clear later (a camera's password
// for the program that plays it), kept at rest sealed with a key only this
// user can read. The key is 256 random bits in an owner-only file; every
// program of the same user opens the same file, so what one seals another
// opens. The sealed text is printable: a marker, then the base64 of the
// nonce, the cipher text and the tag (AES-256-GCM).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// What stands in front of every sealed text.
inline constexpr std::string_view kSealedMarker = "wsec1:";

class SecretStore {
public:
    // The user's own key file: $XDG_CONFIG_HOME (or ~/.config) /wallhost/secret.key.
    static std::filesystem::path defaultKeyFile();

    // Reads the key, or makes it (owner-only, folders too) when the file is
    // missing. A key file that others may read, that is not ours or not 32
    // bytes is refused (logged): the store then seals and opens nothing.
    explicit SecretStore(std::filesystem::path keyFile = defaultKeyFile());
    bool ready() const { return key_.size() == kKeyBytes; }

    // nullopt without a key or when the cipher failed.
    std::optional<std::string> seal(std::span<const uint8_t> plain) const;
    // nullopt for a text without the marker, bad base64, a wrong key or a
    // changed byte (the tag does not match).
    std::optional<std::vector<uint8_t>> open(std::string_view sealed) const;
    static bool isSealed(std::string_view text) { return text.starts_with(kSealedMarker); }

    static constexpr size_t kKeyBytes = 32;
    static constexpr size_t kNonceBytes = 12;
    static constexpr size_t kTagBytes = 16;

private:
    std::vector<uint8_t> key_;
};

}  // namespace platform
