#include "common/config/lgg_format.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace {

TEST(LggFormat, ScramblingTwiceGivesThePlainTextBack) {
    std::vector<uint8_t> plain(1000);
    std::iota(plain.begin(), plain.end(), 0);
    auto block = plain;
    common::lgg::scrambleTextBlock(block);
    EXPECT_NE(block, plain);
    size_t unchanged = 0;
    for (size_t i = 0; i < plain.size(); ++i) unchanged += block[i] == plain[i];
    EXPECT_LT(unchanged, 20u);  // about 1 in 256 by chance
    common::lgg::scrambleTextBlock(block);
    EXPECT_EQ(block, plain);
}

TEST(LggFormat, RecordsHaveTheirFixedSizes) {
    common::ByteWriter w;
    common::lgg::writeHead(w, {2, u"1.0", u"d", u"c"});
    EXPECT_EQ(w.size(), common::lgg::kHeadBytes);
    common::lgg::writeLanguageInfo(w, {1, 2, 3, 1033, u"English", u"英语", u"m"});
    EXPECT_EQ(w.size(), common::lgg::kHeadBytes + common::lgg::kLanguageInfoBytes);
    common::ByteReader r(w.data());
    EXPECT_EQ(common::lgg::readHead(r).LanguageCounts_n32, 2);
    const auto info = common::lgg::readLanguageInfo(r);
    EXPECT_FALSE(r.failed());
    EXPECT_EQ(info.ID_u32, 1033u);
    EXPECT_EQ(info.Name_CN_ac16, u"英语");
}

TEST(LggFormat, TextBlockHoldsNoReadableText) {
    const std::u16string word = u"Password";
    const auto file = common::lgg::buildLibrary({}, {{1033, u"English", u"", u"", {word}}});
    const std::string bytes(file.begin(), file.end());
    EXPECT_EQ(bytes.find(std::string("P\0a\0s\0s", 7)), std::string::npos);
    std::string fault;
    ASSERT_EQ(file.size(), common::lgg::kHeadBytes + common::lgg::kLanguageInfoBytes + 4 + 16);
    common::ByteReader r(file);
    common::lgg::readHead(r);
    const auto texts = common::lgg::readLanguageTexts(file, common::lgg::readLanguageInfo(r), &fault);
    ASSERT_TRUE(texts) << fault;
    EXPECT_EQ(texts->lengths, std::vector<int32_t>{16});
    EXPECT_EQ(texts->content[0], 'P');
}

}  // namespace
