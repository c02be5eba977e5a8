// The title editor at a fake control server: the new titles' names and
// defaults, the bytes of create, modify and delete, the orientation swap,
// the opacity bar, and the host's pushed titles arriving without a send.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

#include "common/base/window_messages.h"
#include "console/controls/memo.h"
#include "console/controls/number_box.h"
#include "console/controls/track_ctrl_bar.h"
#include "console/multi/settings/tests/clock_weather_rig.h"
#include "console/multi/titles/scroll_title_form.h"
#include "console/controls/combo_box.h"
#include "host/panel/kit/fd_list_view.h"
#include "host/panel/kit/panel.h"
#include "host/panel/kit/radio_button.h"
#include "testsupport/qt_app.h"

using namespace settings_test;
using console::TScrollTitleForm;
using common::RScrollTitle_Info;

namespace {

// The host's work area for the whole suite. The expected widths of 1920 and heights of 1080 below
// come from here, so changing it changes those numbers too.
constexpr common::TRect kWork{0, 0, 1920, 1080};

// Writes a string as a 16-bit length in bytes, its UTF-16 units and a closing zero unit. The
// length counts the zero but not itself: "Title_1" gives 2 * 7 + 2 = 16 and takes 18 bytes in the
// message.
void counted(common::ByteWriter& w, std::u16string_view s) {
    w.u16(static_cast<uint16_t>(2 * s.size() + 2));
    for (char16_t c : s) w.u16(c);
    w.u16(0);
}

// 542 / 543 as the control server decodes them, field by field.
Bytes titleMessage(uint16_t subType, const RScrollTitle_Info& t) {
    // Built field by field rather than with titleCommandBody, so that the form's encoder is
    // compared with a second, independent statement of the layout. The literal zeros written
    // between the fields are part of that layout and count towards the size.
    common::ByteWriter b;
    b.u32(t.Act_r.ID_u32);
    b.u8(t.Act_r.Used_b8);
    b.u8(t.Act_r.Speed_u8);
    b.u8(t.Act_r.TowordKind_u8);
    b.u8(0);
    for (int32_t v : {t.Act_r.Area_r.Left, t.Act_r.Area_r.Top, t.Act_r.Area_r.Right, t.Act_r.Area_r.Bottom}) b.i32(v);
    b.i32(t.Font_r.Head_r.Color_n32);
    b.u16(t.Font_r.Head_r.Size_u16);
    b.u8(t.Font_r.Head_r.Toword_u8);
    b.u8(0);
    counted(b, t.Font_r.Name_pc16);
    b.u8(t.BGPanel_r.Show_b8);
    b.u8(t.BGPanel_r.AlphaBlendValue_u8);
    b.u16(0);
    b.i32(t.BGPanel_r.Color_n32);
    counted(b, t.Name_pc16);
    counted(b, t.Title_pc16);
    return expectedCommand(subType, 0, 0, b.take());
}

// Skips the 32 bytes in front of the body and reads the title record. The message must be at least
// that long, as subspan past the end is undefined. The subtype is not looked at; a test that cares
// checks it separately.
std::optional<RScrollTitle_Info> decoded(const Bytes& message) {
    common::ByteReader r(std::span<const uint8_t>(message).subspan(32));
    return common::readTitleRecord(r);
}

// A form on one fake host with predictable ids and fonts. The form does not hear the manager's
// notices by itself here: a test passes them on with handOnTitleNotices or calls TitleChanged
// directly.
class TitleForm : public ::testing::Test {
protected:
    TitleForm() {
        testsupport::guiApp();
        rig.host()->Head_r.WorkArea_r = kWork;
        TScrollTitleForm::Settings s;
        s.hosts = rig.rig.manager.get();
        s.links = rig.rig.links.get();
        // The default font name is among the installed families on purpose: the font test relies
        // on it to see that the name is listed once, not twice.
        s.families = [] { return QStringList{QStringLiteral("DejaVu Sans"), QStringLiteral("黑体")}; };
        s.newId = [this] { return nextId++; };
        form = new TScrollTitleForm(s);
    }
    // The form holds raw pointers into the rig, so it goes here, before the members are destroyed.
    // After a test that closed the form the QPointer is null and the delete does nothing.
    ~TitleForm() override { delete form.data(); }
    // Posts of the host manager to the main window, handed on as the program does.
    void handOnTitleNotices() {
        // The title pointer leads into the post being handled and is gone once this function
        // returns, so it serves only for the duration of the call. A post without a title passes
        // null.
        for (const auto& p : rig.rig.deliver())
            if (p.message == kMsgConsoleTitleChanged)
                form->TitleChanged(p.wParam, p.lParam, p.title ? &*p.title : nullptr);
        rig.rig.posted.clear();
    }
    QString caption(int row) const { return form->ScrollTitle_Titles_ListView_tc->CellText(row, 0); }
    // Reads the host record, not the form, so a test can tell a change that reached the record
    // from one that only shows in the controls.
    std::vector<RScrollTitle_Info> hostTitles() { return rig.rig.manager->ScrollTitles(*rig.host()); }

