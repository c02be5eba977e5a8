/*
 * Saves and loads the rectangle that limits the work area, together with the flag that switches it
 * on. Reading yields nullopt for whatever cannot be used, which callers can treat as no limit;
 * writing creates the folder, encodes the record and replaces the file while keeping a backup.
 * Failures are logged here.
 */
#include "host/viewers/geometry/limit_show_info.h"

#include <cstring>
#include <system_error>

#include "common/base/bytes.h"
#include "platform/log.h"
#include "platform/files.h"

namespace viewers {
namespace {

const platform::Log& wallLog() {
    // Built on first use, so it is ready even when called during another file's static
    // initialisation.
    static const platform::Log instance{"wall"};
    return instance;
}

// Longer files are read as far as the record goes; anything this large is not
// one and is refused rather than read.
constexpr size_t kMaxFileBytes = 4096;

}  // namespace

std::array<uint8_t, kLimitShowInfoSize> encodeLimitShowInfo(const RLimitShowInfo& info) {
    std::vector<uint8_t> bytes;
    common::ByteWriter w{bytes};
    w.u8(info.LimitShow_b8 ? 1 : 0);
    // Padding puts the rectangle at offset 4: 1 flag byte, 3 zeros and four i32 values make the 20
    // bytes that the memcpy below relies on.
    w.zeros(3);
    w.i32(info.LimitRect_r.Left);
    w.i32(info.LimitRect_r.Top);
    w.i32(info.LimitRect_r.Right);
    w.i32(info.LimitRect_r.Bottom);
    std::array<uint8_t, kLimitShowInfoSize> out{};
    std::memcpy(out.data(), bytes.data(), out.size());
    return out;
}

std::optional<RLimitShowInfo> decodeLimitShowInfo(std::span<const uint8_t> bytes) {
    if (bytes.size() < kLimitShowInfoSize) return std::nullopt;
    // Cut to the record's size, so extra bytes at the end of a longer file are ignored.
    common::ByteReader r{bytes.first(kLimitShowInfoSize)};
    RLimitShowInfo info;
    info.LimitShow_b8 = r.u8() != 0;
    r.skip(3);
    info.LimitRect_r.Left = r.i32();
    info.LimitRect_r.Top = r.i32();
    info.LimitRect_r.Right = r.i32();
    info.LimitRect_r.Bottom = r.i32();
    return info;
}

std::filesystem::path limitShowInfoPath(const std::filesystem::path& exeDir) {
    return exeDir / "System" / "LSI" / "Lsi.ifm";
}

std::optional<RLimitShowInfo> readLimitShowInfo(const std::filesystem::path& file) {
    const auto read = platform::readFile(file, kMaxFileBytes);
    switch (read.status) {
    // No file means that no limit was ever saved, which is not worth a warning.
    case platform::FileRead::Status::Missing: return std::nullopt;
    case platform::FileRead::Status::Failed:
        wallLog().warn("%s: %s; the work area is not limited", file.c_str(),
                       std::strerror(read.error));
        return std::nullopt;
    case platform::FileRead::Status::Read: break;
    }
    auto info = decodeLimitShowInfo(read.bytes);
    if (!info)
        wallLog().warn("%s: %zu bytes, %zu expected; the work area is not limited", file.c_str(),
                       read.bytes.size(), kLimitShowInfoSize);
    return info;
}

bool writeLimitShowInfo(const std::filesystem::path& file, const RLimitShowInfo& info) {
    std::error_code error;
    // A folder that already exists is no error, so the test uses the error code and not the return
    // value.
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) {
        wallLog().warn("%s: %s; work area not saved", file.parent_path().c_str(),
                       error.message().c_str());
        return false;
    }
    const auto bytes = encodeLimitShowInfo(info);
    // A non-zero result is the error number, zero means success.
    if (const int e = platform::replaceFileKeepingBackup(file, bytes)) {
        wallLog().warn("%s: %s; work area not saved", file.c_str(), std::strerror(e));
        return false;
    }
    return true;
}

}  // namespace viewers
