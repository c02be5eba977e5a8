/*
 * Keeps the chosen background picture's path across restarts in a small file of fixed size.
 * Writing encodes the path first and then replaces the file; reading loads the bytes and decodes
 * them. Problems are logged here and come back as an empty path or false, so callers need no error
 * handling of their own.
 */
#include "host/viewers/geometry/background_picture_file.h"

#include "common/base/bytes.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/text.h"

namespace viewers {

namespace {
const platform::Log kLog{"background"};
}

std::filesystem::path backgroundPictureFile(const std::filesystem::path& systemDir) {
    return systemDir / "DTI" / "DTI.ifm";
}

std::optional<std::array<uint8_t, kBackgroundPictureFileSize>> encodeBackgroundPicture(
    const std::filesystem::path& picture) {
    // The limit counts UTF-16 units, not bytes or visible characters; a character outside the
    // basic plane takes two.
    const std::u16string text = platform::toUtf16(picture.string());
    if (text.size() > kBackgroundPicturePathMax) return std::nullopt;
    std::vector<uint8_t> bytes;
    common::ByteWriter w(bytes);
    // The text has at most 255 units and the field 256, so at least one is left for the ending
    // NUL.
    w.fixedUtf16(text, kBackgroundPictureFileSize / 2);
    std::array<uint8_t, kBackgroundPictureFileSize> out{};
    std::copy(bytes.begin(), bytes.end(), out.begin());
    return out;
}

std::optional<std::filesystem::path> decodeBackgroundPicture(std::span<const uint8_t> bytes) {
    if (bytes.size() != kBackgroundPictureFileSize) return std::nullopt;
    common::ByteReader r(bytes);
    const std::u16string text = r.fixedUtf16(kBackgroundPictureFileSize / 2);
    if (r.failed()) return std::nullopt;
    return std::filesystem::path(platform::toUtf8(text));
}

std::filesystem::path readBackgroundPicture(const std::filesystem::path& file) {
    // One byte more than the record is allowed, so that an overlong file need not pass for one of
    // exactly 512 bytes.
    const auto read = platform::readFile(file, kBackgroundPictureFileSize + 1);
    // A missing file is the normal state before a picture was first chosen, hence no warning.
    if (read.status == platform::FileRead::Status::Missing) return {};
    if (read.status != platform::FileRead::Status::Read) {
        kLog.warn("%s unreadable: %s", file.c_str(), platform::errorText(read.error).c_str());
        return {};
    }
    const auto picture = decodeBackgroundPicture(read.bytes);
    if (!picture) {
        kLog.warn("%s holds %zu bytes, not %zu: no background picture", file.c_str(), read.bytes.size(),
                  kBackgroundPictureFileSize);
        return {};
    }
    return *picture;
}

bool writeBackgroundPicture(const std::filesystem::path& file, const std::filesystem::path& picture) {
    // Encoded before the disk is touched: a path that is too long creates no folder and leaves the
    // old file alone.
    const auto bytes = encodeBackgroundPicture(picture);
    if (!bytes) {
        kLog.warn("background picture path of %zu bytes is too long to keep", picture.string().size());
        return false;
    }
    if (const int e = platform::makeFolders(file.parent_path())) {
        kLog.warn("cannot create %s: %s", file.parent_path().c_str(), platform::errorText(e).c_str());
        return false;
    }
    if (const int e = platform::replaceFile(file, *bytes)) {
        kLog.warn("cannot write %s: %s", file.c_str(), platform::errorText(e).c_str());
        return false;
    }
    return true;
}

}  // namespace viewers
