#pragma once
// Reading a picture file for the player. Camera pictures are decoded once and
// kept beside them as a bitmap, "<folder>/Ext/<name>.s.bmp", so that showing
// them again costs a plain read instead of a decode.
#include <QImage>
#include <QSize>

#include <filesystem>
#include <optional>

namespace pictureplayer {

// Whether the file goes through the bitmap cache (jpg, jpeg, png in any case).
bool usesBitmapCache(const std::filesystem::path& file);
std::filesystem::path bitmapCachePath(const std::filesystem::path& file);

enum class ELoadFailure { Missing, Unreadable, CacheNotWritten };
struct PictureLoad {
    std::optional<QImage> picture;
    ELoadFailure failure = ELoadFailure::Unreadable;  // when there is no picture
};

// Runs on a loading thread. The cache is made when absent (its folder too) and
// then read back as the source, so what is shown is what later starts show.
PictureLoad loadPicture(const std::filesystem::path& file);

// The source stretched over size, line-dropping as the host's viewers always
// showed pictures (fast on a 24-megapixel source).
QImage stretchPicture(const QImage& source, QSize size);

}  // namespace pictureplayer