    ClockWeatherRig rig;
    // The first Add gets 0x51000001 and the second 0x51000002; the tests name these ids outright.
    uint32_t nextId = 0x51000001;
    QPointer<TScrollTitleForm> form;
};

}  // namespace

TEST_F(TitleForm, NewTitlesTakeTheDefaultsAndAnUnusedName) {
    ASSERT_TRUE(rig.loggedIn);
    form->Add_Button_tcClick();
    form->Add_Button_tcClick();
    ASSERT_EQ(form->ScrollTitle_Titles_ListView_tc->Count(), 2);
    EXPECT_EQ(caption(0), QStringLiteral("Title_1"));
    EXPECT_EQ(caption(1), QStringLiteral("Title_2"));
    EXPECT_EQ(form->SelectedRow(), 1);
    auto sent = rig.drain();
    // Two creates and nothing else: adding the second title leaves the first one, and as that is
    // unchanged no modify goes out for it.
    ASSERT_EQ(sent.size(), 2u);

    RScrollTitle_Info first;
    // A new title is hidden, with speed 3, and spans the full work area width at a height of 200.
    first.Act_r = {0x51000001, 0, 3, 0, 0, {0, 0, 1920, 200}};
    first.Font_r.Head_r = {255, 150, 0, 0};
    first.Font_r.Name_pc16 = u"黑体";
    first.BGPanel_r = {1, 150, 0, 0};
    first.Name_pc16 = u"Title_1";
    first.Title_pc16 = u"Title_1";
    EXPECT_EQ(sent[0], titleMessage(542, first));
    // 78 is the 32-byte header, 32 bytes of fixed fields up to the font name, 8 for the background
    // and three 2-byte lengths. The strings add 6 for the two-character font name and 16 for each
    // "Title_1", 116 in all.
    EXPECT_EQ(sent[0].size(), 78u + 6 + 16 + 16);
    EXPECT_EQ(hostTitles().size(), 2u);
    EXPECT_EQ(hostTitles()[0], first);

    form->SelectRow(0);
    form->Del_Button_tcClick();
    sent = rig.drain();
    ASSERT_EQ(sent.size(), 1u);
    common::ByteWriter id;
    id.u32(0x51000001);
    EXPECT_EQ(sent[0], expectedCommand(544, 0, 0, id.take()));
    EXPECT_EQ(sent[0].size(), 36u);
    EXPECT_EQ(hostTitles().size(), 1u);
    form->Add_Button_tcClick();
    // One title, Title_2, is left at this point. Count plus one would give Title_2 again, so the
    // number moves on to 3; the freed Title_1 is not taken up.
    EXPECT_EQ(caption(1), QStringLiteral("Title_3"));
    EXPECT_NE(caption(1), caption(0));
}

