#include "host/viewers/cases/preview_case_info.h"

#include <algorithm>

#include "common/base/message.h"

namespace viewers {
namespace {

constexpr size_t kLengthFieldSize = 4;
constexpr size_t kMaxTitles = 255;
constexpr size_t kMaxViewers = 65535;

size_t titleCount(const RPreviewCaseInfo& info) { return std::min(info.TitleIDs_pu8.size(), kMaxTitles); }
size_t viewerCount(const RPreviewCaseInfo& info) { return std::min(info.ViewerList_t.size(), kMaxViewers); }

void writeHead(common::ByteWriter& w, const RPreviewCaseInfo& info) {
    const auto& h = info.Head_r;
    w.u64(h.ID_u64);
    w.u8(h.Checked_b8 ? 1 : 0);
    w.u8(static_cast<uint8_t>(titleCount(info)));
    w.u16(static_cast<uint16_t>(viewerCount(info)));
    w.u16(h.CycleTime_u16);
    w.zeros(3);
    for (bool day : h.PlanEnabled_ab8) w.u8(day ? 1 : 0);
    for (uint32_t t : h.Plans_au32) w.u32(t);
}

// A time past the end of the day would never come round; it means midnight.
RPreviewCaseInfo_Head readHead(common::ByteReader& r) {
    RPreviewCaseInfo_Head h;
    h.ID_u64 = r.u64();
    h.Checked_b8 = r.u8() != 0;
    h.TitleCount_u8 = r.u8();
    h.ViewerCount_u16 = r.u16();
    h.CycleTime_u16 = r.u16();
    r.skip(3);
    for (bool& day : h.PlanEnabled_ab8) day = r.u8() != 0;
    for (uint32_t& t : h.Plans_au32) {
        t = r.u32();
        if (t > kSecondsPerDay) t = 0;
    }
    return h;
}

void writeViewer(common::ByteWriter& w, const RPreviewCaseViewer& v) {
    w.u64(v.ParentID_u64);
    w.u64(v.ID_u64);
    w.u64(v.TeamID_u64);
    w.u8(v.ManualCreate_b8 ? 1 : 0);
    w.u8(v.Playing_b8 ? 1 : 0);
    w.u8(v.State_u8);
    w.u8(v.Floating_b8 ? 1 : 0);
    w.i32(v.ZOrder_n32);
    writeCoordinateRect(w, v.FRect_Split_r);
    writeCoordinateRect(w, v.FRect_Bounds_r);
    common::writeRectFields(w, v.Rect_Split_r);
    common::writeRectFields(w, v.Rect_Bounds_r);
    writePlayHead(w, v.PlayContext_r.Head_r);
    writeCountedString(w, v.PlayContext_r.Host_pc16);
    writeCountedString(w, v.PlayContext_r.UserName_pc16);
    writeCountedString(w, v.PlayContext_r.Password_pc16);
}

std::optional<RPreviewCaseViewer> readViewer(common::ByteReader& r) {
    RPreviewCaseViewer v;
    v.ParentID_u64 = r.u64();
    v.ID_u64 = r.u64();
    v.TeamID_u64 = r.u64();
    v.ManualCreate_b8 = r.u8() != 0;
    v.Playing_b8 = r.u8() != 0;
    v.State_u8 = r.u8();
    v.Floating_b8 = r.u8() != 0;
    v.ZOrder_n32 = r.i32();
    const auto split = readCoordinateRect(r);
    const auto bounds = readCoordinateRect(r);
    v.Rect_Split_r = common::readRectFields(r);
    v.Rect_Bounds_r = common::readRectFields(r);
    const auto head = readPlayHead(r);
    auto host = readCountedString(r);
    auto user = readCountedString(r);
    auto password = readCountedString(r);
    if (!split || !bounds || !head || !host || !user || !password || r.failed()) return std::nullopt;
    v.FRect_Split_r = *split;
    v.FRect_Bounds_r = *bounds;
    v.PlayContext_r.Head_r = *head;
    v.PlayContext_r.Host_pc16 = std::move(*host);
    v.PlayContext_r.UserName_pc16 = std::move(*user);
    v.PlayContext_r.Password_pc16 = std::move(*password);
    return v;
}

size_t viewerSize(const RPreviewCaseViewer& v) {
    const auto& c = v.PlayContext_r;
    return kCaseViewerBlockSize + countedStringSize(c.Host_pc16) +
           countedStringSize(c.UserName_pc16) + countedStringSize(c.Password_pc16);
}

bool readCaseBody(common::ByteReader& r, RPreviewCaseInfo& info) {
    info.Head_r = readHead(r);
    auto name = readCountedString(r);
    auto background = readCountedString(r);
    if (!name || !background) return false;
    info.CaseName_pc16 = std::move(*name);
    info.BackgroundImageFile_pc16 = std::move(*background);
    // Counts are checked against what is left before anything is reserved, so a
    // damaged count cannot ask for more memory than the record holds.
    if (size_t{info.Head_r.TitleCount_u8} * 4 > r.remaining()) return false;
    for (size_t i = 0; i < info.Head_r.TitleCount_u8; ++i) info.TitleIDs_pu8.push_back(r.u32());
    if (size_t{info.Head_r.ViewerCount_u16} * kCaseViewerBlockSize > r.remaining()) return false;
    for (size_t i = 0; i < info.Head_r.ViewerCount_u16; ++i) {
        auto viewer = readViewer(r);
        if (!viewer) return false;
        info.ViewerList_t.push_back(std::move(*viewer));
    }
    return !r.failed();
}

}  // namespace

size_t GetEncodeCaseInfoSize(const RPreviewCaseInfo& info) {
    size_t size = kPreviewCaseHeadSize + countedStringSize(info.CaseName_pc16) +
                  countedStringSize(info.BackgroundImageFile_pc16) + 4 * titleCount(info);
    for (size_t i = 0; i < viewerCount(info); ++i) size += viewerSize(info.ViewerList_t[i]);
    return size;
}

size_t EncodeCaseInfo(const RPreviewCaseInfo& info, common::ByteWriter& out) {
    const size_t start = out.size();
    out.u32(static_cast<uint32_t>(kLengthFieldSize + GetEncodeCaseInfoSize(info)));
    writeHead(out, info);
    writeCountedString(out, info.CaseName_pc16);
    writeCountedString(out, info.BackgroundImageFile_pc16);
    for (size_t i = 0; i < titleCount(info); ++i) out.u32(info.TitleIDs_pu8[i]);
    for (size_t i = 0; i < viewerCount(info); ++i) writeViewer(out, info.ViewerList_t[i]);
    return out.size() - start;
}

std::optional<RPreviewCaseInfo> DecodeCaseInfoData(std::span<const uint8_t> encoded) {
    common::ByteReader lengthReader{encoded};
    const uint32_t length = lengthReader.u32();
    if (lengthReader.failed() || length < kLengthFieldSize + kPreviewCaseHeadSize || length > encoded.size())
        return std::nullopt;
    common::ByteReader r{encoded.subspan(kLengthFieldSize, length - kLengthFieldSize)};
    RPreviewCaseInfo info;
    if (!readCaseBody(r, info)) return std::nullopt;
    return info;
}

std::vector<uint8_t> encodeCaseFile(std::span<const RPreviewCaseInfo> cases) {
    RecordFileWriter file;
    for (const auto& info : cases) {
        EncodeCaseInfo(info, file.records());
        file.countRecord();
    }
    return file.finish();
}

std::vector<RPreviewCaseInfo> decodeCaseFile(std::span<const uint8_t> file, const std::string& name,
                                             const platform::Log& log) {
    common::ByteReader head{file};
    const uint32_t magic = head.u32();
    const uint32_t count = head.u32();
    const uint32_t size = head.u32();
    if (head.failed() || magic != kRecordFileMagic) {
        log.warn("%s: %zu bytes, no case-file head; no cases", name.c_str(), file.size());
        return {};
    }
    if (size != file.size())
        log.warn("%s: head says %u bytes, file has %zu; loading the whole cases", name.c_str(), size,
                 file.size());
    std::vector<RPreviewCaseInfo> cases;
    size_t offset = kRecordFileHeadSize;
    for (uint32_t i = 0; i < count && offset < file.size(); ++i) {
        common::ByteReader lengthReader{file.subspan(offset)};
        const uint32_t length = lengthReader.u32();
        if (lengthReader.failed() || length < kLengthFieldSize || length > file.size() - offset) {
            log.warn("%s: case %u of %u runs past the end at %zu; the rest is lost", name.c_str(), i + 1,
                     count, offset);
            break;
        }
        if (auto info = DecodeCaseInfoData(file.subspan(offset, length)))
            cases.push_back(std::move(*info));
        else
            log.warn("%s: case %u at %zu (%u bytes) is damaged, dropped", name.c_str(), i + 1, offset, length);
        offset += length;
    }
    return cases;
}

}  // namespace viewers
