#include "common/config/language_ids.h"

#include <QLocale>

#include <string>
#include <vector>

namespace common {
namespace {

struct LanguageFamily {
    uint32_t representative;
    std::vector<uint32_t> members;
};

// The ids primary + 1024·k, k = 0 … count − 1: every country of one language.
std::vector<uint32_t> everyCountry(uint32_t primary, uint32_t count) {
    std::vector<uint32_t> ids;
    for (uint32_t k = 0; k < count; ++k) ids.push_back(primary + 1024 * k);
    return ids;
}

const std::vector<LanguageFamily>& families() {
    static const std::vector<LanguageFamily> table = {
        {1025, everyCountry(1025, 16)},             // Arabic
        {3076, {1028, 3076, 4100, 5124}},           // Chinese, traditional script
        {1031, {1031, 2055, 3079, 4103, 5127}},     // German
        {1033, everyCountry(1033, 13)},             // English
        {3082, everyCountry(1034, 20)},             // Spanish
        {1036, {1036, 2060, 3084, 4108, 5132, 6156}},  // French
        {1040, {1040, 2064}}, {1042, {1042, 2066}}, {1043, {1043, 2067}},
        {1044, {1044, 2068}}, {1046, {1046, 2070}}, {1053, {1053, 2077}},
        {1056, {1056, 2080}}, {1063, {1063, 2087}}, {2107, {1083, 2107, 3131}},
        {1086, {1086, 2110}}, {1091, {1091, 2115}}, {1131, {1131, 2155, 3179}},
        {2074, {2074, 6170, 7194}}, {5179, {4155, 5179}}, {7227, {6203, 7227}},
    };
    return table;
}

struct LocaleId {
    std::string_view name;  // "ll_CC", or "ll" for the language as a whole
    uint32_t id;
};

constexpr LocaleId kLocaleIds[] = {
    {"ar", 1025},    {"ar_SA", 1025}, {"ar_EG", 3073}, {"de", 1031},    {"de_DE", 1031},
    {"de_CH", 2055}, {"de_AT", 3079}, {"en", 1033},    {"en_US", 1033}, {"en_GB", 2057},
    {"en_AU", 3081}, {"en_CA", 4105}, {"en_NZ", 5129}, {"en_IE", 6153}, {"en_IN", 16393},
    {"es", 3082},    {"es_ES", 3082}, {"es_MX", 2058}, {"fr", 1036},    {"fr_FR", 1036},
    {"fr_BE", 2060}, {"fr_CA", 3084}, {"fr_CH", 4108}, {"it", 1040},    {"it_IT", 1040},
    {"ja", 1041},    {"ja_JP", 1041}, {"ko", 1042},    {"ko_KR", 1042}, {"nl", 1043},
    {"nl_NL", 1043}, {"nl_BE", 2067}, {"nb", 1044},    {"nb_NO", 1044}, {"pl", 1045},
    {"pt", 2070},    {"pt_BR", 1046}, {"pt_PT", 2070}, {"ru", 1049},    {"ru_RU", 1049},
    {"sv", 1053},    {"sv_SE", 1053}, {"th", 1054},    {"tr", 1055},    {"vi", 1066},
    {"zh", 2052},    {"zh_CN", 2052}, {"zh_SG", 4100}, {"zh_TW", 1028}, {"zh_HK", 3076},
    {"zh_MO", 5124},
};

std::optional<uint32_t> lookUpLocale(std::string_view name) {
    for (const auto& row : kLocaleIds)
        if (row.name == name) return row.id;
    return std::nullopt;
}

}  // namespace

std::optional<uint32_t> familyRepresentative(uint32_t id) {
    for (const auto& family : families())
        for (const uint32_t member : family.members)
            if (member == id) return family.representative;
    return std::nullopt;
}

uint32_t languageIdForLocaleName(std::string_view name) {
    name = name.substr(0, name.find_first_of(".@"));  // "zh_CN.UTF-8", "de_DE@euro"
    std::string normalised(name);
    for (auto& c : normalised)
        if (c == '-') c = '_';  // "zh-CN" as some tools write it
    if (const auto id = lookUpLocale(normalised)) return *id;
    if (const auto id = lookUpLocale(normalised.substr(0, normalised.find('_')))) return *id;
    return kEnglishId;
}

uint32_t systemDefaultLanguageId() {
    return languageIdForLocaleName(QLocale::system().name().toStdString());
}

}  // namespace common