TEST_F(TitleForm, AWideAreaSwitchedToAColumnIsSwappedAndCutAtTheWorkArea) {
    ASSERT_TRUE(rig.loggedIn);
    form->Add_Button_tcClick();
    rig.drain();
    EXPECT_EQ(form->Area_NumberBox_tc[2]->value(), 1920);
    EXPECT_EQ(form->Area_NumberBox_tc[3]->value(), 200);
    form->TitleToword_V_RadioButton_tc->click();
    // The boxes show sides, not edges. 1920 x 200 is swapped to 200 x 1920, and the height is then
    // cut to the 1080 of the work area.
    EXPECT_EQ(form->Area_NumberBox_tc[2]->value(), 200);
    EXPECT_EQ(form->Area_NumberBox_tc[3]->value(), 1080);
    auto sent = rig.drain();
    // Setting the boxes from code must not count as the operator's change, or one click would send
    // several modifies.
    ASSERT_EQ(sent.size(), 1u);
    const auto t = decoded(sent[0]);
    ASSERT_TRUE(t);
    EXPECT_EQ(ClockWeatherRig::subType(sent[0]), 543);
    EXPECT_EQ(t->Font_r.Head_r.Toword_u8, 1);
    EXPECT_EQ(t->Act_r.Area_r, (common::TRect{0, 0, 200, 1080}));
    // Back to a row: 200 x 1080 is more than twice as high as wide.
    form->TitleToword_H_RadioButton_tc->click();
    sent = rig.drain();
    ASSERT_EQ(sent.size(), 1u);
    // The result is built from the cut 200 x 1080, so the width comes back as 1080; the 1920 from
    // before the first switch is not remembered.
    EXPECT_EQ(decoded(sent[0])->Act_r.Area_r, (common::TRect{0, 0, 1080, 200}));
    // The same orientation again changes nothing.
    form->TitleToword_H_RadioButton_tc->click();
    EXPECT_TRUE(rig.drain().empty());
}

TEST(TitleArea, IsSwappedOnlyWhenItsShapeDoesNotSuit) {
    struct Row {
        common::TRect area;
        uint8_t toword;
        common::TRect expected;
    };
    // Orientation 1 is a column, 0 a row. The swap needs one side to be more than twice the other:
    // 400 x 200 stays, 401 x 200 becomes 200 x 401. In the row starting at 2000, the swapped right
    // edge 2900 would be cut to 1920, left of the left edge, so it stops at 2000 and the width is
    // 0.
    const Row rows[] = {
        {{0, 0, 1920, 200}, 1, {0, 0, 200, 1080}},
        {{0, 0, 400, 200}, 1, {0, 0, 400, 200}},       // twice as wide: kept
        {{0, 0, 401, 200}, 1, {0, 0, 200, 401}},
        {{100, 0, 300, 1000}, 0, {100, 0, 1100, 200}},
        {{0, 0, 200, 400}, 0, {0, 0, 200, 400}},
        {{2000, 0, 2100, 900}, 0, {2000, 0, 2000, 100}},  // outside the work area: no negative side
        {{0, 0, 2147483647, 1}, 1, {0, 0, 1, 1080}},
    };
    for (const auto& r : rows)
        EXPECT_EQ(console::orientedArea(r.area, r.toword, kWork), r.expected)
            << r.area.Left << "," << r.area.Top << "," << r.area.Right << "," << r.area.Bottom;
}

TEST_F(TitleForm, TheOpacityBarIsTheInverseOfTheOpacity) {
    ASSERT_TRUE(rig.loggedIn);
    form->Add_Button_tcClick();
    rig.drain();
    // The bar shows 255 minus the opacity, so the default opacity of 150 stands at 105.
    EXPECT_EQ(form->BGAlphaBlend_TrackBar_tc->Position_n32p(), 105);
    form->BGAlphaBlend_TrackBar_tc->SetPosition_n32p(0);
    form->BGAlphaBlend_TrackBar_tc->SetPosition_n32p(255);
    const auto sent = rig.drain();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(decoded(sent[0])->BGPanel_r.AlphaBlendValue_u8, 255);
    EXPECT_EQ(decoded(sent[1])->BGPanel_r.AlphaBlendValue_u8, 0);
}

