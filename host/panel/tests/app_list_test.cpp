// The panel's program list: Ai.ifm with its ids, the selection events that
// also report the item losing the selection, message 208.
#include <gtest/gtest.h>

#include <climits>

#include "host/panel/lists/app_list_view.h"
#include "host/panel/lists/utf16_lines.h"
#include "platform/files.h"
#include "testsupport/scratch.h"
#include "testsupport/widget_app.h"

namespace {
using namespace panel;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Every line, the last one included, ends in CR LF.
Bytes lines(std::initializer_list<std::u16string_view> all) {
    std::u16string text;
    for (auto l : all) (text += l) += u"\r\n";
    return utf16Bytes(text);
}

// Each test gets its own scratch tree, and no file exists until write() or a saving view makes
// one. The id source is a counter from 1000 that all views of one test share, so an id drawn twice
// would show as a higher number.
struct Apps : ::testing::Test {
    Apps() { testsupport::widgetApp(); }
    testsupport::ScratchTree tree;
    fs::path file = tree.path() / "System" / "TVI" / "Ai.ifm";
    uint64_t nextId = 1000;

    // Makes a new view that reads the file again, so a second call checks what was really saved.
    // The id callback captures the fixture, which must outlive the view.
    std::unique_ptr<TAppListView> loaded() {
        auto view = std::make_unique<TAppListView>(nullptr, TAppListView::Links{file, [this] { return nextId++; }, {}, {}});
        view->Load();
        return view;
    }
    void write(const Bytes& b) {
        fs::create_directories(file.parent_path());
        ASSERT_EQ(platform::replaceFile(file, b), 0);
    }
    std::vector<std::u16string> onDisk() const { return utf16Lines(platform::readFile(file, 1 << 20).bytes); }
};

TEST_F(Apps, SevenLinesLoadOneProgram) {
    // A program takes five lines. The last two start a record that is never completed, and it is
    // dropped. The id is the largest a u64 holds and must survive as it is.
    write(lines({u"18446744073709551615", u"画图", u"/usr/bin/paint", u"-x", u"", u"2", u"half"}));
    const auto programs = loaded()->Programs();
    ASSERT_EQ(programs.size(), 1u);
    EXPECT_EQ(programs[0], (RAppProgram{UINT64_MAX, u"画图", u"/usr/bin/paint", u"-x", u""}));
}

// Ids that are no number (or none a u64 holds) get a fresh one, which the next save writes.
TEST_F(Apps, AnIdThatIsNoNumberGetsAFreshIdTheNextSaveWrites) {
    // Four records of five lines, with a word, 2^64, a negative number and an empty line as ids;
    // they draw 1000 to 1003 in file order.
    write(lines({u"abc", u"a", u"e", u"p", u"m", u"18446744073709551616", u"b", u"e", u"p", u"m", u"-1", u"c", u"e",
                 u"p", u"m", u"", u"d", u"e", u"p", u"m"}));
    auto view = loaded();
    const auto programs = view->Programs();
    ASSERT_EQ(programs.size(), 4u);
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(programs[k].ID_u64, 1000 + k);
    ASSERT_TRUE(view->Save());
    const auto saved = onDisk();
    ASSERT_EQ(saved.size(), 20u);
    EXPECT_EQ(saved[0], u"1000");
    EXPECT_EQ(saved[15], u"1003");
    // Had the fresh ids not been written, this load would draw new ones from 1004 on and the lists
    // would differ.
    EXPECT_EQ(loaded()->Programs(), programs);
}

TEST_F(Apps, ChangesAlwaysFireAndSaveWhenAsked) {
    auto view = loaded();
    int changes = 0;
    view->OnItemChanged = [&](TAppListView&) { ++changes; };
    view->Clear_ViewItem(false);
    EXPECT_EQ(changes, 1) << "also for an empty list";
    // The add counts as the second change, so the ignored delete after it must leave the count at
    // 2.
    view->Add_ViewItem(u"a", u"/bin/a", u"", u"", 730, 200, true);
    EXPECT_EQ(onDisk().size(), 5u);
    view->Del_ViewItem(1, true);
    EXPECT_EQ(changes, 2) << "an index out of range is ignored";
    view->Del_ViewItem(0, true);
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(onDisk().empty());
}

TEST_F(Apps, SelectionReportsTheItemThatLostIt) {
    auto view = loaded();
    for (auto n : {u"a", u"b", u"c"}) view->Add_ViewItem(n, u"", u"", u"", 730, 200, false);
    std::vector<std::pair<std::u16string, bool>> events;
    view->OnSelectItem = [&](TAppListItem* item, bool selected) {
        events.emplace_back(item ? item->Name_s16p() : u"nil", selected);
    };
    view->SetItemIndex_n32p(0);
    view->SetItemIndex_n32p(2);
    // Only 0 to 2 are valid here. This call and the next two add just two events between them: c
    // losing the selection, and one without an item.
    view->SetItemIndex_n32p(3);
    view->SetItemIndex_n32p(INT_MAX);
    view->SetItemIndex_n32p(-1);
    using E = std::pair<std::u16string, bool>;
    EXPECT_EQ(events, (std::vector<E>{{u"a", true}, {u"a", false}, {u"c", true}, {u"c", false}, {u"nil", false}}));
    view->SetItemIndex_n32p(2);
    // Removing an item ahead of the selected one moves the index from 2 to 1 while c stays
    // selected.
    view->Del_ViewItem(0, false);
    EXPECT_EQ(view->Selected()->Name_s16p(), u"c");
    EXPECT_EQ(view->ItemIndex_n32p(), 1);
    view->Del_ViewItem(1, false);
    EXPECT_EQ(view->ItemIndex_n32p(), -1);
    events.clear();
    // Only b is left, now at index 0.
    view->SetItemIndex_n32p(0);
    EXPECT_EQ(events, (std::vector<E>{{u"b", true}})) << "a deleted item is reported no more";
}

TEST(AppMessage, IsByteExact) {
    EXPECT_EQ(appListMessage({}), (Bytes{0x57, 0x4B, 32, 0, 24, 0, 0, 0, 0, 1, 208, 0,
                                         1, 0, 0x36, 0x75, 0x3E, 0x75, 0, 0, 0, 0, 0, 0}));
    // The program adds 30 bytes to the 24 of an empty list: 8 for the id, low byte first, then 6 +
    // 6 + 4 + 6 for the texts. Each text has a two-byte length that counts its closing zero, so
    // one character gives 4 and an empty text 2.
    const RAppProgram p{0x0102030405060708ULL, u"绘", u"e", u"", u"m"};
    const Bytes expected = {0x57, 0x4B, 32, 0, 24 + 30, 0, 0, 0, 0, 1, 208, 0, 1, 0, 0x36, 0x75, 0x3E, 0x75, 0, 0,
                            1, 0, 0, 0,
                            8, 7, 6, 5, 4, 3, 2, 1,
                            4, 0, 0xD8, 0x7E, 0, 0,
                            4, 0, 'e', 0, 0, 0,
                            2, 0, 0, 0,
                            4, 0, 'm', 0, 0, 0};
    EXPECT_EQ(appListMessage(std::vector{p}), expected);
}

}  // namespace
