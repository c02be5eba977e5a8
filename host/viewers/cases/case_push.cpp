#include "host/viewers/cases/case_push.h"

#include <QPixmap>

#include "common/base/message.h"
#include "host/viewers/geometry/background.h"

namespace viewers {

namespace {

constexpr int kThumbnailWidth = 320;
constexpr uint8_t kPixelFormat32Bit = 7;  // the consoles' code for 32-bit pixels
constexpr size_t kAddCaseFixedBytes = 89;

}  // namespace

std::vector<uint8_t> addCaseMessage(const RPreviewCaseInfo& info, const QImage& picture) {
    if (picture.isNull()) return {};
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const auto w = static_cast<uint16_t>(image.width()), h = static_cast<uint16_t>(image.height());
    const size_t size = size_t{w} * h * 4 + info.CaseName_pc16.size() * 2 + kAddCaseFixedBytes;
    common::ByteWriter out;
    makeHead(kMainCommand, kSubCaseAdded, kComponentHost, kComponentControlServer, static_cast<uint32_t>(size))
        .writeTo(out);
    RPreviewCaseInfo headOnly;
    headOnly.Head_r = info.Head_r;
    common::ByteWriter encoded;
    EncodeCaseInfo(headOnly, encoded);  // the length field, then the 56-byte head
    out.bytes(std::span<const uint8_t>(encoded.data()).subspan(4, kPreviewCaseHeadSize));
    // The counts in the head are the case's own, not the empty copy's.
    out.data()[kMessageHeadSize + 9] = static_cast<uint8_t>(std::min<size_t>(info.TitleIDs_pu8.size(), 255));
    const auto viewers = static_cast<uint16_t>(std::min<size_t>(info.ViewerList_t.size(), 65535));
    out.data()[kMessageHeadSize + 10] = static_cast<uint8_t>(viewers);
    out.data()[kMessageHeadSize + 11] = static_cast<uint8_t>(viewers >> 8);
    writeCountedString(out, info.CaseName_pc16);
    out.u8(kPixelFormat32Bit);
    out.u16(w);
    out.u16(h);
    // Bottom row first, as a bitmap keeps its rows in memory.
    for (int y = h - 1; y >= 0; --y)
        out.bytes(std::span<const uint8_t>(image.constScanLine(y), size_t{w} * 4));
    return out.take();
}

std::vector<uint8_t> deleteCaseMessage(uint64_t caseId) {
    common::ByteWriter out;
    makeHead(kMainCommand, kSubCaseDeleted, kComponentHost, kComponentControlServer, 32).writeTo(out);
    out.u64(caseId);
    return out.take();
}

QImage caseThumbnail(const TBackground& background) {
    const QImage wall = background.GetParent()->grab().toImage();
    if (wall.isNull() || wall.width() <= 0) return {};
    return wall.scaledToWidth(std::min(kThumbnailWidth, wall.width()), Qt::SmoothTransformation);
}

bool saveCaseThumbnail(const QImage& picture, const std::filesystem::path& file) {
    return !picture.isNull() && picture.save(QString::fromStdString(file.string()), "BMP");
}

}  // namespace viewers