TEST_F(TitleForm, ControlsSendOnChangeAndTheNameAsTheTitleIsLeft) {
    ASSERT_TRUE(rig.loggedIn);
    form->Add_Button_tcClick();
    form->Add_Button_tcClick();
    form->SelectRow(0);
    EXPECT_EQ(rig.drain().size(), 2u) << "selecting a title sends nothing";

    // The button's index is the value sent: 3 is up.
    form->ScrollToword_RadioButton_tc[3]->click();
    form->TitleContext_Memo_tc->setPlainText(QStringLiteral("滚动字幕"));
    // Setting the memo's text sends nothing by itself; the text goes with this call. That is why
    // three messages are expected below and not four.
    form->ControlChanged();  // the memo left
    form->FontColorChosen(0x00FF00);
    auto sent = rig.drain();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(decoded(sent[0])->Act_r.TowordKind_u8, 3);
    EXPECT_EQ(decoded(sent[1])->Title_pc16, u"滚动字幕");
    EXPECT_EQ(decoded(sent[2])->Font_r.Head_r.Color_n32, 0x00FF00);
    EXPECT_EQ(hostTitles()[0].Title_pc16, u"滚动字幕");

    form->ScrollTitle_Titles_ListView_tc->SetCellText(0, 0, QStringLiteral("新闻"));
    EXPECT_TRUE(rig.drain().empty()) << "the name goes as the title is left";
    form->SelectRow(1);
    sent = rig.drain();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(decoded(sent[0])->Name_pc16, u"新闻");
    // The modify carries the id of the title being left, not of the one just selected.
    EXPECT_EQ(decoded(sent[0])->Act_r.ID_u32, 0x51000001u);
    // Leaving a title sets the neutral values, which send nothing.
    form->SelectRow(-1);
    EXPECT_TRUE(rig.drain().empty());
    EXPECT_EQ(form->TitleFontSize_NumberBox_tc->value(), 200);
    EXPECT_EQ(form->Area_NumberBox_tc[2]->value(), 0);
    for (auto* r : form->ScrollToword_RadioButton_tc) EXPECT_FALSE(r->isChecked());

    // Another row's mark goes at once.
    form->ScrollTitle_Titles_ListView_tc->SetChecked(1, true);
    sent = rig.drain();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(decoded(sent[0])->Act_r.Used_b8, 1);
    EXPECT_EQ(decoded(sent[0])->Act_r.ID_u32, 0x51000002u);
}

TEST_F(TitleForm, WhileLoggedOutTheRecordChangesAndNothingIsSent) {
    ASSERT_TRUE(rig.loggedIn);
    rig.rig.links->Logout(rig.host());
    form->Add_Button_tcClick();
    EXPECT_EQ(hostTitles().size(), 1u);
    form->BGAlphaBlend_TrackBar_tc->SetPosition_n32p(0);
    EXPECT_EQ(hostTitles()[0].BGPanel_r.AlphaBlendValue_u8, 255);
    form->Del_Button_tcClick();
    EXPECT_TRUE(hostTitles().empty());
    // Logging in again before the drain shows that the changes made while logged out were not
    // queued for later sending.
    ASSERT_EQ(rig.rig.links->Login_BXOG(rig.host()), console::kLoginOk);
    EXPECT_TRUE(rig.drain().empty());
}

TEST_F(TitleForm, TitlesPushedByTheHostArriveWithoutASend) {
    ASSERT_TRUE(rig.loggedIn);
    ASSERT_TRUE(rig.rig.links->LoginerReady_BXOG(rig.host()));
    form->Add_Button_tcClick();
    rig.drain();
    RScrollTitle_Info other = hostTitles()[0];
    other.Act_r.ID_u32 = 77;
    other.Name_pc16 = u"from another console";
    other.Act_r.Used_b8 = 1;
    // Keeps the id of the title already in the form, so the push must rename that row; the other
    // title, with id 77, must add one.
    RScrollTitle_Info mine = hostTitles()[0];
    mine.Name_pc16 = u"renamed there";
    const std::vector<RScrollTitle_Info> list = {mine, other};
    ASSERT_TRUE(rig.fake().push(common::encodeTitleList(list, true)));
    // The push arrives asynchronously, so the notices are handed on at every turn of the wait
    // until the list shows the result.
    ASSERT_TRUE(rig.rig.until([&] {
        handOnTitleNotices();
        return form->ScrollTitle_Titles_ListView_tc->Count() == 2 && caption(0) == QStringLiteral("renamed there");
    }));
    EXPECT_EQ(caption(1), QStringLiteral("from another console"));
    EXPECT_TRUE(form->ScrollTitle_Titles_ListView_tc->Checked(1));
    EXPECT_TRUE(rig.drain().empty());
    // The selected title takes the host's name: leaving it sends nothing.
    form->SelectRow(-1);
    EXPECT_TRUE(rig.drain().empty());

    // An empty list clears the form.
    ASSERT_TRUE(rig.fake().push(common::encodeTitleList({}, true)));
    ASSERT_TRUE(rig.rig.until([&] {
        handOnTitleNotices();
        return form->ScrollTitle_Titles_ListView_tc->Count() == 0;
    }));
    EXPECT_TRUE(rig.drain().empty());
}

