#pragma once
// Reading a picture file for the player. Camera pictures are decoded once and
// kept beside them as a bitmap, "<folder>/Ext/<name>.s.bmp", so that showing
// them again costs a plain read instead of a decode. A picture far larger
// than the viewer is read at a half, a quarter or an eighth of its size (a
// JPEG decodes so directly, a bitmap skips the pixels between): a camera's
// 24 megapixels are never all needed for one screen.
#include <QImage>
#include <QSize>

#include <filesystem>
#include <optional>

namespace pictureplayer {

// Whether the file goes through the bitmap cache (jpg, jpeg, png in any case).
bool usesBitmapCache(const std::filesystem::path& file);
std::filesystem::path bitmapCachePath(const std::filesystem::path& file);

// The size a picture of full pixels is read at for a viewer of fitTo: the
// smallest of full halved up to three times that still covers fitTo; full
// itself without fitTo.
QSize loadSize(QSize full, std::optional<QSize> fitTo);

enum class ELoadFailure { Missing, Unreadable, CacheNotWritten };
struct PictureLoad {
    std::optional<QImage> picture;  // at loadSize(fullSize, fitTo)
    QSize fullSize;                 // the picture's own size
    bool cacheToMake = false;       // then makeBitmapCache comes next
    ELoadFailure failure = ELoadFailure::Unreadable;  // when there is no picture
};

// Runs on a loading thread; fitTo is the viewer's size where it is known. A
// picture with a cache is read from the cache. Without one, the cache's
// folder is made and the picture decoded for the first showing; the cache
// itself is made after that (cacheToMake), so it never delays the picture.
PictureLoad loadPicture(const std::filesystem::path& file, std::optional<QSize> fitTo = std::nullopt);
// Decodes the whole picture and stores it as its bitmap cache, whole or not at all.
bool makeBitmapCache(const std::filesystem::path& file);

// The source stretched over size, line-dropping as the host's viewers always
// showed pictures (fast on a 24-megapixel source).
QImage stretchPicture(const QImage& source, QSize size);

}  // namespace pictureplayer
