// The title page: what its editor reads back from a shown title, what its
// buttons and the consoles' title messages ask of the titles manager, and
// the check marks following the manager's in-use flags.
#include "host/panel/pages/scroll_title_page.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "host/panel/kit/check_box.h"
#include "host/panel/kit/combo_box.h"
#include "host/panel/kit/fd_list_view.h"
#include "host/panel/kit/panel.h"
#include "host/panel/kit/radio_button.h"
#include "host/panel/kit/spin_edit.h"
#include "host/panel/kit/tcolor.h"
#include "host/panel/kit/track_bar.h"
#include "host/panel/tests/caption_walk.h"
#include "testsupport/widget_app.h"

namespace {

using panel::TScrollTitlePage;
using Info = TScrollTitlePage::Info;

// A complete record that the tests vary one field at a time. Its area runs from (10, 20) to (1930,
// 220), so the editor shows it as 1920 wide and 200 high; the edge values expected further down
// follow from these numbers.
Info title(uint32_t id, uint8_t used = 0, std::u16string text = u"text") {
    Info t;
    t.Act_r = {id, used, 3, 1, 0, {10, 20, 1930, 220}};
    t.Font_r.Head_r = {0x0000FF, 48, 0, 0};
    t.Font_r.Name_pc16 = u"DejaVu Sans";
    t.BGPanel_r = {1, 150, 0, 0x00FF00};
    // Only the last digit of the id goes into the name, so ids 2 and 12 would both be "Title 2".
    t.Name_pc16 = u"Title " + std::u16string(1, static_cast<char16_t>(u'0' + id % 10));
    t.Title_pc16 = std::move(text);
    return t;
}

// Stands in for the titles manager: keeps the list and records each call.
struct FakeTitler {
    std::vector<Info> list;
    // Compared as a whole, so a test checks the order of the calls and that no others were made.
    std::vector<std::string> calls;