TEST_F(TitleForm, ClosingCommitsTheSelectedTitleAndFreesTheForm) {
    ASSERT_TRUE(rig.loggedIn);
    form->Add_Button_tcClick();
    rig.drain();
    // ControlChanged is left out here on purpose: closing alone has to pick up the text.
    form->TitleContext_Memo_tc->setPlainText(QStringLiteral("last words"));
    form->close();
    // Deferred deletion waits for an event loop, which the test does not run, so the event is
    // delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    const auto sent = rig.drain();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(decoded(sent[0])->Title_pc16, u"last words");
}

TEST_F(TitleForm, TheColourGridsOpenFromTheirPanelsAndTheDefaultFontShowsInTheCjkFace) {
    ASSERT_TRUE(rig.loggedIn);
    auto& fonts = *form->TitleFontName_ComboBox_tc;
    ASSERT_EQ(fonts.itemText(0), QStringLiteral("黑体"));
    EXPECT_EQ(fonts.count(), 2) << "the installed families, the default name once";
    // Only the face the entry is drawn with is replaced; its text stays the default name.
    EXPECT_EQ(fonts.itemData(0, Qt::FontRole).value<QFont>().family(), QStringLiteral("Noto Sans CJK SC"));
    EXPECT_EQ(fonts.currentIndex(), 0);

    form->Add_Button_tcClick();
    rig.drain();
    ASSERT_TRUE(form->TitleFontColor_Panel_tc->OnClick);
    form->TitleFontColor_Panel_tc->OnClick(*form->TitleFontColor_Panel_tc);
    ASSERT_TRUE(form->ColourGrid_tc);
    const auto swatches = form->ColourGrid_tc->findChildren<QPushButton*>();
    ASSERT_EQ(swatches.size(), 16);
    // The swatches are found by position, so the indexes here and below depend on the order in
    // which the grid creates its buttons.
    swatches[10]->click();  // 0x00FF00
    form->BGColor_Panel_tc->OnClick(*form->BGColor_Panel_tc);
    ASSERT_TRUE(form->ColourGrid_tc);
    form->ColourGrid_tc->findChildren<QPushButton*>()[12]->click();  // 0xFF0000
    const auto sent = rig.drain();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(decoded(sent[0])->Font_r.Head_r.Color_n32, 0x00FF00);
    EXPECT_EQ(decoded(sent[1])->BGPanel_r.Color_n32, 0xFF0000);
    EXPECT_EQ(form->BGColor_Panel_tc->Color(), 0xFF0000);
}

TEST_F(TitleForm, ANoticeOfAnotherWallsTitleAddsNoRow) {
    RScrollTitle_Info elsewhere;
    elsewhere.Act_r.ID_u32 = 99;
    elsewhere.Name_pc16 = u"wall B";
    // An add notice makes a row only if the current host's record holds that id. 99 is not there
    // yet, so the list stays empty until AddTitle has put it in.
    form->TitleChanged(99, 4, &elsewhere);
    EXPECT_EQ(form->ScrollTitle_Titles_ListView_tc->Count(), 0);
    rig.rig.manager->AddTitle(*rig.host(), elsewhere);
    form->TitleChanged(99, 4, &elsewhere);
    EXPECT_EQ(form->ScrollTitle_Titles_ListView_tc->Count(), 1);
    form->TitleChanged(99, 4, &elsewhere);
    EXPECT_EQ(form->ScrollTitle_Titles_ListView_tc->Count(), 1) << "a row per title";
}
