/*
 * Converts message heads, counted strings and record-file heads between structs and bytes, one
 * field at a time, so struct padding never reaches the data. Nothing in the bytes marks a field,
 * so each writer and its reader must name the fields in the same order. The head readers take all
 * fields first and test the reader's failure flag once, before any value is handed out.
 */
#include "common/base/message.h"

void RMessageHead_Head::writeTo(common::ByteWriter& w) const {
    w.u16(Head_r.Sign_u16);
    w.u8(Head_r.Version_u8);
    w.u8(Head_r.Kind_u8);
    w.u32(Head_r.Size_u32);
    w.u8(ACK_b8);
    w.u8(MainType_e8);
    w.u16(SubType_e16);
    w.u16(Session_u16);
    w.u16(Sender_e16);
    w.u16(Recevier_e16);
    w.i16(Value_n16);
    w.i32(Value_n32);
}

std::vector<uint8_t> RMessageHead_Head::bytes() const {
    common::ByteWriter w;
    writeTo(w);
    return w.take();
}

std::optional<RMessageHead_Head> RMessageHead_Head::read(common::ByteReader& r) {
    RMessageHead_Head h;
    h.Head_r.Sign_u16 = r.u16();
    h.Head_r.Version_u8 = r.u8();
    h.Head_r.Kind_u8 = r.u8();
    h.Head_r.Size_u32 = r.u32();
    h.ACK_b8 = r.u8();
    h.MainType_e8 = r.u8();
    h.SubType_e16 = r.u16();
    h.Session_u16 = r.u16();
    h.Sender_e16 = r.u16();
    h.Recevier_e16 = r.u16();
    h.Value_n16 = r.i16();
    h.Value_n32 = r.i32();
    // Size_u32 is handed on as received, so a caller has to compare it with the data it holds
    // before relying on it.
    if (r.failed() || h.Head_r.Sign_u16 != kMessageSign) return std::nullopt;
    return h;
}

std::optional<RMessageHead_Head> RMessageHead_Head::read(std::span<const uint8_t> data) {
    common::ByteReader r(data);
    return read(r);
}

RMessageHead_Head makeHead(uint8_t mainType, uint16_t subType, uint16_t sender, uint16_t receiver,
                           uint32_t size, uint8_t version) {
    RMessageHead_Head h;
    h.Head_r.Version_u8 = version;
    h.Head_r.Size_u32 = size;
    h.MainType_e8 = mainType;
    h.SubType_e16 = subType;
    h.Sender_e16 = sender;
    h.Recevier_e16 = receiver;
    return h;
}

RMessageHead_Head makeReply(const RMessageHead_Head& request, uint16_t subType, uint16_t sender,
                            uint32_t size, uint8_t ack) {
    // Starting from a copy keeps the request's session, version, kind, main type and both values
    // in the answer.
    RMessageHead_Head h = request;
    h.Head_r.Size_u32 = size;
    h.ACK_b8 = ack;
    h.SubType_e16 = subType;
    h.Sender_e16 = sender;
    // Read from request, because h already holds the new sender here.
    h.Recevier_e16 = request.Sender_e16;
    return h;
}

void writeCountedString(common::ByteWriter& w, std::u16string_view text) {
    // A text longer than the u16 length word can count is cut to fit.
    const size_t characters = std::min<size_t>(text.size(), (0xFFFF - 2) / 2);
    // The cap is (65535 - 2) / 2 = 32766 characters, which gives a length of 65534. One character
    // more would make 65536 and wrap to 0.
    const auto length = static_cast<uint16_t>(2 * characters + 2);
    w.u16(length);
    for (size_t i = 0; i < characters; ++i) w.u16(text[i]);
    w.u16(0);  // the terminating NUL, counted in L
}

size_t countedStringSize(std::u16string_view text) {
    // Must use the same cap as writeCountedString, or sizes worked out ahead disagree with the
    // bytes written. A two-character text takes 2 + 4 + 2 = 8.
    return 2 + 2 * std::min<size_t>(text.size(), (0xFFFF - 2) / 2) + 2;
}

std::optional<std::u16string> readCountedString(common::ByteReader& r) {
    const uint16_t length = r.u16();
    // A length of 2 is valid: an empty text with just its NUL.
    if (r.failed() || length < 2 || (length & 1)) {
        r.fail();
        return std::nullopt;
    }
    const auto area = r.bytes(length);
    if (r.failed()) return std::nullopt;
    std::u16string text;
    for (size_t i = 0; i + 1 < area.size(); i += 2) {
        const char16_t c = static_cast<char16_t>(area[i] | (area[i + 1] << 8));
        if (c == 0) break;
        text += c;
    }
    return text;
}

std::optional<RRecordFileHead> RRecordFileHead::read(std::span<const uint8_t> file) {
    common::ByteReader r(file);
    RRecordFileHead h;
    h.Magic_u32 = r.u32();
    h.Count_u32 = r.u32();
    h.Size_u32 = r.u32();
    h.Value_u32 = r.u32();
    // Bytes after Size_u32 are tolerated, and Count_u32 is not checked against the data.
    if (r.failed() || h.Magic_u32 != kRecordFileMagic || h.Size_u32 < kRecordFileHeadSize ||
        h.Size_u32 > file.size())
        return std::nullopt;
    return h;
}

RecordFileWriter::RecordFileWriter(uint32_t value) : value_(value) {
    writer_.u32(kRecordFileMagic);
    writer_.u32(0);
    writer_.u32(kRecordFileHeadSize);
    writer_.u32(value_);
}

std::vector<uint8_t> RecordFileWriter::finish() {
    // Offsets 4 and 8 are the count and size words of the head. The size includes the head, so one
    // 40-byte record gives 56.
    writer_.patchU32(4, count_);
    writer_.patchU32(8, static_cast<uint32_t>(writer_.size()));
    return writer_.take();
}
