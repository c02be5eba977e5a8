// The panel's line files (ti.ifm, Ai.ifm) against texts with control
// characters, files that cannot be read whole, and lists long enough that
// their tiles are made a slice at a time.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "host/panel/lists/app_list_view.h"
#include "host/panel/lists/list_file_io.h"
#include "host/panel/lists/utf16_lines.h"
#include "host/panel/lists/website_list_view.h"
#include "platform/files.h"
#include "platform/secret_store.h"
#include "platform/text.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"
#include "testsupport/widget_app.h"

namespace {
using namespace panel;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Every C0 control character and DEL.
std::vector<char16_t> controlCharacters() {
    std::vector<char16_t> all;
    for (char16_t c = 0; c < 0x20; ++c) all.push_back(c);
    all.push_back(0x7F);
    return all;
}

// What a text reads back as: a line break cannot be kept in a line file.
std::u16string asStored(std::u16string text) {
    std::replace_if(text.begin(), text.end(), [](char16_t c) { return c == u'\r' || c == u'\n'; }, u' ');
    return text;
}

std::u16string with(char16_t c, std::u16string_view around) {
    std::u16string t(around);
    t.insert(t.size() / 2, 1, c);
    return t;
}

struct LineFiles : ::testing::Test {
    LineFiles() { testsupport::widgetApp(); }
    testsupport::ScratchTree tree;
    fs::path tvi = tree.path() / "System" / "TVI";
    platform::SecretStore store{tree.path() / "key" / "secret.key"};
};

// Each control character in every text line of a site, then a site after it
// with a password: both come back, the second whole, the first as it was
// (a line break as a space).
TEST_F(LineFiles, EveryControlCharacterRoundTripsWithoutShiftingTheNextSite) {
    for (char16_t c : controlCharacters()) {
        SCOPED_TRACE(static_cast<int>(c));
        RWebsiteSite odd{with(c, u"EvilName"), with(c, u"a.com/x"), 1, true, with(c, u"ann"), with(c, u"p w"),
                         true, 45, {}};
        RWebsiteSite next{u"next", u"b.com", 0, true, u"bob", u"s3cret", false, 30, {}};
        const std::vector<RWebsiteSite> sites{odd, next};
        const auto bytes = encodeWebsiteFile(sites, store);
        ASSERT_TRUE(bytes);
        const auto back = decodeWebsiteFile(*bytes, &store).sites;
        ASSERT_EQ(back.size(), 2u);
        RWebsiteSite expected = odd;
        expected.Name_s16 = asStored(odd.Name_s16);
        expected.Site_s16 = asStored(odd.Site_s16);
        expected.UserName_s16 = asStored(odd.UserName_s16);
        EXPECT_EQ(back[0], expected);
        EXPECT_EQ(back[1], next);

        const std::vector<RAppProgram> programs{{7, with(c, u"TwoLines"), with(c, u"/bin/x"), with(c, u"-a"), with(c, u"m")},
                                                {8, u"after", u"/bin/after", u"-n", u""}};
        const auto apps = decodeAppFile(encodeAppFile(programs), [] { return uint64_t{0}; });
        ASSERT_EQ(apps.size(), 2u);
        EXPECT_EQ(apps[0], (RAppProgram{7, asStored(programs[0].Name_s16), asStored(programs[0].EXE_s16),
                                        asStored(programs[0].Param_s16), asStored(programs[0].AlarmContent_s16)}));
        EXPECT_EQ(apps[1], programs[1]);
    }
}

TEST(LineBreaks, AreCarriageReturnsAndLineFeedsOnly) {
    for (char16_t c : controlCharacters())
        EXPECT_EQ(breaksLine(with(c, u"ab")), c == u'\r' || c == u'\n') << static_cast<int>(c);
    EXPECT_FALSE(breaksLine(u"\u2028\u0085"));
}

// A file larger than the lists read: it once handed over its first 16 MiB,
// which were decoded, shown and written back short at the next save.
TEST_F(LineFiles, AFileThatCannotBeReadWholeIsNotDecodedAndIsKeptAsBad) {
    fs::create_directories(tvi);
    const auto file = tvi / "ti.ifm";
    RWebsiteSite site{u"first", u"a.com", 0, false, u"", u"", false, 30, {}};
    const auto bytes = encodeWebsiteFile(std::vector{site}, store);
    ASSERT_TRUE(bytes);
    ASSERT_EQ(platform::replaceFile(file, *bytes), 0);
    // Sparse: the size without the writing.
    ASSERT_EQ(::truncate(file.c_str(), static_cast<off_t>(kMaxListFileBytes + 1)), 0);

    TWebsiteListView view(nullptr, {file, &store, {}, {}});
    view.Load();
    EXPECT_EQ(view.ItemCount_n32p(), 0);
    EXPECT_TRUE(view.Sites().empty());
    auto bad = file;
    bad += ".bad";
    ASSERT_TRUE(fs::exists(bad));
    EXPECT_EQ(fs::file_size(bad), kMaxListFileBytes + 1) << "kept whole";
    view.Add_ViewItem(u"new", u"n.com", 0, 730, 140, true);
    EXPECT_EQ(fs::file_size(bad), kMaxListFileBytes + 1) << "the next save leaves it alone";
    EXPECT_EQ(decodeWebsiteFile(platform::readFile(file, 1 << 20).bytes, &store).sites.size(), 1u);
}

TEST_F(LineFiles, AProgramFileThatCannotBeReadIsKeptAsBad) {
    const auto file = tvi / "Ai.ifm";
    fs::create_directories(file / "not-a-file");  // a read of a folder fails
    TAppListView view(nullptr, {file, [] { return uint64_t{1}; }, {}, {}});
    view.Load();
    EXPECT_EQ(view.ItemCount_n32p(), 0);
    auto bad = file;
    bad += ".bad";
    EXPECT_TRUE(fs::is_directory(bad / "not-a-file"));
}

// Far more sites than one slice makes: Load returns with the tiles still
// coming, while the list (saving, message 206) is already whole.
TEST_F(LineFiles, ALongListIsWholeAtOnceAndItsTilesFollowOnTheEventLoop) {
    constexpr size_t kSites = 3000;
    std::vector<RWebsiteSite> sites;
    for (size_t k = 0; k < kSites; ++k)
        sites.push_back({u"site " + platform::toUtf16(std::to_string(k)), u"s.com", 0, false, u"", u"", false, 30, {}});
    fs::create_directories(tvi);
    const auto file = tvi / "ti.ifm";
    ASSERT_EQ(platform::replaceFile(file, *encodeWebsiteFile(sites, store)), 0);

    TWebsiteListView view(nullptr, {file, &store, {}, {}});
    int changes = 0;
    view.OnItemChanged = [&](TWebsiteListView&) { ++changes; };
    view.Load();
    ASSERT_TRUE(view.Loading()) << "all tiles made before the event loop turned";
    EXPECT_LT(static_cast<size_t>(view.ItemCount_n32p()), kSites);
    EXPECT_EQ(view.Sites(), sites);
    EXPECT_EQ(websiteListMessage(view.Sites()), websiteListMessage(sites));
    ASSERT_TRUE(view.Save());
    EXPECT_EQ(decodeWebsiteFile(platform::readFile(file, 1 << 30).bytes, &store).sites, sites)
        << "a save while loading wrote a short list";
    EXPECT_EQ(changes, 0);

    ASSERT_TRUE(testsupport::waitDelivering([&] { return !view.Loading(); }, 120s));
    EXPECT_EQ(static_cast<size_t>(view.ItemCount_n32p()), kSites);
    EXPECT_EQ(view.Get_ViewItem(static_cast<int32_t>(kSites - 1))->Name_s16p(), sites.back().Name_s16);
    EXPECT_EQ(changes, 1) << "one change for the whole list";
}

TEST_F(LineFiles, AnEditWhileLoadingKeepsTheLoadedOrder) {
    constexpr size_t kSites = 2000;
    std::vector<RAppProgram> programs;
    for (size_t k = 0; k < kSites; ++k) programs.push_back({k + 1, u"p", u"/bin/p", u"", u""});
    fs::create_directories(tvi);
    const auto file = tvi / "Ai.ifm";
    ASSERT_EQ(platform::replaceFile(file, encodeAppFile(programs)), 0);
    TAppListView view(nullptr, {file, [] { return uint64_t{99999}; }, {}, {}});
    view.Load();
    ASSERT_TRUE(view.Loading());
    view.Add_ViewItem(u"last", u"/bin/last", u"", u"", 730, 200, true);
    EXPECT_FALSE(view.Loading());
    const auto saved = decodeAppFile(platform::readFile(file, 1 << 30).bytes, [] { return uint64_t{0}; });
    ASSERT_EQ(saved.size(), kSites + 1);
    EXPECT_EQ(saved.front().ID_u64, 1u);
    EXPECT_EQ(saved[kSites - 1].ID_u64, kSites);
    EXPECT_EQ(saved.back().Name_s16, u"last");
    view.Clear_ViewItem(true);
    EXPECT_TRUE(view.Programs().empty());
}

}  // namespace
