#pragma once
// A depot picture's thumbnail and information line ("W x H"), read from its
// cache in Ext/ when both files are there, else made by decoding the picture
// already scaled (no large JPEG is decoded whole) and then cached.
#include <QImage>
#include <QString>

#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace panel {

struct RThumbnail {
    QImage picture;
    QString info;
};

constexpr int kThumbnailWidth = 200;
constexpr int kThumbnailHeight = 150;
constexpr size_t kInfoMaxBytes = 512;

// An information file: UTF-16LE, at most 512 bytes, up to the first NUL or 256 characters.
QString readThumbnailInfo(std::span<const uint8_t> bytes);
// nullopt for a picture that does not decode: its tile stays bare.
std::optional<RThumbnail> pictureThumbnail(const std::filesystem::path& picture);

}  // namespace panel
