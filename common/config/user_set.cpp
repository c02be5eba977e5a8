#include "common/config/user_set.h"

#include <algorithm>

#include "common/base/bytes.h"
#include "common/base/record_store.h"
#include "platform/digest.h"
#include "platform/random.h"

namespace common {
namespace {

constexpr size_t kMaxCharacters = kUserNameUnits - 1;

const platform::Log& userLog() {
    static const platform::Log log{"users"};
    return log;
}

// What a NUL-terminated 24-unit field can hold.
std::u16string_view fieldText(std::u16string_view text) {
    text = text.substr(0, text.find(u'\0'));
    return text.substr(0, kMaxCharacters);
}

std::array<uint8_t, 32> digestOf(std::span<const uint8_t, 16> salt, std::u16string_view password) {
    std::vector<uint8_t> data(salt.begin(), salt.end());
    ByteWriter w{data};
    for (const char16_t c : password) w.u16(c);
    return platform::sha256(data);
}

// Takes as long for a near miss as for a wild guess.
bool sameDigest(std::span<const uint8_t, 32> a, std::span<const uint8_t, 32> b) {
    uint8_t difference = 0;
    for (size_t i = 0; i < a.size(); ++i) difference |= a[i] ^ b[i];
    return difference == 0;
}

std::optional<RUserInfo> parseCurrentForm(ByteReader& r) {
    RUserInfo info;
    info.Name_ac16 = std::u16string(fieldText(r.fixedUtf16(kUserNameUnits)));
    const auto salt = r.bytes(info.Salt.size());
    const auto digest = r.bytes(info.Digest.size());
    const uint32_t format = r.u32();
    if (r.failed() || format != kUserFileFormat) return std::nullopt;
    std::copy(salt.begin(), salt.end(), info.Salt.begin());
    std::copy(digest.begin(), digest.end(), info.Digest.begin());
    return info;
}

}  // namespace

std::optional<RUserInfo> RUserInfo::make(std::u16string_view name, std::u16string_view password) {
    RUserInfo info;
    info.Name_ac16 = std::u16string(fieldText(name));
    if (!platform::randomBytes(info.Salt)) return std::nullopt;
    info.Digest = digestOf(info.Salt, password);
    return info;
}

bool RUserInfo::matches(std::u16string_view name, std::u16string_view password) const {
    return name == Name_ac16 && sameDigest(digestOf(Salt, password), Digest);
}

std::vector<uint8_t> RUserInfo::bytes() const {
    ByteWriter w;
    w.fixedUtf16(Name_ac16, kUserNameUnits);
    w.bytes(Salt);
    w.bytes(Digest);
    w.u32(kUserFileFormat);
    return w.take();
}

std::optional<RUserInfo> parseUserFile(std::span<const uint8_t> file) {
    ByteReader r{file};
    if (file.size() == kUserFileSize) return parseCurrentForm(r);
    if (file.size() != kUserFileSizeOld) return std::nullopt;
    const std::u16string name = r.fixedUtf16(kUserNameUnits);
    const std::u16string password = r.fixedUtf16(kUserNameUnits);
    if (r.failed()) return std::nullopt;
    return RUserInfo::make(name, password);
}

TUserSet::TUserSet(std::filesystem::path systemSetPath, BuiltInAccount builtIn)
    : fileName_(std::move(systemSetPath) / "User" / "Users.ifm"), builtIn_(std::move(builtIn)) {
    Refresh();
}

// Without a random salt the built-in account still checks correctly; its salt
// is never stored.
RUserInfo TUserSet::builtInInfo() const {
    if (auto info = RUserInfo::make(builtIn_.name, builtIn_.password)) return *info;
    RUserInfo info;
    info.Name_ac16 = std::u16string(fieldText(builtIn_.name));
    info.Digest = digestOf(info.Salt, builtIn_.password);
    return info;
}

void TUserSet::Refresh() {
    RUserInfo account = builtInInfo();
    // One byte more than the largest form, so an oversized file shows as such.
    const auto file = readRecordFile(fileName_, kUserFileSize + 1, userLog());
    if (file) {
        if (auto stored = parseUserFile(*file)) {
            account = *stored;
            if (file->size() == kUserFileSizeOld)
                writeRecordFile(fileName_, account.bytes(), userLog(), platform::FileAccess::OwnerOnly);
        } else {
            userLog().warn("%s: %zu bytes, not a user file of either form; built-in account",
                           fileName_.c_str(), file->size());
        }
    }
    std::lock_guard lock{mutex_};
    current_ = std::move(account);
}

bool TUserSet::Save(std::u16string_view userName, std::u16string_view password) {
    auto info = RUserInfo::make(userName, fieldText(password));
    if (!info) {
        userLog().warn("no random salt for the new password; account not saved");
        return false;
    }
    if (!writeRecordFile(fileName_, info->bytes(), userLog(), platform::FileAccess::OwnerOnly))
        return false;
    std::lock_guard lock{mutex_};
    current_ = std::move(*info);
    return true;
}

bool TUserSet::Rename(std::u16string_view userName) {
    std::lock_guard lock{mutex_};
    RUserInfo info = current_;
    info.Name_ac16 = std::u16string(fieldText(userName));
    if (!writeRecordFile(fileName_, info.bytes(), userLog(), platform::FileAccess::OwnerOnly))
        return false;
    current_ = std::move(info);
    return true;
}

bool TUserSet::CheckUser(std::u16string_view userName, std::u16string_view password) const {
    std::lock_guard lock{mutex_};
    return current_.matches(userName, password);
}

std::u16string TUserSet::UserInfo_rp() const {
    std::lock_guard lock{mutex_};
    return current_.Name_ac16;
}

}  // namespace common
