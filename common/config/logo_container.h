#pragma once
// The container of the wall and panel logos (Config/Vwlg.vw, Config/Vwlg.ui):
// a 16-byte head {magic 0x4B575853, version 1, file size = picture + 24, 0},
// the PNG picture (1 byte to 1 MiB) and a u64 key. The head and the picture are
// XORed with the key in 8-byte units from the start of the file, as far as whole
// units reach; the rest stays plain. It hides the picture from casual copying,
// nothing more.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace common {

constexpr size_t kMaxLogoPictureBytes = 1024 * 1024;

// nullopt for a picture of 0 bytes or more than 1 MiB.
std::optional<std::vector<uint8_t>> encodeLogo(std::span<const uint8_t> picture, uint64_t key);
// The picture, or nullopt unless the file is 25 bytes to 1 MiB and, once
// transformed back, has the magic or a head size that equals its own size.
std::optional<std::vector<uint8_t>> decodeLogo(std::span<const uint8_t> file);

// A PNG picture kept as its bytes (the drawing side decodes it) with the size
// from its header, which tells the minimised sign its shape.
struct LogoPicture {
    std::vector<uint8_t> png;
    uint32_t width = 0;
    uint32_t height = 0;
};
// nullopt unless the bytes start with the PNG signature and an image header of
// non-zero width and height.
std::optional<LogoPicture> pictureFromPng(std::vector<uint8_t> png);

// The panel logo used when Config/Vwlg.ui holds none.
LogoPicture builtInLogo();

}  // namespace common
