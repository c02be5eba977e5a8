#pragma once
// Little-endian byte codecs. Records are written and read field by field, never
// overlaid on a struct: several of the system's records hold pointer slots whose
// size differs between builds, and a struct overlay would read past short input.
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace common {

class ByteWriter {
public:
    ByteWriter() = default;
    explicit ByteWriter(std::vector<uint8_t>& into) : out_(&into) {}

    void u8(uint8_t v) { out().push_back(v); }
    void u16(uint16_t v) { le(v, 2); }
    void u32(uint32_t v) { le(v, 4); }
    void u64(uint64_t v) { le(v, 8); }
    void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void i64(int64_t v) { u64(static_cast<uint64_t>(v)); }
    void f64(double v) {
        uint64_t bits;
        std::memcpy(&bits, &v, 8);
        u64(bits);
    }
    void bytes(std::span<const uint8_t> b) { out().insert(out().end(), b.begin(), b.end()); }
    void zeros(size_t n) { out().insert(out().end(), n, 0); }
    // A fixed array of UTF-16 characters (a `_ac16` field): cut to fit, NUL-padded.
    void fixedUtf16(std::u16string_view text, size_t characters);
    // A fixed array of 8-bit characters (a `_ac8` field): cut to fit, NUL-padded.
    void fixedAnsi(std::string_view text, size_t characters);

    // Overwrites 4 bytes at an offset already written (sizes known only at the end).
    void patchU32(size_t offset, uint32_t v);

    size_t size() const { return out_ ? out_->size() : own_.size(); }
    std::vector<uint8_t>& data() { return out(); }
    std::vector<uint8_t> take() { return std::move(out()); }

private:
    std::vector<uint8_t>& out() { return out_ ? *out_ : own_; }
    void le(uint64_t v, int n) {
        for (int i = 0; i < n; ++i) out().push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    std::vector<uint8_t>* out_ = nullptr;
    std::vector<uint8_t> own_;
};

// Reads with bounds checks: a read past the end sets failed() and yields zeros,
// so a parser checks once at the end instead of after every field.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}
    ByteReader(const uint8_t* data, size_t size) : data_(data, size) {}

    uint8_t u8() { return static_cast<uint8_t>(le(1)); }
    uint16_t u16() { return static_cast<uint16_t>(le(2)); }
    uint32_t u32() { return static_cast<uint32_t>(le(4)); }
    uint64_t u64() { return le(8); }
    int16_t i16() { return static_cast<int16_t>(u16()); }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    int64_t i64() { return static_cast<int64_t>(u64()); }
    double f64() {
        const uint64_t bits = u64();
        double v;
        std::memcpy(&v, &bits, 8);
        return v;
    }
    // Next n bytes, or an empty span (and failed()) when fewer remain.
    std::span<const uint8_t> bytes(size_t n);
    void skip(size_t n) { bytes(n); }
    // A fixed array of UTF-16 characters, up to its first NUL.
    std::u16string fixedUtf16(size_t characters);
    std::string fixedAnsi(size_t characters);

    size_t offset() const { return offset_; }
    size_t remaining() const { return failed_ ? 0 : data_.size() - offset_; }
    bool failed() const { return failed_; }
    void fail() { failed_ = true; }

private:
    uint64_t le(size_t n);
    std::span<const uint8_t> data_;
    size_t offset_ = 0;
    bool failed_ = false;
};

}  // namespace common
