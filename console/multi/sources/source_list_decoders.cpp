#include "console/multi/sources/source_list_decoders.h"

#include <optional>

#include "common/base/message.h"

namespace console {

namespace {

// Reads up to count records with one reader function, which returns nullopt
// when its record is not whole; the records before it are kept.
template <typename Record, typename ReadOne>
std::vector<Record> walk(int32_t count, std::span<const uint8_t> data, ReadOne readOne) {
    std::vector<Record> out;
    common::ByteReader r(data);
    for (int32_t i = 0; i < count; ++i) {
        std::optional<Record> record = readOne(r);
        if (!record || r.failed()) break;
        out.push_back(std::move(*record));
    }
    return out;
}

bool readStrings(common::ByteReader& r, std::initializer_list<std::u16string*> texts) {
    for (std::u16string* text : texts) {
        auto s = readCountedString(r);
        if (!s) return false;
        *text = std::move(*s);
    }
    return true;
}

}  // namespace

std::vector<panel::RInputerTile> decodeInputList(int32_t count, std::span<const uint8_t> data) {
    return walk<panel::RInputerTile>(count, data, [](common::ByteReader& r) -> std::optional<panel::RInputerTile> {
        panel::RInputerTile t;
        const auto head = r.bytes(t.Head_au8.size());
        if (r.failed()) return std::nullopt;
        std::copy(head.begin(), head.end(), t.Head_au8.begin());
        if (!readStrings(r, {&t.ID_s16, &t.Second_s16, &t.Name_s16, &t.Description_s16})) return std::nullopt;
        return t;
    });
}

std::vector<panel::RWebsiteSite> decodeWebsiteList(int32_t count, std::span<const uint8_t> data) {
    return walk<panel::RWebsiteSite>(count, data, [](common::ByteReader& r) -> std::optional<panel::RWebsiteSite> {
        panel::RWebsiteSite s;
        s.Browser_u8 = r.u8();
        if (!readStrings(r, {&s.Name_s16, &s.Site_s16})) return std::nullopt;
        s.AutoLogon_b8 = r.u8() != 0;
        if (!readStrings(r, {&s.UserName_s16, &s.Password_s16})) return std::nullopt;
        s.TimedUpdate_b8 = r.u8() != 0;
        s.UpdateTime_u32 = r.u32();
        if (r.failed()) return std::nullopt;
        return s;
    });
}

std::vector<panel::WindowListEntry> decodeWindowList(int32_t count, std::span<const uint8_t> data) {
    return walk<panel::WindowListEntry>(count, data, [](common::ByteReader& r) -> std::optional<panel::WindowListEntry> {
        panel::WindowListEntry e;
        e.handle = r.u32();
        if (!readStrings(r, {&e.caption, &e.program})) return std::nullopt;
        const uint16_t width = r.u16();
        const uint16_t height = r.u16();
        r.u8();  // bytes per pixel, always 3
        if (r.failed()) return std::nullopt;
        // Both 16-bit, so the product cannot overflow 64 bits; checked before
        // anything is allocated for it.
        const uint64_t size = uint64_t(width) * uint64_t(height) * 3u;
        if (size > r.remaining()) return std::nullopt;
        const auto bgr = r.bytes(size_t(size));
        if (r.failed()) return std::nullopt;
        if (width == 0 || height == 0) return e;  // a picture that was not whole travels as 0 x 0
        e.width = width;
        e.height = height;
        e.pixels.resize(size_t(width) * height);
        // Bottom row first on the wire.
        for (size_t y = 0; y < height; ++y) {
            const uint8_t* row = bgr.data() + (size_t(height) - 1 - y) * width * 3;
            uint32_t* out = e.pixels.data() + y * width;
            for (size_t x = 0; x < width; ++x)
                out[x] = uint32_t(row[3 * x]) | uint32_t(row[3 * x + 1]) << 8 | uint32_t(row[3 * x + 2]) << 16;
        }
        return e;
    });
}

std::vector<panel::RAppProgram> decodeAppList(int32_t count, std::span<const uint8_t> data) {
    return walk<panel::RAppProgram>(count, data, [](common::ByteReader& r) -> std::optional<panel::RAppProgram> {
        panel::RAppProgram p;
        p.ID_u64 = r.u64();
        if (r.failed()) return std::nullopt;
        if (!readStrings(r, {&p.Name_s16, &p.EXE_s16, &p.Param_s16, &p.AlarmContent_s16})) return std::nullopt;
        return p;
    });
}

}  // namespace console
