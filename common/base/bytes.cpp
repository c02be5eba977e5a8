#include "common/base/bytes.h"

namespace common {

void ByteWriter::fixedUtf16(std::u16string_view text, size_t characters) {
    for (size_t i = 0; i < characters; ++i) u16(i < text.size() ? text[i] : 0);
}

void ByteWriter::fixedAnsi(std::string_view text, size_t characters) {
    for (size_t i = 0; i < characters; ++i) u8(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

void ByteWriter::patchU32(size_t offset, uint32_t v) {
    auto& o = out();
    if (offset + 4 > o.size()) return;
    for (int i = 0; i < 4; ++i) o[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint64_t ByteReader::le(size_t n) {
    if (failed_ || data_.size() - offset_ < n) {
        failed_ = true;
        return 0;
    }
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(data_[offset_ + i]) << (8 * i);
    offset_ += n;
    return v;
}

std::span<const uint8_t> ByteReader::bytes(size_t n) {
    if (failed_ || data_.size() - offset_ < n) {
        failed_ = true;
        return {};
    }
    auto s = data_.subspan(offset_, n);
    offset_ += n;
    return s;
}

std::u16string ByteReader::fixedUtf16(size_t characters) {
    std::u16string text;
    bool ended = false;
    for (size_t i = 0; i < characters; ++i) {
        const char16_t c = u16();
        if (c == 0) ended = true;
        if (!ended) text += c;
    }
    return failed_ ? std::u16string() : text;
}

std::string ByteReader::fixedAnsi(size_t characters) {
    std::string text;
    bool ended = false;
    for (size_t i = 0; i < characters; ++i) {
        const char c = static_cast<char>(u8());
        if (c == 0) ended = true;
        if (!ended) text += c;
    }
    return failed_ ? std::string() : text;
}

}  // namespace common
