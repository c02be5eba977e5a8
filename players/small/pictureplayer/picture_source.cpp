/*
 * Loads pictures, thinned by a whole step when a viewer size is given, and keeps full-size bitmap
 * copies of some formats in a cache. loadPicture() picks the file or its cached bitmap, and
 * decodeFile() tries the row-skipping bitmap reader before the general Qt one; both take their
 * target size from loadSize(). When loadPicture() sets cacheToMake, makeBitmapCache() is to be
 * called afterwards and decodes the file again at full size.
 */
#include "players/small/pictureplayer/picture_source.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <cctype>
#include <string>
#include <system_error>
#include <vector>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/plain_file.h"

namespace pictureplayer {
namespace {

const platform::Log gLog("pictureplayer");

// A 24-megapixel source as 32-bit pixels, with room to spare; larger files are refused.
constexpr size_t kMaxPictureBytes = size_t{512} << 20;

constexpr std::array<std::string_view, 3> kCachedExtensions = {".jpg", ".jpeg", ".png"};

std::string lowerExtension(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
    // above 127 can be as plain char.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

// 1, 2, 4 or 8: how many pixels of the picture make one of what is read.
int loadStep(QSize full, std::optional<QSize> fitTo) {
    // An unknown size counts as empty too, so it gives step 1.
    if (!fitTo || fitTo->isEmpty() || full.isEmpty()) return 1;
    int step = 1;
    // The step doubles while the result still covers the viewer both ways. For 4000x3000 and a
    // 900x700 viewer, 2000x1500 and 1000x750 do but 500x375 does not, so the step is 4.
    while (step < 8 && full.width() / (step * 2) >= fitTo->width() && full.height() / (step * 2) >= fitTo->height())
        step *= 2;
    return step;
}

// Decoded at loadSize: a JPEG reader takes the size from the file's header
// and decodes straight to it; other formats decode whole and are then thinned.
std::optional<QImage> decode(const QByteArray& bytes, std::optional<QSize> fitTo, QSize& fullSize) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // Invalid when the format cannot tell its size before decoding; wanted then equals it and the
    // picture is read whole.
    fullSize = reader.size();
    const QSize wanted = loadSize(fullSize, fitTo);
    const bool scaledInReader = wanted != fullSize && reader.supportsOption(QImageIOHandler::ScaledSize);
    if (scaledInReader) reader.setScaledSize(wanted);
    QImage picture;
    if (!reader.read(&picture) || picture.isNull()) return std::nullopt;
    if (!scaledInReader) {
        // The decoded picture's own size replaces the one announced, which may have been missing,
        // and the thinning is worked out from it.
        fullSize = picture.size();
        const QSize size = loadSize(fullSize, fitTo);
        if (size != fullSize) picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    return picture;
}

// Put together byte by byte, so neither alignment nor the machine's byte order matters. The top
// byte is widened first to keep the shift out of the sign bit.
uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// An uncompressed 24- or 32-bit bitmap, what the cache holds for colour
// pictures, read at loadSize by taking every step-th pixel of every step-th
// row: only those rows are read from the file. nullopt for anything else,
// which the general reader then takes.
std::optional<QImage> readBitmapThinned(const std::filesystem::path& file, std::optional<QSize> fitTo,
                                        QSize& fullSize) {
    platform::PlainFileRefusal why{};
    auto reader = platform::PlainFileReader::open(file, why);
    // The 14-byte file header and the 40-byte info header that follows it.
    std::array<uint8_t, 54> h{};
    if (!reader || reader->size() > kMaxPictureBytes || !reader->readAt(0, h)) return std::nullopt;
    if (h[0] != 'B' || h[1] != 'M') return std::nullopt;
    const uint32_t offset = le32(&h[10]);
    const uint32_t header = le32(&h[14]);
    const int32_t width = int32_t(le32(&h[18]));
    const int32_t signedHeight = int32_t(le32(&h[22]));
    const uint16_t bits = le16(&h[28]);
    const uint32_t compression = le32(&h[30]);
    if (header < 40 || le16(&h[26]) != 1 || (bits != 24 && bits != 32) || compression != 0) return std::nullopt;
    // INT32_MIN has no positive counterpart, so the negation below would overflow.
    if (width <= 0 || signedHeight == 0 || signedHeight == INT32_MIN) return std::nullopt;
    const int32_t height = signedHeight < 0 ? -signedHeight : signedHeight;
    // Rows are padded to whole 4-byte units: 5 pixels of 24 bits are 15 bytes and take 16.
    const uint64_t rowBytes = (uint64_t(width) * bits + 31) / 32 * 4;
    // The offset is tested first so that the subtraction cannot wrap. The product fits 64 bits
    // even for the largest width and height.
    if (offset > reader->size() || rowBytes * uint64_t(height) > reader->size() - offset) return std::nullopt;
    const QSize full(width, height);
    const QSize size = loadSize(full, fitTo);
    // Must be the step behind size, or the loops could read past the row or the file. A width of
    // 10 at step 4 gives 3 columns: 0, 4 and 8.
    const int step = loadStep(full, fitTo);
    QImage picture(size, QImage::Format_RGB32);
    if (picture.isNull()) return std::nullopt;
    std::vector<uint8_t> row(rowBytes);
    const size_t pixelBytes = bits / 8;
    for (int y = 0; y < size.height(); ++y) {
        // A positive height means the bottom row is stored first: with 10 rows and step 4, picture
        // rows 0, 1 and 2 come from stored rows 9, 5 and 1.
        const int64_t sourceRow = signedHeight > 0 ? height - 1 - int64_t(y) * step : int64_t(y) * step;
        if (!reader->readAt(offset + uint64_t(sourceRow) * rowBytes, row)) return std::nullopt;
        auto* out = reinterpret_cast<uint32_t*>(picture.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const uint8_t* p = row.data() + size_t(x) * step * pixelBytes;
            // Stored as blue, green, red. The fourth byte of a 32-bit pixel is ignored and the
            // result is opaque.
            out[x] = 0xff000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        }
    }
    // Set only on success, so a refused file leaves the caller's value alone.
    fullSize = full;
    return picture;
}

std::optional<platform::FileRead> readWhole(const std::filesystem::path& file, ELoadFailure& failure) {
    auto read = platform::readFile(file, kMaxPictureBytes);
    // Kept apart from other errors and not logged.
    if (read.status == platform::FileRead::Status::Missing) {
        failure = ELoadFailure::Missing;
        return std::nullopt;
    }
    if (read.status != platform::FileRead::Status::Read) {
        gLog.warn("%s: %s", file.c_str(), platform::errorText(read.error).c_str());
        failure = ELoadFailure::Unreadable;
        return std::nullopt;
    }
    return read;
}

QByteArray asBytes(const platform::FileRead& read) {
    // No copy: the array only looks at the read's bytes while they live.
    return QByteArray::fromRawData(reinterpret_cast<const char*>(read.bytes.data()),
                                   static_cast<qsizetype>(read.bytes.size()));
}

std::optional<QImage> decodeFile(const std::filesystem::path& file, std::optional<QSize> fitTo, PictureLoad& load) {
    if (auto thinned = readBitmapThinned(file, fitTo, load.fullSize)) return thinned;
    const auto read = readWhole(file, load.failure);
    if (!read) return std::nullopt;
    // read must stay alive until decode() returns, as the byte array only points into it.
    std::optional<QImage> picture = decode(asBytes(*read), fitTo, load.fullSize);
    if (!picture) {
        gLog.warn("%s: not a picture Qt can read", file.c_str());
        load.failure = ELoadFailure::Unreadable;
    }
    return picture;
}

}  // namespace

bool usesBitmapCache(const std::filesystem::path& file) {
    const std::string ext = lowerExtension(file);
    return std::find(kCachedExtensions.begin(), kCachedExtensions.end(), ext) != kCachedExtensions.end();
}

std::filesystem::path bitmapCachePath(const std::filesystem::path& file) {
    // The whole name is kept, so a.jpg and a.png in one folder get separate caches:
    // Ext/a.jpg.s.bmp and Ext/a.png.s.bmp.
    return file.parent_path() / "Ext" / (file.filename().string() + ".s.bmp");
}

QSize loadSize(QSize full, std::optional<QSize> fitTo) {
    const int step = loadStep(full, fitTo);
    // As a JPEG decoder rounds a reduced size: up.
    return {(full.width() + step - 1) / step, (full.height() + step - 1) / step};
}

PictureLoad loadPicture(const std::filesystem::path& file, std::optional<QSize> fitTo) {
    PictureLoad result;
    std::error_code ec;
    // The picture itself must exist, even when a cached bitmap of it does.
    if (!std::filesystem::is_regular_file(file, ec)) {
        result.failure = ELoadFailure::Missing;
        return result;
    }
    std::filesystem::path source = file;
    if (usesBitmapCache(file)) {
        const auto cache = bitmapCachePath(file);
        if (std::filesystem::exists(cache, ec)) {
            source = cache;
        } else if (const int error = platform::makeFolders(cache.parent_path()); error != 0) {
            gLog.warn("%s: cache not written: %s", cache.c_str(), platform::errorText(error).c_str());
            // A cache folder that cannot be made fails the load before anything is decoded.
            result.failure = ELoadFailure::CacheNotWritten;
            return result;
        } else {
            result.cacheToMake = true;
        }
    }
    result.picture = decodeFile(source, fitTo, result);
    // A file that did not decode now would only fail again in makeBitmapCache().
    if (!result.picture) result.cacheToMake = false;
    return result;
}

bool makeBitmapCache(const std::filesystem::path& file) {
    const auto cache = bitmapCachePath(file);
    PictureLoad whole;
    // No viewer size is given: the cache holds the full picture and can be thinned later for any
    // viewer.
    const auto picture = decodeFile(file, std::nullopt, whole);
    if (!picture) return false;
    QByteArray bitmap;
    QBuffer out(&bitmap);
    out.open(QIODevice::WriteOnly);
    // Encoded in memory first, so a failure here leaves the cache file untouched. save() only
    // tells success or not, hence the general EIO.
    int error = picture->save(&out, "BMP") ? 0 : EIO;
    if (error == 0) error = platform::makeFolders(cache.parent_path());
    if (error == 0)
        error = platform::replaceFile(cache, std::span(reinterpret_cast<const uint8_t*>(bitmap.constData()),
                                                       static_cast<size_t>(bitmap.size())));
    if (error != 0) {
        gLog.warn("%s: cache not written: %s", cache.c_str(), platform::errorText(error).c_str());
        return false;
    }
    return true;
}

QImage stretchPicture(const QImage& source, QSize size) {
    if (source.isNull() || size.isEmpty()) return {};
    // Fills size exactly, without keeping the proportions.
    return source.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

}  // namespace pictureplayer
