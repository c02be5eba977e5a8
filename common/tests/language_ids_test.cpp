#include "common/config/language_ids.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct Family {
    uint32_t id;
    std::optional<uint32_t> representative;
};

class LanguageFamilies : public ::testing::TestWithParam<Family> {};

TEST_P(LanguageFamilies, LeadToTheirRepresentative) {
    EXPECT_EQ(common::familyRepresentative(GetParam().id), GetParam().representative)
        << GetParam().id;
}

INSTANTIATE_TEST_SUITE_P(
    Ids, LanguageFamilies,
    ::testing::Values(Family{1033, 1033}, Family{2057, 1033}, Family{1033 + 12 * 1024, 1033},
                      Family{1033 + 13 * 1024, std::nullopt}, Family{1025 + 15 * 1024, 1025},
                      Family{1028, 3076}, Family{5124, 3076}, Family{2052, std::nullopt},
                      Family{1034, 3082}, Family{1034 + 19 * 1024, 3082}, Family{2058, 3082},
                      Family{6156, 1036}, Family{3131, 2107}, Family{4155, 5179},
                      Family{6203, 7227}, Family{1049, std::nullopt}, Family{0, std::nullopt}));

struct Locale {
    const char* name;
    uint32_t id;
};

class LocaleNames : public ::testing::TestWithParam<Locale> {};

TEST_P(LocaleNames, GiveTheirLanguageId) {
    EXPECT_EQ(common::languageIdForLocaleName(GetParam().name), GetParam().id) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Names, LocaleNames,
    ::testing::Values(Locale{"en_GB.UTF-8", 2057}, Locale{"en_US", 1033}, Locale{"zh_CN.UTF-8", 2052},
                      Locale{"zh_TW", 1028}, Locale{"zh-HK", 3076}, Locale{"de_DE@euro", 1031},
                      Locale{"de_LU", 1031}, Locale{"fr_CA", 3084}, Locale{"C", 1033},
                      Locale{"POSIX", 1033}, Locale{"", 1033}, Locale{"xx_YY", 1033},
                      Locale{"_", 1033}));

}  // namespace
