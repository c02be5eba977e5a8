/*
 * Builds the console's commands in one growing byte buffer and works out paths as the host spells
 * them. A command starts with its head, optionally the login id, then takes its payload through
 * w(), and take() closes it. The path helpers only handle text and never touch a disk, so they
 * build on one another down to hostDepotFile.
 */
#include "console/multi/mirror/viewer_commands.h"

#include <cmath>

#include "common/base/message.h"
#include "host/viewers/geometry/coordinate_rect.h"

namespace console {

TMirrorCommand::TMirrorCommand(uint16_t subType, bool ack, uint8_t kind, int16_t value16, int32_t value32) {
    auto head = makeHead(kMainCommand, subType, kComponentMultiConsole, kComponentControlServer);
    head.ACK_b8 = ack ? 1 : 0;
    head.Head_r.Kind_u8 = kind;
    head.Value_n16 = value16;
    head.Value_n32 = value32;
    head.writeTo(w_);
}

TMirrorCommand TMirrorCommand::withLogin(uint16_t subType, bool ack, uint64_t loginId, uint8_t kind,
                                         int16_t value16, int32_t value32) {
    TMirrorCommand c(subType, ack, kind, value16, value32);
    c.w().u64(loginId);
    return c;
}

std::vector<uint8_t> TMirrorCommand::take() {
    // The total, head included, goes in at offset 4, so anything appended must be written before
    // this call.
    w_.patchU32(4, static_cast<uint32_t>(w_.size()));
    return w_.take();
}

void writeFractions(common::ByteWriter& w, const common::TRect& r, int32_t width, int32_t height) {
    const auto f = viewers::fractionsOf(r, {0, 0, width, height});
    viewers::writeCoordinateRect(w, f);
}

char16_t hostSeparator(std::u16string_view hostPath) {
    const auto at = hostPath.find_last_of(u"/\\");
    return at == std::u16string_view::npos ? u'/' : hostPath[at];
}

std::u16string bareFileName(std::u16string_view path) {
    const auto at = path.find_last_of(u"/\\");
    return std::u16string(at == std::u16string_view::npos ? path : path.substr(at + 1));
}

std::u16string hostJoin(std::u16string_view hostPath, std::u16string_view name) {
    std::u16string out(hostPath);
    // A separator is added only when needed: "D:\Depot" and "Video" give "D:\Depot\Video", while
    // an empty path gives just "Video".
    if (!out.empty() && out.back() != u'/' && out.back() != u'\\') out += hostSeparator(hostPath);
    out += name;
    return out;
}

std::u16string hostFolderOf(std::u16string_view hostFile) {
    const auto at = hostFile.find_last_of(u"/\\");
    return at == std::u16string_view::npos ? std::u16string() : std::u16string(hostFile.substr(0, at + 1));
}

std::u16string hostDepotFolder(std::u16string_view depotPath, std::u16string_view folder) {
    return hostJoin(depotPath, folder) + hostSeparator(depotPath);
}

std::u16string hostDepotFile(std::u16string_view depotPath, std::u16string_view folder, std::u16string_view item) {
    // The item's own folders are dropped: "C:/clips/a.mp4" under "D:\Depot" and "Video" becomes
    // "D:\Depot\Video\a.mp4".
    return hostDepotFolder(depotPath, folder) + bareFileName(item);
}

int32_t wallPixels(int32_t panelLength, int32_t wallExtent, int32_t panelExtent) {
    if (panelExtent <= 0) return 0;
    // Widening to double first keeps the product from overflowing int32_t. Ties go to the even
    // number: with 1080 over 720, length 1 gives 2 (from 1.5) and 3 gives 4 (from 4.5).
    return viewers::roundHalfEven(static_cast<double>(panelLength) * wallExtent / panelExtent);
}

}  // namespace console
