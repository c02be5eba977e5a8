#include "host/core/depot/depot_wire.h"

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "host/core/depot/depot_kinds.h"

namespace depot {

namespace {
constexpr size_t kSmallestEntry = 4 + 2;  // word and an empty name's NUL

void writeName(common::ByteWriter& w, std::u16string_view name) {
    for (const char16_t c : name) w.u16(c);
    w.u16(0);
}

uint16_t nameBytes(std::u16string_view name) { return static_cast<uint16_t>(2 * name.size() + 2); }

std::optional<NamedEntry> readEntry(common::ByteReader& r) {
    const uint32_t word = r.u32();
    const uint8_t kind = static_cast<uint8_t>(word & 0xFF);
    const uint16_t length = static_cast<uint16_t>(word >> 16);
    if (r.failed() || kind >= kTransferKindCount || length < 2 || length % 2 != 0) return std::nullopt;
    const auto bytes = r.bytes(length);
    if (r.failed()) return std::nullopt;
    NamedEntry entry{kind, {}};
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t c = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (c == 0) break;
        entry.name.push_back(c);
    }
    return entry;
}
}  // namespace

std::vector<uint8_t> fileHead(uint64_t size, uint8_t kind, std::u16string_view name) {
    common::ByteWriter w;
    w.u64(size);
    w.u32(0);
    w.u8(0);
    w.u8(kind);
    w.u16(nameBytes(name));
    writeName(w, name);
    return w.take();
}

std::array<uint8_t, kFileHeadSize> endMark() {
    std::array<uint8_t, kFileHeadSize> mark{};
    mark[12] = 1;
    mark[13] = kEndMarkKind;
    return mark;
}

std::vector<uint8_t> fileList(const std::vector<NamedEntry>& entries) {
    common::ByteWriter w;
    w.u32(0);
    uint32_t count = 0;
    for (const auto& entry : entries) {
        if (entry.name.size() > kMaxNameCharacters) continue;
        w.u32(entry.kind | (static_cast<uint32_t>(nameBytes(entry.name)) << 16));
        writeName(w, entry.name);
        ++count;
    }
    w.patchU32(0, count);
    return w.take();
}

FileRequest parseFileRequest(std::span<const uint8_t> message, size_t countOffset) {
    const size_t entriesOffset = countOffset + 4;
    FileRequest request;
    const auto head = RMessageHead_Head::read(message);
    if (!head || head->Head_r.Size_u32 > message.size() || head->Head_r.Size_u32 < entriesOffset)
        return request;
    const auto body = message.first(head->Head_r.Size_u32);
    common::ByteReader r(body);
    r.skip(countOffset);
    const int32_t count = r.i32();
    const size_t room = body.size() - entriesOffset;
    if (count <= 0 || static_cast<size_t>(count) > room / kSmallestEntry) return request;
    for (int32_t i = 0; i < count; ++i) {
        auto entry = readEntry(r);
        if (!entry) {
            request.outcome = FileRequest::Outcome::BadEntry;
            request.entries.clear();
            return request;
        }
        request.entries.push_back(std::move(*entry));
    }
    request.outcome = FileRequest::Outcome::Entries;
    return request;
}

}  // namespace depot
