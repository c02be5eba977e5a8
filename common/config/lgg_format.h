#pragma once
// The language library Bin/Lgg/LGG.llb (little-endian):
//   RLanguageHeadHead (132 bytes), then LanguageCounts_n32 RLanguageInfo records
//   (168 bytes each); per language, at its Offset_n32, ItemCounts_n32 i32 byte
//   lengths of its texts, directly followed by its text block of Size_n32 bytes:
//   the texts as UTF-16LE without NULs, one after the other, scrambled.
// The tool that makes the library and the manager that reads it both go through
// this file, so the two can never disagree on the layout or the scrambling.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/base/bytes.h"

namespace common::lgg {

constexpr size_t kHeadBytes = 132;
constexpr size_t kLanguageInfoBytes = 168;

struct RLanguageHeadHead {
    int32_t LanguageCounts_n32 = 0;
    std::u16string Version_ac16;          // 16 UTF-16 units
    std::u16string FileDescription_ac16;  // 16
    std::u16string CompanyName_ac16;      // 32
};

struct RLanguageInfo {
    int32_t Size_n32 = 0;        // bytes of the text block
    int32_t Offset_n32 = 0;      // file offset of the item-length table
    int32_t ItemCounts_n32 = 0;
    uint32_t ID_u32 = 0;         // Windows language id
    std::u16string Name_ac16;     // 24 units, shown to the operator
    std::u16string Name_CN_ac16;  // 20 units, the name in Chinese
    std::u16string Memo_ac16;     // 32 units
};

// The texts are only scrambled, not protected: a casual look into the file
// should not show them, nothing more. Each text block is XORed with the top byte
// of a 32-bit linear congruential generator (x = x * 1664525 + 1013904223)
// started from kScrambleKey at the block's first byte. XOR makes the step its
// own inverse, so this one function both scrambles and unscrambles.
constexpr uint32_t kScrambleKey = 0x4C474731;  // "LGG1"
void scrambleTextBlock(std::span<uint8_t> block);

void writeHead(ByteWriter& w, const RLanguageHeadHead& head);
void writeLanguageInfo(ByteWriter& w, const RLanguageInfo& info);
RLanguageHeadHead readHead(ByteReader& r);      // check r.failed() afterwards
RLanguageInfo readLanguageInfo(ByteReader& r);  // check r.failed() afterwards

// One language as the tool hands it over: texts in item order (an empty text
// stands for a number that has none).
struct LanguageSource {
    uint32_t id = 0;
    std::u16string name;
    std::u16string nameCn;
    std::u16string memo;
    std::vector<std::u16string> items;
};
std::vector<uint8_t> buildLibrary(const RLanguageHeadHead& head,
                                  const std::vector<LanguageSource>& languages);

// What the manager keeps of one language: item lengths, their start offsets
// into the unscrambled block, and the block.
struct LanguageTexts {
    std::vector<int32_t> lengths;
    std::vector<int32_t> offsets;
    std::vector<uint8_t> content;
};
// Reads and unscrambles one language of a whole library file; every offset and
// size is checked against the file. nullopt with a reason in *error when the
// record points outside the file or its lengths do not fit its block.
std::optional<LanguageTexts> readLanguageTexts(std::span<const uint8_t> file,
                                               const RLanguageInfo& info, std::string* error);

}  // namespace common::lgg
