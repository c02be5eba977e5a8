#pragma once
// Windows language ids (LCIDs), which the language library and the links between
// the programs carry: the families the language manager falls back through, and
// the id of the system's own language.
#include <cstdint>
#include <optional>
#include <string_view>

namespace common {

constexpr uint32_t kEnglishId = 1033;
constexpr uint32_t kChineseGbId = 2052;
constexpr uint32_t kChineseBigId = 3076;

// The id that stands for the family of `id` (2057 English UK -> 1033), or
// nullopt when `id` belongs to no family.
std::optional<uint32_t> familyRepresentative(uint32_t id);

// A locale name as "en_GB", "zh_CN.UTF-8" or "de" to its language id; the bare
// language when the country is not known; English (US) for "C", "POSIX" and
// anything unknown, as a system without a language setting reads.
uint32_t languageIdForLocaleName(std::string_view name);

// The system's default user interface language as a language id.
uint32_t systemDefaultLanguageId();

}  // namespace common
