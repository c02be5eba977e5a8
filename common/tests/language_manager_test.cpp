#include "common/config/language_manager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/base/bytes.h"
#include "common/config/lgg_format.h"
#include "platform/text.h"
#include "testsupport/scratch.h"

namespace {

// Language libraries made for the tests: each text says which language and
// number it is ("1033:5"), so a failure shows at once which texts were loaded.
constexpr int kItems = 8;
constexpr int kGap = 5;  // a number with no text, as the build leaves absent numbers

std::string textOf(uint32_t id, int number) {
    return std::to_string(id) + ":" + std::to_string(number);
}

std::vector<uint8_t> library(const std::vector<uint32_t>& ids) {
    std::vector<common::lgg::LanguageSource> languages;
    for (const uint32_t id : ids) {
        common::lgg::LanguageSource l{id, platform::toUtf16("name " + std::to_string(id)), u"名", u"", {}};
        for (int n = 0; n < kItems; ++n)
            l.items.push_back(n == kGap ? std::u16string() : platform::toUtf16(textOf(id, n)));
        languages.push_back(std::move(l));
    }
    return common::lgg::buildLibrary({0, u"1.0", u"test", u"test"}, languages);
}

void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> idBytes(uint32_t id) {
    common::ByteWriter w;
    w.u32(id);
    return w.take();
}

// The id LGG.ifm holds, or nullopt when it is missing or not 4 bytes.
std::optional<uint32_t> rememberedId(const std::filesystem::path& ifm) {
    std::ifstream in(ifm, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() != 4) return std::nullopt;
    common::ByteReader r(bytes);
    return r.u32();
}

uint32_t gSystemLanguage = 1033;
uint32_t systemLanguage() { return gSystemLanguage; }

// A copy of the staged tree whose language library a test replaces.
class LanguageTree {
public:
    std::filesystem::path llb() const { return tree_.path() / "Bin" / "Lgg" / "LGG.llb"; }
    std::filesystem::path ifm() const { return tree_.path() / "System" / "Lgg" / "LGG.ifm"; }
    void setLibrary(const std::vector<uint8_t>& bytes) const { writeBytes(llb(), bytes); }
    void remember(uint32_t id) const { writeBytes(ifm(), idBytes(id)); }
    TLanguageManager manager(uint32_t system = 1033) const {
        gSystemLanguage = system;
        return TLanguageManager(tree_.path(), systemLanguage);
    }

private:
    testsupport::ScratchTree tree_;
};

std::string text(const TLanguageManager& m, int32_t number) {
    return platform::toUtf8(m.GetItemName(number));
}

struct Choice {
    const char* name;
    std::vector<uint32_t> library;
    std::optional<uint32_t> remembered;
    uint32_t system;
    uint32_t currentId;  // what the manager reports
    uint32_t textsOf;    // whose texts it loaded
};

class ChoosingAtStart : public ::testing::TestWithParam<Choice> {};

TEST_P(ChoosingAtStart, LoadsTheLanguageAndRemembersIt) {
    const auto& c = GetParam();
    LanguageTree tree;
    tree.setLibrary(library(c.library));
    if (c.remembered) tree.remember(*c.remembered);
    const auto m = tree.manager(c.system);
    ASSERT_TRUE(m.IsOpen());
    EXPECT_EQ(m.GetCurrentLanguageID_u32p(), c.currentId);
    EXPECT_EQ(m.GetItemCounts_n32p(), kItems);
    EXPECT_EQ(text(m, 0), textOf(c.textsOf, 0));
    EXPECT_EQ(text(m, kItems - 1), textOf(c.textsOf, kItems - 1));
    EXPECT_EQ(rememberedId(tree.ifm()), c.currentId);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChoosingAtStart,
    ::testing::Values(
        Choice{"UkEnglishKeepsItsIdWithEnglishTexts", {1033, 2052}, {}, 2057, 2057, 1033},
        Choice{"TaiwanSystemGetsEnglish", {1033, 2052}, {}, 1028, 1033, 1033},
        Choice{"SingaporeTraditionalGetsEnglish", {1033, 2052}, {}, 4100, 1033, 1033},
        Choice{"MacaoSystemGetsEnglish", {1033, 2052}, {}, 5124, 1033, 1033},
        Choice{"HongKongWithoutTraditionalGetsEnglish", {1033, 2052}, {}, 3076, 1033, 1033},
        Choice{"ChineseSystemGetsChinese", {1033, 2052}, {}, 2052, 2052, 2052},
        Choice{"RememberedBeatsSystem", {1033, 2052}, 2052, 1033, 2052, 2052},
        Choice{"RememberedUnknownGetsEnglish", {2052, 1033}, 1049, 2052, 1033, 1033},
        Choice{"NoEnglishGetsTheFirst", {2052, 1041}, 1049, 1033, 2052, 2052},
        Choice{"FamilyMemberStandsIn", {1033, 3082}, {}, 2058, 2058, 3082},
        Choice{"ChineseFirstInFile", {2052, 1033}, {}, 2052, 2052, 2052}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LanguageManager, RememberedLanguageSizedWronglyFallsBackToTheSystem) {
    for (const size_t size : {0, 3, 5, 8}) {
        LanguageTree tree;
        tree.setLibrary(library({1033, 2052}));
        writeBytes(tree.ifm(), std::vector<uint8_t>(size, 0x04));
        const auto m = tree.manager(2052);
        EXPECT_EQ(m.GetCurrentLanguageID_u32p(), 2052u) << size << " bytes";
        EXPECT_EQ(rememberedId(tree.ifm()), 2052u) << size << " bytes";
    }
}

TEST(LanguageManager, SwitchingIsRememberedByTheNextManager) {
    LanguageTree tree;
    tree.setLibrary(library({1033, 2052}));
    std::vector<uint32_t> told;
    {
        auto m = tree.manager(1033);
        m.SetOnLanguageChosen([&](uint32_t id) { told.push_back(id); });
        m.SetCurrentLanguageID_u32p(2052);
        EXPECT_EQ(text(m, 3), textOf(2052, 3));
        m.SetCurrentLanguageID_u32p(1049);  // not in the library: English
        EXPECT_EQ(m.GetCurrentLanguageID_u32p(), 1033u);
        m.SetCurrentLanguageID_u32p(2052);
    }
    EXPECT_EQ(told, (std::vector<uint32_t>{2052, 1033, 2052}));
    const auto again = tree.manager(1033);
    EXPECT_EQ(again.GetCurrentLanguageID_u32p(), 2052u);
    EXPECT_EQ(text(again, 3), textOf(2052, 3));
}

TEST(LanguageManager, AnswersEmptyOutsideItsNumbers) {
    LanguageTree tree;
    tree.setLibrary(library({1033, 2052}));
    const auto m = tree.manager();
    EXPECT_EQ(text(m, kItems), "");  // equal to ItemCounts_n32
    EXPECT_EQ(text(m, -1), "");
    EXPECT_EQ(text(m, kGap), "");
    EXPECT_EQ(text(m, kGap), "");  // asked again: still empty (reported once)
    EXPECT_EQ(text(m, kGap + 1), textOf(1033, kGap + 1));
    EXPECT_EQ(m.GetLanguageID(-1), 0u);
    EXPECT_EQ(m.GetLanguageID(2), 0u);
    EXPECT_EQ(m.GetLanguageID(1), 2052u);
}

TEST(LanguageManager, FindsLanguagesThroughTheirFamily) {
    LanguageTree tree;
    tree.setLibrary(library({2052, 1033}));
    const auto m = tree.manager();
    EXPECT_EQ(m.GetLanguageCounts_n32p(), 2);
    EXPECT_EQ(m.GetLanguageIndex(1033), 1);
    EXPECT_EQ(m.GetLanguageIndex(2057), 1);
    EXPECT_EQ(m.GetLanguageIndex(2052), 0);
    EXPECT_EQ(m.GetLanguageIndex(1028), -1);  // traditional Chinese is not simplified
    EXPECT_EQ(m.GetLanguageIndex(1049), -1);
    EXPECT_EQ(platform::toUtf8(m.GetLanguageName(3081)), "name 1033");
    EXPECT_EQ(m.GetLanguageName(1049), u"");
}

TEST(LanguageManager, WithoutALibraryEverythingIsEmpty) {
    LanguageTree tree;
    std::filesystem::remove(tree.llb());
    auto m = tree.manager();
    EXPECT_FALSE(m.IsOpen());
    EXPECT_EQ(m.GetLanguageCounts_n32p(), 1);  // the default until a library is read
    EXPECT_EQ(m.GetLanguageID(0), 0u);
    EXPECT_EQ(m.GetLanguageName(1033), u"");
    EXPECT_EQ(m.GetCurrentLanguageID_u32p(), TLanguageManager::kNoLanguage);
    m.SetCurrentLanguageID_u32p(1033);
    EXPECT_EQ(m.GetCurrentLanguageID_u32p(), TLanguageManager::kNoLanguage);
    EXPECT_EQ(text(m, 0), "");
    EXPECT_TRUE(std::filesystem::is_directory(tree.ifm().parent_path()));
    EXPECT_FALSE(std::filesystem::exists(tree.ifm()));
}

TEST(LanguageManager, CloseForgetsAndRefreshReadsTheLibraryAgain) {
    LanguageTree tree;
    tree.setLibrary(library({1033}));
    auto m = tree.manager();
    m.Close();
    EXPECT_FALSE(m.IsOpen());
    EXPECT_EQ(m.GetLanguageCounts_n32p(), 0);
    EXPECT_EQ(m.GetItemCounts_n32p(), 0);
    EXPECT_EQ(text(m, 0), "");
    tree.setLibrary(library({1033, 2052}));
    tree.remember(2052);
    m.Refresh();
    EXPECT_EQ(m.GetLanguageCounts_n32p(), 2);
    EXPECT_EQ(text(m, 0), textOf(2052, 0));
}

// Library layout of two languages of kItems texts: head 132, records 2 x 168,
// then per language kItems lengths and its block.
constexpr size_t kRecordsEnd = 132 + 2 * 168;
constexpr size_t kFirstBlockSize = (kItems - 1) * 12;  // seven "1033:n" texts of 6 characters
constexpr size_t kFirstEnd = kRecordsEnd + 4 * kItems + kFirstBlockSize;

struct Cut {
    const char* name;
    size_t bytes;
    bool open;
    bool englishTexts;  // the first language still reads
};

class CutLibrary : public ::testing::TestWithParam<Cut> {};

TEST_P(CutLibrary, GivesEmptyTextsNeverACrash) {
    const auto& c = GetParam();
    LanguageTree tree;
    auto bytes = library({1033, 2052});
    ASSERT_EQ(kFirstEnd + 4 * kItems + kFirstBlockSize, bytes.size());
    bytes.resize(c.bytes);
    tree.setLibrary(bytes);
    auto m = tree.manager(1033);
    EXPECT_EQ(m.IsOpen(), c.open);
    EXPECT_EQ(m.GetLanguageCounts_n32p(), c.open ? 2 : 0);
    EXPECT_EQ(text(m, 1), c.englishTexts ? textOf(1033, 1) : "");
    EXPECT_EQ(rememberedId(tree.ifm()), c.englishTexts ? std::optional<uint32_t>(1033) : std::nullopt);
    m.SetCurrentLanguageID_u32p(2052);  // its block is always cut
    EXPECT_EQ(m.GetItemCounts_n32p(), 0);
    EXPECT_EQ(text(m, 1), "");
}

INSTANTIATE_TEST_SUITE_P(
    Points, CutLibrary,
    ::testing::Values(Cut{"Empty", 0, false, false}, Cut{"OneByte", 1, false, false},
                      Cut{"InsideHead", 131, false, false}, Cut{"HeadOnly", 132, false, false},
                      Cut{"OneRecord", 132 + 168, false, false},
                      Cut{"SecondRecordShort", kRecordsEnd - 1, false, false},
                      Cut{"RecordsOnly", kRecordsEnd, true, false},
                      Cut{"InsideLengths", kRecordsEnd + 6, true, false},
                      Cut{"InsideFirstBlock", kFirstEnd - 1, true, false},
                      Cut{"FirstLanguageWhole", kFirstEnd, true, true},
                      Cut{"LastByteMissing", kFirstEnd + 4 * kItems + kFirstBlockSize - 1, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct Damage {
    const char* name;
    size_t offset;  // of the i32 to overwrite
    int32_t value;
    bool open;
};

class DamagedLibrary : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedLibrary, IsRefusedWithEmptyTexts) {
    const auto& d = GetParam();
    LanguageTree tree;
    auto bytes = library({1033, 2052});
    common::ByteWriter patch(bytes);
    patch.patchU32(d.offset, static_cast<uint32_t>(d.value));
    tree.setLibrary(bytes);
    const auto m = tree.manager(1033);
    EXPECT_EQ(m.IsOpen(), d.open);
    EXPECT_EQ(m.GetItemCounts_n32p(), 0);
    EXPECT_EQ(text(m, 1), "");
    EXPECT_FALSE(std::filesystem::exists(tree.ifm()));
}

constexpr size_t kEnglishRecord = 132;  // Size_n32, Offset_n32, ItemCounts_n32, ID_u32
constexpr size_t kEnglishLengths = kRecordsEnd;

INSTANTIATE_TEST_SUITE_P(
    Fields, DamagedLibrary,
    ::testing::Values(Damage{"NoLanguages", 0, 0, false}, Damage{"NegativeCount", 0, -1, false},
                      Damage{"CountBeyondFile", 0, 1000000, false},
                      Damage{"NegativeSize", kEnglishRecord, -2, true},
                      Damage{"SizeBeyondFile", kEnglishRecord, 0x7FFFFFFF, true},
                      Damage{"NegativeOffset", kEnglishRecord + 4, -4, true},
                      Damage{"OffsetBeyondFile", kEnglishRecord + 4, 0x7FFFFFF0, true},
                      Damage{"NegativeItemCount", kEnglishRecord + 8, -1, true},
                      Damage{"ItemCountBeyondFile", kEnglishRecord + 8, 0x3FFFFFFF, true},
                      Damage{"OddLength", kEnglishLengths, 11, true},
                      Damage{"NegativeLength", kEnglishLengths + 4, -12, true},
                      Damage{"LengthsBeyondBlock", kEnglishLengths + 8, 1000, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LanguageManager, KeepsTheLanguageKindItIsGiven) {
    LanguageTree tree;
    auto m = tree.manager();
    EXPECT_EQ(m.GetLanguageKind_n32p(), 3);
    m.SetLanguageKind_n32p(0);
    EXPECT_EQ(m.GetLanguageKind_n32p(), 0);
}

TEST(LanguageManagerIfm, FailedWriteOfTheRememberedLanguageIsIgnored) {
    LanguageTree tree;
    tree.setLibrary(library({1033, 2052}));
    std::filesystem::create_directories(tree.ifm() / "in-the-way");  // rename cannot replace it
    auto m = tree.manager(1033);
    m.SetCurrentLanguageID_u32p(2052);
    EXPECT_EQ(m.GetCurrentLanguageID_u32p(), 2052u);
    EXPECT_EQ(text(m, 2), textOf(2052, 2));
}

}  // namespace
