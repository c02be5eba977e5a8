/*
 * Encodes and decodes scroll-title records and packs them as a command for one title, a list of
 * titles or a record file. These encoders share writeTitleRecord, whose field order
 * readTitleRecord mirrors, so a change to one needs the same change in the other. A command states
 * its size before the record is written, so titleRecordSize must agree with the writer; lists and
 * files fill in their size afterwards.
 */
#include "common/base/title_record.h"

#include <algorithm>

#include "common/base/message.h"

namespace common {
namespace {

// Counts the text and its NUL but not the u16 length word, so two characters give 6. The cap here
// and the one in writeCountedString must cut at the same place for the sizes to match.
size_t stringSize(const std::u16string& s) { return 2 * std::min(s.size(), kTitleStringMaxChars) + 2; }

// The record's own string form: the length counts the NUL, an odd or short
// length is taken as it stands (the writers of old files were not strict),
// and only a length past the data refuses the record.
std::u16string readTitleString(ByteReader& r) {
    // The whole stated length is consumed even when the text ends earlier, so the next field is
    // read from the right place. A length of 7 takes 7 bytes and yields at most 7 / 2 - 1 = 2
    // characters.
    const uint16_t length = r.u16();
    const auto area = r.bytes(length);
    // An empty result also covers a failed read; readTitleRecord tells the two apart through the
    // reader's flag.
    if (r.failed() || length <= 2) return {};
    std::u16string text;
    const size_t characters = length / 2 - 1;
    for (size_t i = 0; i < characters; ++i) {
        const auto c = static_cast<char16_t>(area[2 * i] | (area[2 * i + 1] << 8));
        if (c == 0) break;
        text += c;
    }
    return text;
}

void writeAct(ByteWriter& w, const RScrollTitle_Act& a) {
    w.u32(a.ID_u32);
    w.u8(a.Used_b8);
    w.u8(a.Speed_u8);
    w.u8(a.TowordKind_u8);
    w.u8(a.Idle_u8);
    w.i32(a.Area_r.Left);
    w.i32(a.Area_r.Top);
    w.i32(a.Area_r.Right);
    w.i32(a.Area_r.Bottom);
}

RScrollTitle_Act readAct(ByteReader& r) {
    RScrollTitle_Act a;
    a.ID_u32 = r.u32();
    a.Used_b8 = r.u8();
    a.Speed_u8 = r.u8();
    a.TowordKind_u8 = r.u8();
    a.Idle_u8 = r.u8();
    a.Area_r.Left = r.i32();
    a.Area_r.Top = r.i32();
    a.Area_r.Right = r.i32();
    a.Area_r.Bottom = r.i32();
    return a;
}

}  // namespace

size_t titleRecordSize(const RScrollTitle_Info& t) {
    return kTitleRecordFixedSize + stringSize(t.Font_r.Name_pc16) + stringSize(t.Name_pc16) +
           stringSize(t.Title_pc16);
}

void writeTitleRecord(ByteWriter& w, const RScrollTitle_Info& t) {
    writeAct(w, t.Act_r);
    w.i32(t.Font_r.Head_r.Color_n32);
    w.u16(t.Font_r.Head_r.Size_u16);
    w.u8(t.Font_r.Head_r.Toword_u8);
    w.u8(t.Font_r.Head_r.Idle_u8);
    writeCountedString(w, t.Font_r.Name_pc16);
    w.u8(t.BGPanel_r.Show_b8);
    w.u8(t.BGPanel_r.AlphaBlendValue_u8);
    w.u16(t.BGPanel_r.Idle_u16);
    w.i32(t.BGPanel_r.Color_n32);
    writeCountedString(w, t.Name_pc16);
    writeCountedString(w, t.Title_pc16);
}

std::optional<RScrollTitle_Info> readTitleRecord(ByteReader& r) {
    RScrollTitle_Info t;
    t.Act_r = readAct(r);
    t.Font_r.Head_r.Color_n32 = r.i32();
    t.Font_r.Head_r.Size_u16 = r.u16();
    t.Font_r.Head_r.Toword_u8 = r.u8();
    t.Font_r.Head_r.Idle_u8 = r.u8();
    t.Font_r.Name_pc16 = readTitleString(r);
    t.BGPanel_r.Show_b8 = r.u8();
    t.BGPanel_r.AlphaBlendValue_u8 = r.u8();
    t.BGPanel_r.Idle_u16 = r.u16();
    t.BGPanel_r.Color_n32 = r.i32();
    t.Name_pc16 = readTitleString(r);
    t.Title_pc16 = readTitleString(r);
    // One check is enough for all the fields, since a failed read leaves the reader marked as
    // failed.
    if (r.failed()) return std::nullopt;
    return t;
}

bool sameShownTitle(const RScrollTitle_Info& a, const RScrollTitle_Info& b) {
    // Used_b8, the idle fields and Name_pc16 are left out, so a title that was merely renamed
    // still compares equal.
    return a.Act_r.ID_u32 == b.Act_r.ID_u32 && a.Act_r.Speed_u8 == b.Act_r.Speed_u8 &&
           a.Act_r.TowordKind_u8 == b.Act_r.TowordKind_u8 && a.Act_r.Area_r == b.Act_r.Area_r &&
           a.Font_r.Head_r.Color_n32 == b.Font_r.Head_r.Color_n32 &&
           a.Font_r.Head_r.Size_u16 == b.Font_r.Head_r.Size_u16 &&
           a.Font_r.Head_r.Toword_u8 == b.Font_r.Head_r.Toword_u8 && a.Font_r.Name_pc16 == b.Font_r.Name_pc16 &&
           a.BGPanel_r.Show_b8 == b.BGPanel_r.Show_b8 &&
           a.BGPanel_r.AlphaBlendValue_u8 == b.BGPanel_r.AlphaBlendValue_u8 &&
           a.BGPanel_r.Color_n32 == b.BGPanel_r.Color_n32 && a.Title_pc16 == b.Title_pc16;
}

// Returns the reason for refusing the title, or null when it is within bounds; the first broken
// rule decides.
const char* titleOutOfBounds(const RScrollTitle_Info& title) {
    const TRect& a = title.Act_r.Area_r;
    for (const int32_t edge : {a.Left, a.Top, a.Right, a.Bottom})
        if (edge < -kTitleEdgeLimit || edge > kTitleEdgeLimit) return "an area edge past the desktop's coordinates";
    // The edges are bounded above, so the differences cannot overflow.
    const int32_t width = a.Right - a.Left, height = a.Bottom - a.Top;
    // Zero is let through, so an empty area counts as within bounds.
    if (width < 0 || height < 0) return "an area whose right or bottom edge is before its left or top";
    if (width > kTitleAreaSideMax || height > kTitleAreaSideMax) return "an area side longer than 16384 pixels";
    if (title.Font_r.Head_r.Size_u16 > kTitleFontPointsMax) return "a font larger than 500 points";
    return nullptr;
}

std::vector<uint8_t> titleCommand(uint16_t subType, const RScrollTitle_Info& title) {
    ByteWriter w;
    const auto size = static_cast<uint32_t>(kMessageHeadSize + titleRecordSize(title));
    makeHead(kMainCommand, subType, kComponentHost, kComponentTicker, size).writeTo(w);
    writeTitleRecord(w, title);
    return w.take();
}

std::vector<uint8_t> tickerCommand(uint16_t subType, uint32_t value) {
    auto head = makeHead(kMainCommand, subType, kComponentHost, kComponentTicker);
    // The value travels bit for bit in the signed field: 0xFFFFFFFF is sent as -1.
    head.Value_n32 = static_cast<int32_t>(value);
    return head.bytes();
}

std::vector<uint8_t> encodeTitleList(std::span<const RScrollTitle_Info> titles, bool messageHead) {
    ByteWriter w;
    const auto count = static_cast<uint32_t>(titles.size());
    // The count goes into Value_n32 of a message head, or into the second word of the 8-byte short
    // head. The size stays provisional in both forms.
    if (messageHead) {
        auto head = makeHead(kMainQuery, kSubTitleList, kComponentHost, kComponentControlServer);
        head.Value_n32 = static_cast<int32_t>(count);
        head.writeTo(w);
    } else {
        w.u32(0);
        w.u32(count);
    }
    for (const auto& t : titles) writeTitleRecord(w, t);
    // In a message head the size follows the sign, version and kind (2 + 1 + 1 bytes), hence
    // offset 4; the short head starts with it. It counts the whole buffer, head included.
    w.patchU32(messageHead ? 4 : 0, static_cast<uint32_t>(w.size()));
    return w.take();
}

std::vector<uint8_t> encodeTitleFile(std::span<const RScrollTitle_Info> titles) {
    RecordFileWriter file;
    for (const auto& t : titles) {
        writeTitleRecord(file.records(), t);
        file.countRecord();
    }
    return file.finish();
}

TitleFileRead decodeTitleFile(std::span<const uint8_t> file) {
    TitleFileRead out;
    ByteReader r(file);
    const uint32_t magic = r.u32();
    const uint32_t count = r.u32();
    const uint32_t size = r.u32();
    r.u32();
    // Stricter than RRecordFileHead::read: the size must equal the file's length exactly.
    // Otherwise out is returned with its initial status.
    if (r.failed() || magic != kRecordFileMagic || size != file.size()) return out;
    out.status = TitleFileRead::Status::Read;
    for (uint32_t i = 0; i < count; ++i) {
        auto t = readTitleRecord(r);
        if (!t) {
            // Records have no fixed length, so nothing after a broken one can be located. With a
            // count of 5 and a failure at i = 3, three titles are kept and 2 are reported as
            // dropped. Stopping here also keeps an overstated count from looping past the data.
            out.dropped = count - i;
            break;
        }
        out.titles.push_back(std::move(*t));
    }
    return out;
}

}  // namespace common
