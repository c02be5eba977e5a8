#include "common/config/logo_container.h"

#include <algorithm>
#include <iterator>

#include "common/base/bytes.h"
#include "common/base/message.h"

namespace common {
namespace {

constexpr size_t kHeadSize = 16;
constexpr size_t kKeySize = 8;
constexpr uint32_t kLogoVersion = 1;

// XOR is its own inverse, so one function both hides and restores.
void transform(std::span<uint8_t> bytes, size_t units, uint64_t key) {
    for (size_t u = 0; u < units; ++u)
        for (size_t b = 0; b < 8; ++b) bytes[u * 8 + b] ^= static_cast<uint8_t>(key >> (8 * b));
}

uint32_t bigEndian32(std::span<const uint8_t> b) {
    return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
}

// A frame of the hot-light blue around a bar of it, 96 x 32, transparent inside.
constexpr uint8_t kBuiltInLogoPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x20, 0x08, 0x06, 0x00, 0x00, 0x00, 0xED, 0xC0, 0x7D,
    0x54, 0x00, 0x00, 0x00, 0x63, 0x49, 0x44, 0x41, 0x54, 0x78, 0xDA, 0xED, 0xDA, 0x31, 0x0A, 0x00,
    0x21, 0x0C, 0x45, 0xC1, 0x9C, 0xD6, 0xD3, 0x7A, 0xA7, 0x58, 0x5A, 0x8A, 0x20, 0x09, 0xC8, 0x3C,
    0xF8, 0xC5, 0xB6, 0x4E, 0x15, 0xD8, 0x88, 0x31, 0xD3, 0x1A, 0xE7, 0x11, 0x00, 0x00, 0xD8, 0x1F,
    0x2A, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xAE,
    0x00, 0x5C, 0xAF, 0x87, 0xCB, 0x16, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x80, 0x0F, 0x01, 0xE4, 0x12, 0x06, 0x20, 0x00, 0x00, 0x04, 0x00, 0x80, 0x00, 0x00, 0xD0, 0x43,
    0x00, 0xF3, 0x6F, 0x28, 0x00, 0x2B, 0xDD, 0x02, 0x18, 0xB3, 0x33, 0x02, 0xDA, 0x0F, 0x4C, 0x1E,
    0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82,
};

}  // namespace

std::optional<std::vector<uint8_t>> encodeLogo(std::span<const uint8_t> picture, uint64_t key) {
    if (picture.empty() || picture.size() > kMaxLogoPictureBytes) return std::nullopt;
    ByteWriter w;
    w.u32(kRecordFileMagic);
    w.u32(kLogoVersion);
    w.u32(static_cast<uint32_t>(picture.size() + kHeadSize + kKeySize));
    w.u32(0);
    w.bytes(picture);
    transform(w.data(), (picture.size() + kHeadSize) / 8, key);
    w.u64(key);
    return w.take();
}

std::optional<std::vector<uint8_t>> decodeLogo(std::span<const uint8_t> file) {
    if (file.size() <= kHeadSize + kKeySize ||
        file.size() > kMaxLogoPictureBytes + kHeadSize + kKeySize)
        return std::nullopt;
    std::vector<uint8_t> plain(file.begin(), file.end() - kKeySize);
    ByteReader keyReader{file.last(kKeySize)};
    transform(plain, plain.size() / 8, keyReader.u64());
    ByteReader head{plain};
    const uint32_t magic = head.u32();
    head.u32();
    const uint32_t size = head.u32();
    if (magic != kRecordFileMagic && size != file.size()) return std::nullopt;
    plain.erase(plain.begin(), plain.begin() + kHeadSize);
    return plain;
}

std::optional<LogoPicture> pictureFromPng(std::vector<uint8_t> png) {
    static constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    static constexpr uint8_t kHeader[] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    if (png.size() < 24 || !std::equal(std::begin(kSignature), std::end(kSignature), png.begin()) ||
        !std::equal(std::begin(kHeader), std::end(kHeader), png.begin() + 8))
        return std::nullopt;
    const std::span<const uint8_t> bytes{png};
    LogoPicture picture{{}, bigEndian32(bytes.subspan(16, 4)), bigEndian32(bytes.subspan(20, 4))};
    if (picture.width == 0 || picture.height == 0) return std::nullopt;
    picture.png = std::move(png);
    return picture;
}

LogoPicture builtInLogo() {
    return *pictureFromPng({std::begin(kBuiltInLogoPng), std::end(kBuiltInLogoPng)});
}

}  // namespace common
