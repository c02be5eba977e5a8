// The panel's web sites: ti.ifm as it lies on disk (older files too), the
// sealed passwords, the list's selection and change events, message 206.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fstream>

#include "host/panel/kit/image.h"
#include "host/panel/kit/kit_resources.h"
#include "host/panel/lists/website_list_view.h"
#include "platform/files.h"
#include "platform/secret_store.h"
#include "testsupport/row_name.h"
#include "testsupport/scratch.h"
#include "testsupport/widget_app.h"

namespace {
using namespace panel;
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes utf16(std::u16string_view text) {
    Bytes b;
    for (char16_t c : text) {
        b.push_back(static_cast<uint8_t>(c));
        b.push_back(static_cast<uint8_t>(c >> 8));
    }
    return b;
}

// Seven lines per site, CR LF after each.
Bytes lines(std::initializer_list<std::u16string_view> all) {
    std::u16string text;
    for (auto l : all) (text += l) += u"\r\n";
    return utf16(text);
}

bool holds(const Bytes& hay, const Bytes& needle) {
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

struct Sites : ::testing::Test {
    Sites() { testsupport::widgetApp(); }
    testsupport::ScratchTree tree;
    fs::path file = tree.path() / "System" / "TVI" / "ti.ifm";
    platform::SecretStore store{tree.path() / "key" / "secret.key"};

    std::unique_ptr<TWebsiteListView> loaded() {
        auto view = std::make_unique<TWebsiteListView>(nullptr, TWebsiteListView::Links{file, &store, {}, {}});
        view->Load();
        return view;
    }
    void write(const Bytes& b) {
        fs::create_directories(file.parent_path());
        ASSERT_EQ(platform::replaceFile(file, b), 0);
    }
    Bytes onDisk() const { return platform::readFile(file, 1 << 20).bytes; }
};

// What line 3 and line 7 of one site load as.
struct LineCase {
    const char* name;
    std::u16string_view browser, timed;
    uint8_t browserKind;
    bool timedOn;
    uint32_t seconds;
};
class SiteLines : public Sites, public ::testing::WithParamInterface<LineCase> {};

TEST_P(SiteLines, LoadAsTheirValues) {
    const auto& c = GetParam();
    write(lines({u"n", u"http://s", c.browser, u"0", u"", u"", c.timed}));
    const auto sites = loaded()->Sites();
    ASSERT_EQ(sites.size(), 1u);
    EXPECT_EQ(sites[0].Browser_u8, c.browserKind);
    EXPECT_EQ(sites[0].TimedUpdate_b8, c.timedOn);
    EXPECT_EQ(sites[0].UpdateTime_u32, c.seconds);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SiteLines,
    ::testing::Values(LineCase{"edge", u"0", u"Y30", 0, true, 30}, LineCase{"other_kind", u"2", u"N5", 2, false, 5},
                      LineCase{"no_number", u"abc", u"N", 0, false, 30},
                      LineCase{"largest_kind", u"255", u"Y4294967295", 255, true, UINT32_MAX},
                      LineCase{"kind_past_a_byte", u"256", u"Y4294967296", 0, true, 30},
                      LineCase{"negative", u"-1", u"Y-1", 0, true, 30},
                      LineCase{"empty_lines", u"", u"", 0, false, 30},
                      LineCase{"trailing_text", u"1x", u"Y12s", 0, true, 30},
                      LineCase{"lower_case_y", u"1", u"y7", 1, false, 7}),
    testsupport::RowName());

TEST_F(Sites, AnIncompleteLastGroupIsLeftOut) {
    write(lines({u"一", u"http://a", u"0", u"1", u"u", u"", u"Y9", u"二", u"http://b", u"1", u"0", u"", u""}));
    const auto sites = loaded()->Sites();
    ASSERT_EQ(sites.size(), 1u);
    EXPECT_EQ(sites[0].Name_s16, u"一");
    EXPECT_TRUE(sites[0].AutoLogon_b8);
    EXPECT_EQ(sites[0].UserName_s16, u"u");
}

// An odd byte at the end is no character; the line before it still loads,
// and a last line without its CR LF counts.
TEST_F(Sites, AnOddByteCountReadsToTheLastWholeCharacter) {
    auto b = lines({u"n", u"s", u"1", u"0", u"", u"", u"Y"});
    b.resize(b.size() - 4);  // no CR LF after line 7
    b.push_back(0x41);
    write(b);
    auto sites = loaded()->Sites();
    ASSERT_EQ(sites.size(), 1u);
    EXPECT_TRUE(sites[0].TimedUpdate_b8);
    EXPECT_EQ(sites[0].UpdateTime_u32, 30u);
    EXPECT_EQ(utf16Lines(Bytes{0x41, 0, 0x42}), std::vector<std::u16string>{u"A"});
}

TEST_F(Sites, AMissingOrEmptyFileGivesAnEmptyListAndMakesTheFolder) {
    EXPECT_EQ(loaded()->ItemCount_n32p(), 0);
    EXPECT_TRUE(fs::is_directory(file.parent_path()));
    write({});
    EXPECT_EQ(loaded()->ItemCount_n32p(), 0);
}

// The file as written byte by byte, with the password sealed, and the
// same sites and passwords read back by a list made afresh.
TEST_F(Sites, SavedFileHoldsNoClearPasswordAndReadsBackTheSame) {
    auto view = loaded();
    auto* item = view->Add_ViewItem(u"Ünterwegs", u"http://x", 1, 730, 140, false);
    RWebsiteSite s = item->Site();
    s.AutoLogon_b8 = true;
    s.UserName_s16 = u"admin";
    s.Password_s16 = u"s3cr3t-Paß";
    s.TimedUpdate_b8 = true;
    s.UpdateTime_u32 = 45;
    item->SetSite(s);
    view->Add_ViewItem(u"empty", u"", 0, 730, 140, false);
    ASSERT_TRUE(view->Save());
    const auto bytes = onDisk();
    EXPECT_FALSE(holds(bytes, utf16(u"s3cr3t"))) << "clear password in ti.ifm";
    EXPECT_FALSE(holds(bytes, Bytes{'s', '3', 'c', 'r'}));
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_NE(bytes[0], 0xFF) << "no byte-order mark";
    const auto l = utf16Lines(bytes);
    ASSERT_EQ(l.size(), 14u);
    EXPECT_EQ(l[0], u"Ünterwegs");
    EXPECT_EQ(l[2], u"1");
    EXPECT_EQ(l[3], u"1");
    EXPECT_EQ(l[6], u"Y45");
    EXPECT_EQ(l[12], u"");
    EXPECT_EQ(l[13], u"N30");
    EXPECT_EQ(bytes.size() % 2, 0u);
    EXPECT_EQ(Bytes(bytes.end() - 4, bytes.end()), (Bytes{'\r', 0, '\n', 0}));
    const auto before = view->Sites();
    view.reset();
    EXPECT_EQ(loaded()->Sites(), before) << "a list made afresh has the same sites and passwords";
}

TEST_F(Sites, ALegacyPlainPasswordIsSealedAtTheNextSaveAndStaysTheSame) {
    write(lines({u"n", u"s", u"0", u"1", u"u", u"plainOld", u"N30"}));
    auto view = loaded();
    ASSERT_EQ(view->Sites().at(0).Password_s16, u"plainOld");
    ASSERT_TRUE(view->Save());
    EXPECT_FALSE(holds(onDisk(), utf16(u"plainOld")));
    EXPECT_EQ(loaded()->Sites().at(0).Password_s16, u"plainOld");
}

// Sealed with another key: kept as it was, never re-read as a clear password.
TEST_F(Sites, APasswordSealedWithAnotherKeyIsKeptAsItWas) {
    platform::SecretStore other{tree.path() / "other" / "secret.key"};
    const auto line = protectPassword(u"elsewhere", other);
    ASSERT_TRUE(line);
    write(lines({u"n", u"s", u"0", u"1", u"u", *line, u"N30"}));
    auto view = loaded();
    EXPECT_EQ(view->Sites().at(0).Password_s16, u"");
    ASSERT_TRUE(view->Save());
    EXPECT_EQ(utf16Lines(onDisk()).at(5), *line);
    view->Get_ViewItem(0)->SetPassword_s16p(u"new");
    ASSERT_TRUE(view->Save());
    EXPECT_EQ(loaded()->Sites().at(0).Password_s16, u"new");
}

// Without a working key nothing is written: the old file stays.
TEST_F(Sites, APasswordThatCannotBeSealedLeavesTheFileAsItWas) {
    write(lines({u"n", u"s", u"0", u"0", u"", u"", u"N30"}));
    fs::create_directories(tree.path() / "bad");
    {
        std::ofstream(tree.path() / "bad" / "secret.key") << "short";
    }
    platform::SecretStore broken{tree.path() / "bad" / "secret.key"};
    ASSERT_FALSE(broken.ready());
    TWebsiteListView view(nullptr, TWebsiteListView::Links{file, &broken, {}, {}});
    view.Load();
    view.Add_ViewItem(u"m", u"t", 0, 730, 140, false)->SetPassword_s16p(u"topsecret");
    const auto before = onDisk();
    EXPECT_FALSE(view.Save());
    EXPECT_EQ(onDisk(), before);
}

TEST_F(Sites, ChangesFireUnlessLockedAndSaveWhenAsked) {
    auto view = loaded();
    int changes = 0;
    view->OnItemChanged = [&](TWebsiteListView&) { ++changes; };
    view->Add_ViewItem(u"a", u"s", 0, 730, 140, true);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(utf16Lines(onDisk()).size(), 7u);
    view->LockChangeEvent();
    view->Add_ViewItem(u"b", u"s", 0, 730, 140, false);
    view->Del_ViewItem(5, true);  // out of range: nothing
    view->Del_ViewItem(-1, true);
    EXPECT_EQ(changes, 1);
    view->UnlockChangeEvent(true);
    EXPECT_EQ(changes, 2);
    view->Del_ViewItem(0, true);
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(utf16Lines(onDisk()).size(), 7u);
    EXPECT_EQ(view->Get_ViewItem(0)->pos(), QPoint(0, 0));
    view->Clear_ViewItem(true);
    EXPECT_EQ(changes, 4);
    EXPECT_TRUE(onDisk().empty());
    view->Clear_ViewItem(true);
    EXPECT_EQ(changes, 4) << "clearing an empty list does nothing";
}

TEST_F(Sites, SelectionFollowsTheSameItem) {
    auto view = loaded();
    for (auto n : {u"a", u"b", u"c", u"d"}) view->Add_ViewItem(n, u"", 0, 730, 140, false);
    int selects = 0;
    view->OnSelectItemEvent = [&](TTileBox&, TViewTile*, bool) { ++selects; };
    view->SetItemIndex_n32p(2);
    EXPECT_EQ(selects, 1);
    view->SetItemIndex_n32p(2);
    view->SetItemIndex_n32p(view->ItemCount_n32p());
    view->SetItemIndex_n32p(INT_MAX);
    EXPECT_EQ(selects, 1) << "the current index or the count fire nothing";
    EXPECT_EQ(view->ItemIndex_n32p(), 2);
    view->Del_ViewItem(0, false);
    EXPECT_EQ(view->ItemIndex_n32p(), 1);
    EXPECT_EQ(view->Selected()->Name_s16p(), u"c");
    EXPECT_EQ(view->Get_ViewItem(1)->pos(), QPoint(0, 142));
    view->Del_ViewItem(1, false);
    EXPECT_EQ(view->ItemIndex_n32p(), -1);
    EXPECT_EQ(view->Selected(), nullptr);
}

TEST_F(Sites, BrowserKindChoosesTheIconAndTheTileShowsIt) {
    auto view = loaded();
    auto* edge = view->Add_ViewItem(u"a", u"", 0, 730, 140, false);
    auto* other = view->Add_ViewItem(u"b", u"", 2, 730, 140, false);
    EXPECT_EQ(edge->Icon(), "Edge_Image_KWX");
    EXPECT_EQ(other->Icon(), "IE_Image_KWX");
    for (auto* tile : {edge, other}) {
        const QImage shown = tile->Image_tp()->Picture();
        ASSERT_FALSE(shown.isNull()) << tile->Icon();
        EXPECT_EQ(shown, panel::loadResourcePicture(QString::fromLatin1(tile->Icon())));
    }
    EXPECT_NE(edge->Image_tp()->Picture(), other->Image_tp()->Picture());
}

// 24-byte head, then per site: u8 kind, name, site, u8 login, user,
// password, u8 timed, u32 seconds; counted strings with their NUL.
TEST(WebsiteMessage, IsByteExact) {
    EXPECT_EQ(websiteListMessage({}), (Bytes{0x57, 0x4B, 32, 0, 24, 0, 0, 0, 0, 1, 206, 0,
                                             1, 0, 0x36, 0x75, 0x3E, 0x75, 0, 0, 0, 0, 0, 0}));
    RWebsiteSite s;
    s.Browser_u8 = 2;
    s.Name_s16 = u"网";
    s.Site_s16 = u"h";
    s.AutoLogon_b8 = true;
    s.Password_s16 = u"p";
    s.TimedUpdate_b8 = true;
    s.UpdateTime_u32 = 0x01020304;
    const Bytes expected = {0x57, 0x4B, 32, 0, 24 + 29, 0, 0, 0, 0, 1, 206, 0, 1, 0, 0x36, 0x75, 0x3E, 0x75, 0, 0,
                            1, 0, 0, 0,
                            2,
                            4, 0, 0x51, 0x7F, 0, 0,
                            4, 0, 'h', 0, 0, 0,
                            1,
                            2, 0, 0, 0,
                            4, 0, 'p', 0, 0, 0,
                            1,
                            4, 3, 2, 1};
    EXPECT_EQ(websiteListMessage(std::vector{s}), expected);
}

}  // namespace
