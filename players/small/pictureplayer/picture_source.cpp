#include "players/small/pictureplayer/picture_source.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <system_error>

#include "platform/files.h"
#include "platform/log.h"

namespace pictureplayer {
namespace {

const platform::Log gLog("pictureplayer");

// A 24-megapixel source as 32-bit pixels, with room to spare; larger files are refused.
constexpr size_t kMaxPictureBytes = size_t{512} << 20;

constexpr std::array<std::string_view, 3> kCachedExtensions = {".jpg", ".jpeg", ".png"};

std::string lowerExtension(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

std::optional<QImage> decode(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    QImage picture;
    if (!reader.read(&picture) || picture.isNull()) return std::nullopt;
    return picture;
}

std::optional<QByteArray> readWhole(const std::filesystem::path& file, ELoadFailure& failure) {
    const auto read = platform::readFile(file, kMaxPictureBytes);
    if (read.status == platform::FileRead::Status::Missing) {
        failure = ELoadFailure::Missing;
        return std::nullopt;
    }
    if (read.status != platform::FileRead::Status::Read) {
        gLog.warn("%s: %s", file.c_str(), platform::errorText(read.error).c_str());
        failure = ELoadFailure::Unreadable;
        return std::nullopt;
    }
    return QByteArray(reinterpret_cast<const char*>(read.bytes.data()), static_cast<qsizetype>(read.bytes.size()));
}

// Decodes the picture and stores it as the bitmap cache, whole or not at all.
bool makeBitmapCache(const std::filesystem::path& file, const std::filesystem::path& cache,
                     ELoadFailure& failure) {
    const auto bytes = readWhole(file, failure);
    if (!bytes) return false;
    const auto picture = decode(*bytes);
    if (!picture) {
        gLog.warn("%s: not a picture Qt can read", file.c_str());
        failure = ELoadFailure::Unreadable;
        return false;
    }
    QByteArray bitmap;
    QBuffer out(&bitmap);
    out.open(QIODevice::WriteOnly);
    int error = picture->save(&out, "BMP") ? 0 : EIO;
    if (error == 0) error = platform::makeFolders(cache.parent_path());
    if (error == 0)
        error = platform::replaceFile(cache, std::span(reinterpret_cast<const uint8_t*>(bitmap.constData()),
                                                       static_cast<size_t>(bitmap.size())));
    if (error != 0) {
        gLog.warn("%s: cache not written: %s", cache.c_str(), platform::errorText(error).c_str());
        failure = ELoadFailure::CacheNotWritten;
        return false;
    }
    return true;
}

}  // namespace

bool usesBitmapCache(const std::filesystem::path& file) {
    const std::string ext = lowerExtension(file);
    return std::find(kCachedExtensions.begin(), kCachedExtensions.end(), ext) != kCachedExtensions.end();
}

std::filesystem::path bitmapCachePath(const std::filesystem::path& file) {
    return file.parent_path() / "Ext" / (file.filename().string() + ".s.bmp");
}

PictureLoad loadPicture(const std::filesystem::path& file) {
    PictureLoad result;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        result.failure = ELoadFailure::Missing;
        return result;
    }
    std::filesystem::path source = file;
    if (usesBitmapCache(file)) {
        source = bitmapCachePath(file);
        if (!std::filesystem::exists(source, ec) && !makeBitmapCache(file, source, result.failure)) return result;
    }
    const auto bytes = readWhole(source, result.failure);
    if (!bytes) return result;
    result.picture = decode(*bytes);
    if (!result.picture) {
        gLog.warn("%s: not a picture Qt can read", source.c_str());
        result.failure = ELoadFailure::Unreadable;
    }
    return result;
}

QImage stretchPicture(const QImage& source, QSize size) {
    if (source.isNull() || size.isEmpty()) return {};
    return source.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

}  // namespace pictureplayer