    // Points into list: adding or removing a title can invalidate the result. Null for an unknown
    // id.
    Info* find(uint32_t id) {
        const auto it = std::find_if(list.begin(), list.end(), [&](const Info& t) { return t.Act_r.ID_u32 == id; });
        return it == list.end() ? nullptr : &*it;
    }
    // The functions hold this object's address, so it must neither move nor go away while a page
    // uses them.
    TScrollTitlePage::Links links() {
        TScrollTitlePage::Links l;
        l.titles = [this] { return list; };
        l.add = [this](const Info& t) {
            list.push_back(t);
            calls.push_back("add " + std::to_string(t.Act_r.ID_u32));
            return true;
        };
        // An unknown id is refused and leaves no record in calls.
        l.modify = [this](const Info& t) {
            Info* old = find(t.Act_r.ID_u32);
            if (old == nullptr) return false;
            *old = t;
            calls.push_back("modify " + std::to_string(t.Act_r.ID_u32));
            return true;
        };
        // Records the call even when the id is not in the list, so an empty calls after a delete
        // means that the page asked for nothing.
        l.remove = [this](uint32_t id) {
            std::erase_if(list, [&](const Info& t) { return t.Act_r.ID_u32 == id; });
            calls.push_back("remove " + std::to_string(id));
            return true;
        };
        // Goes by the flag stored in the fake's own list, not by anything the page passes. "951 1"
        // therefore appears only if the title was already stored as in use, and a call for a
        // hidden or unknown id leaves no trace.
        auto shown = [this](const char* what, uint32_t id) {
            if (Info* t = find(id); t && t->Act_r.Used_b8) calls.push_back(what + std::to_string(id));
        };
        l.create = [shown](uint32_t id) { shown("951 ", id); };
        l.change = [shown](uint32_t id) { shown("952 ", id); };
        // Clears the flag and, unlike create and change, records the call for any id.
        l.close = [this](uint32_t id) {
            if (Info* t = find(id)) t->Act_r.Used_b8 = 0;
            calls.push_back("953 " + std::to_string(id));
        };
        l.closeAll = [this] {
            for (auto& t : list) t.Act_r.Used_b8 = 0;
            calls.push_back("953 all");
        };
        l.compare = [](const Info* a, const Info* b) {
            // What the manager compares: everything shown, name and mark aside.
            Info x = *a, y = *b;
            // Name and mark are levelled on the copies, so a pure rename compares as 0 (the same).
            // The page has to notice those two differences itself.
            x.Name_pc16 = y.Name_pc16;
            x.Act_r.Used_b8 = y.Act_r.Used_b8;
            return x == y ? 0 : 1;
        };
        // The same id each time, so a second add meets an id already in the list.
        l.newId = [] { return 77u; };
        return l;
    }
};

struct Page {
    FakeTitler titler;
    // Declared after titler so that it is destroyed first, while its links still have their
    // target.
    std::unique_ptr<TScrollTitlePage> page;
    // The order matters: the application before any widget, and the fake's list before the page,
    // which fills its rows from it as it is built.
    explicit Page(std::vector<Info> titles = {}) {
        testsupport::widgetApp();
        titler.list = std::move(titles);
        page = std::make_unique<TScrollTitlePage>(titler.links(), nullptr);
    }
    // Selects as the operator would, which also loads the title into the editor. The id must be
    // listed: RowOf gives -1 for one that is not.
    void select(uint32_t id) {
        auto* list = page->ScrollTitle_Titles_ListView();
        list->setCurrentItem(list->topLevelItem(page->RowOf(id)));
    }
};

TEST(ScrollTitlePage, ListStartsFromTheManagerWithoutCallingIt) {
    Page p({title(1, 1), title(2, 0)});
    auto* list = p.page->ScrollTitle_Titles_ListView();
    ASSERT_EQ(list->Count(), 2);
    EXPECT_TRUE(list->Checked(0));
    EXPECT_FALSE(list->Checked(1));
    EXPECT_EQ(list->CellText(1, 0), "Title 2");
    // Setting the check marks while the rows are filled must not pass for the operator ticking
    // them.
    EXPECT_TRUE(p.titler.calls.empty());
}

// One control changed after the title is shown: the read reports the change
// and writes that field.
struct EditorCase {
    const char* name;
    std::function<void(TScrollTitlePage&)> edit;
    // Looks at the edited field in the record that was read back.
    std::function<bool(const Info&)> holds;
};

// Makes a failing case print its name; gtest would otherwise dump the struct's raw bytes.
void PrintTo(const EditorCase& c, std::ostream* os) { *os << c.name; }

class EditorRead : public ::testing::TestWithParam<EditorCase> {};

// Three reads, each into a copy of the record it is compared with: straight after the show nothing
// differs, after the edit the change is reported and written, and a read into that result finds
// nothing more. The last one catches a control whose value does not survive the way into the
// record and back.
TEST_P(EditorRead, AnUnchangedReadReportsNoneAndOneEditIsRead) {
    const auto& c = GetParam();
    Page p;
    const Info shown = title(4, 1);
    p.page->ShowTitleInEditor(shown);
    Info same = shown;
    EXPECT_FALSE(p.page->ReadTitleEditor(same, shown.Name_pc16));
    EXPECT_EQ(same, shown);
    c.edit(*p.page);
    Info read = shown;
    EXPECT_TRUE(p.page->ReadTitleEditor(read, shown.Name_pc16)) << c.name;
    EXPECT_TRUE(c.holds(read)) << c.name;
    Info again = read;
    EXPECT_FALSE(p.page->ReadTitleEditor(again, shown.Name_pc16)) << c.name << ": a second read changed more";
}

// The editor holds position and size while the record holds edges, so moving x alone moves both:
// -500 + 1920 gives a right edge of 1420. Likewise a height of 100 from top 20 gives bottom 120.
// The transparency bar runs against the stored alpha: 5 on the bar is stored as 250.
INSTANTIATE_TEST_SUITE_P(
    Fields, EditorRead,
    ::testing::Values(
        EditorCase{"direction down", [](auto& pg) { pg.ScrollToword_RadioButton(4)->setChecked(true); },
                   [](const Info& t) { return t.Act_r.TowordKind_u8 == 4; }},
        EditorCase{"direction centre", [](auto& pg) { pg.ScrollToword_RadioButton(0)->setChecked(true); },
                   [](const Info& t) { return t.Act_r.TowordKind_u8 == 0; }},
        EditorCase{"speed at its top", [](auto& pg) { pg.ScrollSpeed_TrackBar()->setValue(255); },
                   [](const Info& t) { return t.Act_r.Speed_u8 == 255; }},
        EditorCase{"speed past its top is held", [](auto& pg) { pg.ScrollSpeed_TrackBar()->setValue(INT_MAX); },
                   [](const Info& t) { return t.Act_r.Speed_u8 == 255; }},
        EditorCase{"x moves the right edge with it", [](auto& pg) { pg.Area_SpinEdit(0)->setValue(-500); },
                   [](const Info& t) { return t.Act_r.Area_r.Left == -500 && t.Act_r.Area_r.Right == 1420; }},
        EditorCase{"largest x and width stay an i32",
                   [](auto& pg) {
                       // Each value is held at INT_MAX / 2 = 1073741823, so the right edge, their
                       // sum, is 2147483646 and still fits in 32 bits.
                       pg.Area_SpinEdit(0)->setValue(INT_MAX);
                       pg.Area_SpinEdit(2)->setValue(INT_MAX);
                   },
                   [](const Info& t) {
                       return t.Act_r.Area_r.Left == INT_MAX / 2 &&
                              t.Act_r.Area_r.Right == INT_MAX / 2 + INT_MAX / 2;
                   }},
        EditorCase{"height", [](auto& pg) { pg.Area_SpinEdit(3)->setValue(100); },
                   [](const Info& t) { return t.Act_r.Area_r.Top == 20 && t.Act_r.Area_r.Bottom == 120; }},
        EditorCase{"negative width is none", [](auto& pg) { pg.Area_SpinEdit(2)->setValue(-1); },
                   [](const Info& t) { return t.Act_r.Area_r.Right == t.Act_r.Area_r.Left; }},
        EditorCase{"font colour", [](auto& pg) { pg.TitleFontColor_Panel()->SetColor(0x123456); },
                   [](const Info& t) { return t.Font_r.Head_r.Color_n32 == 0x123456; }},
        EditorCase{"font size", [](auto& pg) { pg.TitleFontSize_SpinEdit()->setValue(65535); },
                   [](const Info& t) { return t.Font_r.Head_r.Size_u16 == 65535; }},
        EditorCase{"font name", [](auto& pg) { pg.TitleFontName_ComboBox()->setCurrentText("Some Face"); },
                   [](const Info& t) { return t.Font_r.Name_pc16 == u"Some Face"; }},
        EditorCase{"vertical", [](auto& pg) { pg.TitleToword_V_RadioButton()->setChecked(true); },
                   [](const Info& t) { return t.Font_r.Head_r.Toword_u8 == 1; }},
        EditorCase{"background off", [](auto& pg) { pg.UseBG_CheckBox()->setChecked(false); },
                   [](const Info& t) { return t.BGPanel_r.Show_b8 == 0; }},
        EditorCase{"transparency is 255 - alpha", [](auto& pg) { pg.BGAlphaBlend_TrackBar()->setValue(5); },
                   [](const Info& t) { return t.BGPanel_r.AlphaBlendValue_u8 == 250; }},
        EditorCase{"background colour", [](auto& pg) { pg.BGColor_Panel()->SetColor(0); },
                   [](const Info& t) { return t.BGPanel_r.Color_n32 == 0; }},
        EditorCase{"text", [](auto& pg) { pg.TitleContext_Memo()->setPlainText("new text"); },
                   [](const Info& t) { return t.Title_pc16 == u"new text"; }}),
    [](const auto& info) {
        // Test names take only letters, digits and underscores, so the rest is replaced: "font
        // size" becomes "font_size". Two names that differ only in such characters would collide.
        // The cast is needed because isalnum is undefined for negative char values.
        std::string n = info.param.name;
        std::replace_if(n.begin(), n.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return n;
    });

TEST(ScrollTitlePage, ShowWritesQuietlyAndAnUnknownDirectionShowsCentre) {
    Page p;
    Info t = title(3);
    // A direction that has no radio button.
    t.Act_r.TowordKind_u8 = 9;
    t.BGPanel_r.AlphaBlendValue_u8 = 200;
    p.page->ShowTitleInEditor(t);
    EXPECT_TRUE(p.page->ScrollToword_RadioButton(0)->isChecked());
    // 255 - 200 = 55, the inverse of what the read does.
    EXPECT_EQ(p.page->BGAlphaBlend_TrackBar()->value(), 55);
    EXPECT_EQ(p.page->Area_SpinEdit(2)->value(), 1920);
    // Showing a title must leave the Tag of the four boxes at 0.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p.page->Area_SpinEdit(i)->Tag, 0);
    Info read = t;
    // Reports a change though nobody edited: the record says 9 and the editor shows centre.
    EXPECT_TRUE(p.page->ReadTitleEditor(read, t.Name_pc16));
    EXPECT_EQ(read.Act_r.TowordKind_u8, 0);  // the read takes what the editor shows
}

// The editor has no say in the name: the caller passes it in, and a different name alone is enough
// for the read to report a change.
TEST(ScrollTitlePage, NameIsReadFromItsArgument) {
    Page p;
    const Info t = title(3);
    p.page->ShowTitleInEditor(t);
    Info read = t;
    EXPECT_TRUE(p.page->ReadTitleEditor(read, u"renamed"));
    EXPECT_EQ(read.Name_pc16, u"renamed");
}

TEST(ScrollTitlePage, ModifyOfAShownTitleTellsTheTickerAndAnUnchangedOneNothing) {
    Page p({title(1, 1), title(2, 0)});
    p.select(1);  // the selection shows it in the editor
    // Nothing was edited since the selection, so the button must ask nothing of the manager.
    p.page->ScrollTitle_Modify_Button_tcClick();
    EXPECT_TRUE(p.titler.calls.empty()) << "an unchanged read changed something";
    p.page->TitleContext_Memo()->setPlainText("edited");
    p.page->ScrollTitle_Modify_Button_tcClick();
    // The manager gets the new record before the ticker is told of it.
    EXPECT_EQ(p.titler.calls, (std::vector<std::string>{"modify 1", "952 1"}));
    EXPECT_EQ(p.titler.find(1)->Title_pc16, u"edited");
    // The page keeps its own record for each row, which has to be renewed along with the
    // manager's.
    EXPECT_EQ(p.page->RecordOf(0)->Title_pc16, u"edited");

    p.titler.calls.clear();
    // Selecting the other title reloads the editor, so the next edit belongs to title 2 and starts
    // from its fields.
    p.select(2);
    p.page->TitleContext_Memo()->setPlainText("hidden edit");
    p.page->ScrollTitle_Modify_Button_tcClick();
    EXPECT_EQ(p.titler.calls, (std::vector<std::string>{"modify 2"})) << "a hidden title went to the ticker";
}

TEST(ScrollTitlePage, AddTakesTheEditorAndDeleteClosesAShownTitle) {
    Page p({title(1, 1)});
    // No title is selected: the new one is made from the editor alone, and its first line becomes
    // its name.
    p.page->TitleContext_Memo()->setPlainText("breaking news\nmore");
    p.page->ScrollTitle_Add_Button_tcClick();
    ASSERT_EQ(p.titler.calls, (std::vector<std::string>{"add 77"}));
    ASSERT_NE(p.titler.find(77), nullptr);
    EXPECT_EQ(p.titler.find(77)->Name_pc16, u"breaking news");
    // A new title starts hidden; adding it does not put it on the wall.
    EXPECT_EQ(p.titler.find(77)->Act_r.Used_b8, 0);
    EXPECT_EQ(p.page->ScrollTitle_Titles_ListView()->Count(), 2);

    p.titler.calls.clear();
    // The page has to turn the taken id down before it calls add, since the fake would accept and
    // record it.
    p.page->ScrollTitle_Add_Button_tcClick();  // the only id the fake gives is taken
    EXPECT_TRUE(p.titler.calls.empty());

    p.select(1);
    p.page->ScrollTitle_Del_Button_tcClick();
    // Closed while the manager still has the title, and only then removed.
    EXPECT_EQ(p.titler.calls, (std::vector<std::string>{"953 1", "remove 1"}));
    EXPECT_EQ(p.page->RowOf(1), -1);
}

TEST(ScrollTitlePage, CheckShowsAndHidesTheTitle) {
    Page p({title(1, 0)});
    auto* list = p.page->ScrollTitle_Titles_ListView();
    // Changing the item's state from code takes the same path as a click on its box.
    list->topLevelItem(0)->setCheckState(0, Qt::Checked);
    // The modify has to store the in-use mark first: the fake records 951 only for a title already
    // marked.
    EXPECT_EQ(p.titler.calls, (std::vector<std::string>{"modify 1", "951 1"}));
    p.titler.calls.clear();
    list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(p.titler.calls, (std::vector<std::string>{"modify 1", "953 1"}));
}

TEST(ScrollTitlePage, MarksFollowTheManagerQuietly) {
    Page p({title(1, 1), title(2, 0)});
    // Changed behind the page's back, as when something else shows or hides a title.
    p.titler.list[0].Act_r.Used_b8 = 0;
    p.titler.list[1].Act_r.Used_b8 = 1;
    p.page->TitlesInUseChanged();
    auto* list = p.page->ScrollTitle_Titles_ListView();
    EXPECT_FALSE(list->Checked(0));
    EXPECT_TRUE(list->Checked(1));
    EXPECT_EQ(list->Tag, 0);
    // Here the marks follow the manager, so the page must not send them back as if the operator
    // had ticked them.
    EXPECT_TRUE(p.titler.calls.empty());
}

struct ConsoleCase {
    const char* name;
    // For a delete, the id of the title; 0 and all ones (-1 or 0xFFFFFFFF) stand for the whole
    // list.
    int64_t wParam;
    // 0 brings a record to add or change, 1 deletes; the case with 2 must do nothing.
    int64_t lParam;
    // Without a value the page gets a null pointer, which it must accept.
    std::optional<Info> record;
    std::vector<std::string> calls;
    // Ids left in the list afterwards, in row order.
    std::vector<uint32_t> rows;
};

void PrintTo(const ConsoleCase& c, std::ostream* os) { *os << c.name; }

class ConsoleTitles : public ::testing::TestWithParam<ConsoleCase> {};

// Each case starts with title 1 shown and title 2 hidden, which decides the calls expected: a
// changed record marked as shown gives 952 for title 1, already on the wall, but 951 for title 2,
// which first has to be created.
TEST_P(ConsoleTitles, GoThroughTheListAsItsButtonsDo) {
    const auto& c = GetParam();
    Page p({title(1, 1), title(2, 0)});
    p.page->UpdateFromConsole(c.wParam, c.lParam, c.record ? &*c.record : nullptr);
    EXPECT_EQ(p.titler.calls, c.calls);
    std::vector<uint32_t> rows;
    for (int i = 0; i < p.page->ScrollTitle_Titles_ListView()->Count(); ++i)
        rows.push_back(p.page->RecordOf(i)->Act_r.ID_u32);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(p.page->ScrollTitle_Titles_ListView()->Tag, 0);
}

Info renamed(Info t, std::u16string name) {
    t.Name_pc16 = std::move(name);
    return t;
}

// Calls follow from what differs. The same record asks for nothing, a rename of a hidden title
// only for a modify, and a lost mark for a modify and then 953. Deleting everything closes all
// titles with one call and then removes them one by one.
INSTANTIATE_TEST_SUITE_P(
    Messages, ConsoleTitles,
    ::testing::Values(
        ConsoleCase{"NewShownTitle", 0, 0, title(5, 1), {"add 5", "951 5"}, {1, 2, 5}},
        ConsoleCase{"NewHiddenTitle", 0, 0, title(5, 0), {"add 5"}, {1, 2, 5}},
        ConsoleCase{"ChangedShownTitle", 0, 0, title(1, 1, u"changed"), {"modify 1", "952 1"}, {1, 2}},
        ConsoleCase{"ChangedAndShown", 0, 0, title(2, 1, u"changed"), {"modify 2", "951 2"}, {1, 2}},
        ConsoleCase{"ChangedAndHidden", 0, 0, title(1, 0, u"changed"), {"modify 1", "953 1"}, {1, 2}},
        ConsoleCase{"SameTitle", 0, 0, title(1, 1), {}, {1, 2}},
        ConsoleCase{"OnlyRenamed", 0, 0, renamed(title(2, 0), u"other"), {"modify 2"}, {1, 2}},
        ConsoleCase{"OnlyShown", 0, 0, title(2, 1), {"modify 2", "951 2"}, {1, 2}},
        ConsoleCase{"NoRecord", 0, 0, std::nullopt, {}, {1, 2}},
        ConsoleCase{"DeleteShown", 1, 1, std::nullopt, {"953 1", "remove 1"}, {2}},
        ConsoleCase{"DeleteUnknown", 3, 1, std::nullopt, {}, {1, 2}},
        ConsoleCase{"DeleteAllOnes", -1, 1, std::nullopt, {"953 all", "remove 1", "remove 2"}, {}},
        ConsoleCase{"DeleteAllOnesU32", 0xFFFFFFFFll, 1, std::nullopt, {"953 all", "remove 1", "remove 2"}, {}},
        ConsoleCase{"DeleteZero", 0, 1, std::nullopt, {"953 all", "remove 1", "remove 2"}, {}},
        ConsoleCase{"OtherLParam", 1, 2, std::nullopt, {}, {1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScrollTitlePage, ConsoleRenameRenewsTheRowCaption) {
    Page p({title(1, 1)});
    // Text and name change together, so the row's caption, the stored name and the stored text
    // must all come from the one message.
    const Info t = renamed(title(1, 1, u"changed"), u"New name");
    p.page->UpdateFromConsole(0, 0, &t);
    EXPECT_EQ(p.page->ScrollTitle_Titles_ListView()->CellText(0, 0), "New name");
    EXPECT_EQ(p.titler.find(1)->Name_pc16, u"New name");
    EXPECT_EQ(p.titler.find(1)->Title_pc16, u"changed");
}

}  // namespace

namespace {

// A new title's colours as the editor offers them before any pick: its text
// reads on its background.
TEST(ScrollTitlePage, ANewTitlesColoursAreReadable) {
    // An empty list with nothing selected leaves the editor at its starting values.
    Page p;
    // The panels hold colours with red in the low byte, so both are converted to Qt's order before
    // they are compared.
    const QRgb text = panel::qColorFromTColor(p.page->TitleFontColor_Panel()->Color()).rgb();
    const QRgb back = panel::qColorFromTColor(p.page->BGColor_Panel()->Color()).rgb();
    EXPECT_GE(paneltest::contrast(text, back), 4.5);
}

}  // namespace
