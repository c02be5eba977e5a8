#include "common/config/lgg_format.h"

namespace common::lgg {

void scrambleTextBlock(std::span<uint8_t> block) {
    uint32_t x = kScrambleKey;
    for (auto& b : block) {
        x = x * 1664525u + 1013904223u;
        b ^= static_cast<uint8_t>(x >> 24);
    }
}

void writeHead(ByteWriter& w, const RLanguageHeadHead& head) {
    w.i32(head.LanguageCounts_n32);
    w.fixedUtf16(head.Version_ac16, 16);
    w.fixedUtf16(head.FileDescription_ac16, 16);
    w.fixedUtf16(head.CompanyName_ac16, 32);
}

void writeLanguageInfo(ByteWriter& w, const RLanguageInfo& info) {
    w.i32(info.Size_n32);
    w.i32(info.Offset_n32);
    w.i32(info.ItemCounts_n32);
    w.u32(info.ID_u32);
    w.fixedUtf16(info.Name_ac16, 24);
    w.fixedUtf16(info.Name_CN_ac16, 20);
    w.fixedUtf16(info.Memo_ac16, 32);
}

RLanguageHeadHead readHead(ByteReader& r) {
    RLanguageHeadHead head;
    head.LanguageCounts_n32 = r.i32();
    head.Version_ac16 = r.fixedUtf16(16);
    head.FileDescription_ac16 = r.fixedUtf16(16);
    head.CompanyName_ac16 = r.fixedUtf16(32);
    return head;
}

RLanguageInfo readLanguageInfo(ByteReader& r) {
    RLanguageInfo info;
    info.Size_n32 = r.i32();
    info.Offset_n32 = r.i32();
    info.ItemCounts_n32 = r.i32();
    info.ID_u32 = r.u32();
    info.Name_ac16 = r.fixedUtf16(24);
    info.Name_CN_ac16 = r.fixedUtf16(20);
    info.Memo_ac16 = r.fixedUtf16(32);
    return info;
}

namespace {

std::vector<uint8_t> scrambledBlock(const std::vector<std::u16string>& items) {
    ByteWriter w;
    for (const auto& text : items)
        for (const char16_t c : text) w.u16(c);
    auto block = w.take();
    scrambleTextBlock(block);
    return block;
}

}  // namespace

std::vector<uint8_t> buildLibrary(const RLanguageHeadHead& head,
                                  const std::vector<LanguageSource>& languages) {
    RLanguageHeadHead h = head;
    h.LanguageCounts_n32 = static_cast<int32_t>(languages.size());
    ByteWriter w;
    writeHead(w, h);
    size_t offset = kHeadBytes + languages.size() * kLanguageInfoBytes;
    std::vector<std::vector<uint8_t>> blocks;
    for (const auto& language : languages) {
        blocks.push_back(scrambledBlock(language.items));
        RLanguageInfo info{static_cast<int32_t>(blocks.back().size()), static_cast<int32_t>(offset),
                           static_cast<int32_t>(language.items.size()), language.id,
                           language.name, language.nameCn, language.memo};
        writeLanguageInfo(w, info);
        offset += 4 * language.items.size() + blocks.back().size();
    }
    for (size_t i = 0; i < languages.size(); ++i) {
        for (const auto& text : languages[i].items) w.i32(static_cast<int32_t>(2 * text.size()));
        w.bytes(blocks[i]);
    }
    return w.take();
}

namespace {

bool fail(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return false;
}

// Lengths must be whole UTF-16 characters and together fit into the block.
bool startOffsets(LanguageTexts& t, size_t blockSize, std::string* error) {
    uint64_t at = 0;
    t.offsets.reserve(t.lengths.size());
    for (size_t k = 0; k < t.lengths.size(); ++k) {
        const int32_t len = t.lengths[k];
        if (len < 0 || len % 2 != 0)
            return fail(error, "text " + std::to_string(k) + " has the length " + std::to_string(len));
        t.offsets.push_back(static_cast<int32_t>(at));
        at += static_cast<uint64_t>(len);
        if (at > blockSize)
            return fail(error, "the texts up to " + std::to_string(k) + " need " + std::to_string(at) +
                                   " bytes, the block holds " + std::to_string(blockSize));
    }
    return true;
}

}  // namespace

std::optional<LanguageTexts> readLanguageTexts(std::span<const uint8_t> file,
                                               const RLanguageInfo& info, std::string* error) {
    if (info.Offset_n32 < 0 || info.ItemCounts_n32 < 0 || info.Size_n32 < 0) {
        fail(error, "negative offset, count or size");
        return std::nullopt;
    }
    const uint64_t tableEnd = static_cast<uint64_t>(info.Offset_n32) + 4ull * info.ItemCounts_n32;
    const uint64_t blockEnd = tableEnd + static_cast<uint64_t>(info.Size_n32);
    if (blockEnd > file.size()) {
        fail(error, "texts end at byte " + std::to_string(blockEnd) + " of a " +
                        std::to_string(file.size()) + "-byte file");
        return std::nullopt;
    }
    ByteReader r(file.subspan(static_cast<size_t>(info.Offset_n32)));
    LanguageTexts t;
    t.lengths.reserve(static_cast<size_t>(info.ItemCounts_n32));
    for (int32_t k = 0; k < info.ItemCounts_n32; ++k) t.lengths.push_back(r.i32());
    const auto block = r.bytes(static_cast<size_t>(info.Size_n32));
    if (r.failed()) {  // cannot happen after the check above; kept as the last guard
        fail(error, "short read");
        return std::nullopt;
    }
    if (!startOffsets(t, block.size(), error)) return std::nullopt;
    t.content.assign(block.begin(), block.end());
    scrambleTextBlock(t.content);
    return t;
}

}  // namespace common::lgg
