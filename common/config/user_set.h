#pragma once
// The one operator account of a wall, which consoles must give to log in to the
// control server. It lives in System/User/Users.ifm; the host's operator panel
// writes it and the control server reads the host's copy, so both check it by
// the same rule through this class.
//
// Users.ifm has no record-file head. Two forms:
// - earlier, 96 bytes: the name (24 UTF-16LE units, NUL-terminated) and the
//   password in clear the same way; still read, and rewritten at once in the
//   current form;
// - current, 100 bytes: the name, a 16-byte random salt, the SHA-256 digest of
//   the salt followed by the password's UTF-16LE units (no NUL), then the u32
//   format number 1.
// Any other size, or another format number, leaves the built-in account. The
// file is 0600 and a User/ folder made here is 0700: it holds a password digest.
#include <array>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// Applies while no user file exists; SysCfg.ini may change it ([USER]).
struct BuiltInAccount {
    std::u16string name = u"admin";
    std::u16string password;
};

constexpr size_t kUserNameUnits = 24;  // 23 characters and the NUL
constexpr size_t kUserFileSizeOld = 96;
constexpr size_t kUserFileSize = 100;
constexpr uint32_t kUserFileFormat = 1;

// The account as it is kept and stored: never the password in clear.
struct RUserInfo {
    std::u16string Name_ac16;  // at most 23 characters
    std::array<uint8_t, 16> Salt{};
    std::array<uint8_t, 32> Digest{};

    // A new salt and its digest; nullopt when no random salt could be had.
    static std::optional<RUserInfo> make(std::u16string_view name, std::u16string_view password);
    bool matches(std::u16string_view name, std::u16string_view password) const;
    std::vector<uint8_t> bytes() const;  // the 100-byte current form
};

// The account in a user file of either form, converted to the current one;
// nullopt for any other size or format. Needs a salt for the earlier form.
std::optional<RUserInfo> parseUserFile(std::span<const uint8_t> file);

class TUserSet {
public:
    // systemSetPath: the host's System/ folder (TSystemBasicInfo::SystemSetPath_s16p).
    explicit TUserSet(std::filesystem::path systemSetPath, BuiltInAccount builtIn = {});

    // The built-in account, then the file's when it holds a valid one.
    void Refresh();
    // Stores the account (name and password each cut to 23 characters) and makes
    // it current. False when the file could not be written: the old file and the
    // old account then stay.
    bool Save(std::u16string_view userName, std::u16string_view password);
    // A new name for the current account: salt, digest and so the password stay.
    // False when the file could not be written; the old name then stays.
    bool Rename(std::u16string_view userName);
    // The name compares exactly (letter case counts), the password by its digest.
    bool CheckUser(std::u16string_view userName, std::u16string_view password) const;

    std::u16string UserInfo_rp() const;  // the current name
    const std::filesystem::path& UserInfoFileName_s16p() const { return fileName_; }

private:
    RUserInfo builtInInfo() const;

    std::filesystem::path fileName_;
    BuiltInAccount builtIn_;
    mutable std::mutex mutex_;  // guards current_: Save and Refresh may race CheckUser
    RUserInfo current_;
};

}  // namespace common
