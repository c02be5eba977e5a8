#include "console/touch/local_info.h"

#include <cerrno>
#include <vector>

#include "common/base/bytes.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/secret_store.h"
#include "platform/text.h"

namespace console::touch {
namespace {

constexpr size_t kAddrAt = 2;
constexpr size_t kUserAt = kAddrAt + kLocalAddrBytes;
constexpr size_t kPasswordAt = kUserAt + 2 * kLocalNameCharacters;
constexpr size_t kMaxSealedBytes = 4096;

std::u16string readName(const uint8_t* p) {
    std::u16string s;
    for (size_t i = 0; i < kLocalNameCharacters; ++i) {
        const auto c = static_cast<char16_t>(p[2 * i] | p[2 * i + 1] << 8);
        if (c == 0) break;
        s += c;
    }
    return s;
}

void writeName(uint8_t* p, std::u16string_view s) {
    for (size_t i = 0; i < s.size() && i < kLocalNameCharacters; ++i) {
        p[2 * i] = static_cast<uint8_t>(s[i] & 0xFF);
        p[2 * i + 1] = static_cast<uint8_t>(s[i] >> 8);
    }
}

}  // namespace

RLocalInfo cutLocalInfo(RLocalInfo info) {
    if (info.Addr_ac8.size() > kLocalAddrBytes) info.Addr_ac8.resize(kLocalAddrBytes);
    if (const auto nul = info.Addr_ac8.find('\0'); nul != std::string::npos) info.Addr_ac8.resize(nul);
    for (auto* s : {&info.UserName_ac16, &info.Password_ac16}) {
        if (s->size() > kLocalNameCharacters) s->resize(kLocalNameCharacters);
        if (const auto nul = s->find(u'\0'); nul != std::u16string::npos) s->resize(nul);
    }
    return info;
}

LocalInfoRead loadLocalInfo(const std::filesystem::path& file, const platform::SecretStore& secrets) {
    static platform::Log log("touch.store");
    LocalInfoRead out;
    const auto read = platform::readFile(file, kLocalInfoSize + 2 + kMaxSealedBytes);
    if (read.status != platform::FileRead::Status::Read) return out;
    const auto& b = read.bytes;
    if (b.size() < kLocalInfoSize) {
        log.warn("%s is cut short; the defaults stand", file.string().c_str());
        return out;
    }
    RLocalInfo info;
    const char* addr = reinterpret_cast<const char*>(b.data() + kAddrAt);
    size_t addrLength = 0;
    while (addrLength < kLocalAddrBytes && addr[addrLength] != 0) ++addrLength;
    info.Addr_ac8.assign(addr, addrLength);
    info.UserName_ac16 = readName(b.data() + kUserAt);
    info.Port_u16 = kDefaultPort;
    if (b.size() == kLocalInfoSize) {
        info.Password_ac16 = readName(b.data() + kPasswordAt);
        out.info = info;
        out.needsRewrite = true;
        return out;
    }
    common::ByteReader r(std::span<const uint8_t>(b).subspan(kLocalInfoSize));
    const uint16_t length = r.u16();
    const auto sealed = r.bytes(length);
    std::optional<std::vector<uint8_t>> plain;
    if (!r.failed()) plain = secrets.open(std::string_view(reinterpret_cast<const char*>(sealed.data()), sealed.size()));
    if (!plain) {
        // The address and user still help; the password is typed again.
        log.warn("the stored password of %s does not open", file.string().c_str());
        out.info = info;
        out.needsRewrite = true;
        return out;
    }
    info.Password_ac16 = platform::toUtf16(std::string_view(reinterpret_cast<const char*>(plain->data()), plain->size()));
    out.info = cutLocalInfo(std::move(info));
    return out;
}

int saveLocalInfo(const std::filesystem::path& file, const RLocalInfo& given, const platform::SecretStore& secrets) {
    const auto info = cutLocalInfo(given);
    const std::string password = platform::toUtf8(info.Password_ac16);
    const auto sealed = secrets.seal(std::span(reinterpret_cast<const uint8_t*>(password.data()), password.size()));
    if (!sealed || sealed->size() > kMaxSealedBytes) return EINVAL;  // never the password in clear
    std::vector<uint8_t> bytes(kLocalInfoSize, 0);
    bytes[0] = static_cast<uint8_t>(info.Port_u16 & 0xFF);
    bytes[1] = static_cast<uint8_t>(info.Port_u16 >> 8);
    for (size_t i = 0; i < info.Addr_ac8.size(); ++i) bytes[kAddrAt + i] = static_cast<uint8_t>(info.Addr_ac8[i]);
    writeName(bytes.data() + kUserAt, info.UserName_ac16);
    bytes.push_back(static_cast<uint8_t>(sealed->size() & 0xFF));
    bytes.push_back(static_cast<uint8_t>(sealed->size() >> 8));
    bytes.insert(bytes.end(), sealed->begin(), sealed->end());
    return platform::replaceFile(file, bytes, platform::FileAccess::OwnerOnly);
}

}  // namespace console::touch
