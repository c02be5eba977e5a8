#include "console/multi/cases/case_records.h"

#include "common/base/message.h"

namespace console {

std::optional<RPreviewCaseInfo_Head> readCaseHead(common::ByteReader& r) {
    const auto bytes = r.bytes(kCaseHeadSize);
    if (r.failed()) return std::nullopt;
    common::ByteReader h(bytes);
    RPreviewCaseInfo_Head head;
    head.ID_u64 = h.u64();
    head.Checked_b8 = h.u8() != 0;
    head.TitleCount_u8 = h.u8();
    head.ViewerCount_u16 = h.u16();
    head.CycleTime_u16 = h.u16();
    h.skip(3);
    for (bool& day : head.PlanEnabled_ab8) day = h.u8() != 0;
    for (uint32_t& t : head.Plans_au32) t = h.u32();
    return head;
}

void writeCaseHead(common::ByteWriter& w, const RPreviewCaseInfo_Head& head, uint8_t titleCount) {
    w.u64(head.ID_u64);
    w.u8(head.Checked_b8 ? 1 : 0);
    w.u8(titleCount);
    w.u16(head.ViewerCount_u16);
    w.u16(head.CycleTime_u16);
    w.zeros(3);
    for (bool day : head.PlanEnabled_ab8) w.u8(day ? 1 : 0);
    for (uint32_t t : head.Plans_au32) w.u32(t);
}

std::vector<RCaseRecord> decodeCaseRecords(int64_t count, std::span<const uint8_t> data) {
    std::vector<RCaseRecord> out;
    common::ByteReader r(data);
    for (int64_t i = 0; i < count && r.remaining() > 0; ++i) {
        RCaseRecord c;
        const auto head = readCaseHead(r);
        if (!head) break;
        c.Head_r = *head;
        auto name = readCountedString(r);
        auto background = name ? readCountedString(r) : std::nullopt;
        if (!background) break;
        r.skip(size_t{head->TitleCount_u8} * 4);
        if (r.failed()) break;
        c.CaseName_s16 = std::move(*name);
        c.Background_s16 = std::move(*background);
        out.push_back(std::move(c));
    }
    return out;
}

std::optional<RCaseCreated> decodeCaseCreated(std::span<const uint8_t> body) {
    common::ByteReader r(body);
    const auto head = readCaseHead(r);
    if (!head) return std::nullopt;
    auto name = readCountedString(r);
    if (!name) return std::nullopt;
    RCaseCreated c;
    c.Case.Head_r = *head;
    c.Case.CaseName_s16 = std::move(*name);
    r.u8();  // pixel format: always 32-bit pixels
    c.Width_u16 = r.u16();
    c.Height_u16 = r.u16();
    if (r.failed()) return c;
    const size_t bytes = size_t{c.Width_u16} * c.Height_u16 * 4;
    if (bytes > 0 && bytes <= r.remaining()) c.Pixels = r.bytes(bytes);
    return c;
}

std::u16string caseDisplayName(std::u16string_view caseName) {
    const auto at = caseName.find_last_of(u"/\\");
    return std::u16string(at == std::u16string_view::npos ? caseName : caseName.substr(at + 1));
}

}  // namespace console
