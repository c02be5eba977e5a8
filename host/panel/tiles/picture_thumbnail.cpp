#include "host/panel/tiles/picture_thumbnail.h"

#include <QBuffer>
#include <QImageReader>

#include "host/panel/lists/utf16_lines.h"
#include "platform/files.h"
#include "platform/log.h"

namespace panel {
namespace fs = std::filesystem;

namespace {
const platform::Log gLog("panel");
constexpr size_t kMaxCachedPicture = 4 * 1024 * 1024;
constexpr size_t kMaxPictureFile = 512 * 1024 * 1024;

fs::path cacheOf(const fs::path& picture, std::string_view suffix) {
    return picture.parent_path() / "Ext" / (picture.filename().string() + std::string(suffix));
}

std::optional<RThumbnail> fromCache(const fs::path& picture) {
    const auto bmp = platform::readFile(cacheOf(picture, ".bmp"), kMaxCachedPicture);
    const auto txt = platform::readFile(cacheOf(picture, ".txt"), kInfoMaxBytes);
    if (bmp.status != platform::FileRead::Status::Read || txt.status != platform::FileRead::Status::Read)
        return std::nullopt;
    RThumbnail t;
    if (!t.picture.loadFromData(bmp.bytes.data(), static_cast<int>(bmp.bytes.size()), "BMP")) return std::nullopt;
    t.info = readThumbnailInfo(txt.bytes);
    return t;
}

void cache(const fs::path& picture, const RThumbnail& t) {
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    if (!t.picture.save(&buffer, "BMP")) return;
    const auto info = t.info.toStdU16String();
    const auto folder = picture.parent_path() / "Ext";
    if (platform::makeFolders(folder) != 0) return;
    const std::span<const uint8_t> bmpBytes(reinterpret_cast<const uint8_t*>(bmp.constData()),
                                            static_cast<size_t>(bmp.size()));
    int e = platform::replaceFile(cacheOf(picture, ".bmp"), bmpBytes);
    if (e == 0) e = platform::replaceFile(cacheOf(picture, ".txt"), utf16Bytes(info));
    if (e != 0) gLog.warn("cannot cache the thumbnail of %s: %s", picture.c_str(), platform::errorText(e).c_str());
}
}  // namespace

QString readThumbnailInfo(std::span<const uint8_t> bytes) {
    auto text = fromUtf16Bytes(bytes.first(std::min(bytes.size(), kInfoMaxBytes)));
    if (const auto nul = text.find(u'\0'); nul != std::u16string::npos) text.resize(nul);
    if (text.size() > 256) text.resize(256);
    return QString::fromStdU16String(text);
}

std::optional<RThumbnail> pictureThumbnail(const fs::path& picture) {
    if (auto cached = fromCache(picture)) return cached;
    // Read by its bytes: Qt names files by text, and a name that is no UTF-8
    // would come back as another (or no) file.
    const auto bytes = platform::readFile(picture, kMaxPictureFile);
    if (bytes.status != platform::FileRead::Status::Read) {
        gLog.warn("%s: cannot be read (%s)", picture.c_str(), platform::errorText(bytes.error).c_str());
        return std::nullopt;
    }
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.bytes.data()),
                                              static_cast<qsizetype>(bytes.bytes.size()));
    QBuffer device(&data);
    QImageReader reader(&device);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (!full.isValid() || full.isEmpty()) {
        gLog.warn("%s: not a picture that decodes (%s)", picture.c_str(), reader.errorString().toUtf8().constData());
        return std::nullopt;
    }
    // The decoder scales as it reads: a 4000 x 3000 JPEG never lies in memory whole.
    reader.setScaledSize(full.scaled(kThumbnailWidth, kThumbnailHeight, Qt::KeepAspectRatio));
    RThumbnail t;
    t.picture = reader.read();
    if (t.picture.isNull()) {
        gLog.warn("%s: %s", picture.c_str(), reader.errorString().toUtf8().constData());
        return std::nullopt;
    }
    t.info = QStringLiteral("%1 x %2").arg(full.width()).arg(full.height());
    cache(picture, t);
    return t;
}

}  // namespace panel
