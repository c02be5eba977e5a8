// The operator's mouse and keys on the editor's stream, and the tool bars'
// commands on the host's control link.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "console/multi/editor/tests/editor_fixtures.h"
#include "console/multi/editor/tests/editor_rig.h"

namespace console {
namespace {

using namespace std::chrono_literals;
using editor_test::EditorRig;
using editor_test::editedViewer;
using editor_test::hex;
using editor_test::toHex;

struct RInput {
    uint8_t kind;
    int16_t value16;
    int32_t value32;
    int32_t x, y;    // mouse only
    uint16_t shift;  // of the body
    uint8_t button;  // mouse only
};

RInput readMouse(const std::vector<uint8_t>& m) {
    common::ByteReader r(m);
    const auto h = RMessageHead_Head::read(r).value();
    r.skip(16);
    RInput in{h.Head_r.Kind_u8, h.Value_n16, h.Value_n32, 0, 0, 0, 0};
    r.skip(9);
    in.button = r.u8();
    in.shift = r.u16();
    r.skip(12);
    in.x = r.i32();
    in.y = r.i32();
    return in;
}

RInput readKey(const std::vector<uint8_t>& m) {
    common::ByteReader r(m);
    const auto h = RMessageHead_Head::read(r).value();
    r.skip(16 + 12);
    RInput in{h.Head_r.Kind_u8, h.Value_n16, h.Value_n32, 0, 0, 0, 0};
    const uint16_t key = r.u16();
    in.shift = r.u16();
    EXPECT_EQ(key, static_cast<uint16_t>(h.Value_n16));
    return in;
}

class EditorInput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.login());
        auto& form = rig.make();
        ASSERT_TRUE(form.StartView(editedViewer()));
        ASSERT_TRUE(rig.stream());
    }
    QWidget& panel() { return *rig.form->PlayPanel(); }
    // The host point of a panel point, as the case works it out.
    common::TPoint host(int x, int y) {
        const auto wa = rig.host->Head_r.WorkArea_r;
        const common::TRect v = editedViewer().WindowBoundsrect_QDMX_r;
        return {wa.Left + v.Left + v.Width() * x / panel().width(), wa.Top + v.Top + v.Height() * y / panel().height()};
    }
    EditorRig rig;
};

TEST_F(EditorInput, MouseEventsCarryTheHostPointAndRepeatedMovesGoOnce) {
    ASSERT_EQ(panel().width(), 960);
    testsupport::sendMouse(panel(), QEvent::MouseMove, {10, 20}, Qt::NoButton, Qt::NoButton);
    testsupport::sendMouse(panel(), QEvent::MouseMove, {10, 20}, Qt::NoButton, Qt::NoButton);
    testsupport::sendMouse(panel(), QEvent::MouseButtonPress, {300, 200}, Qt::RightButton, Qt::RightButton,
                           Qt::ShiftModifier);
    testsupport::sendMouse(panel(), QEvent::MouseButtonRelease, {300, 200}, Qt::RightButton, Qt::NoButton);
    QWheelEvent wheel(QPointF(40, 30), panel().mapToGlobal(QPointF(40, 30)), {}, QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&panel(), &wheel);

    const auto move = rig.nextMessage(72);
    const auto down = rig.nextMessage(72);
    ASSERT_TRUE(move && down) << "the second move to the same point was sent, or nothing";
    const auto up = rig.nextMessage(72);
    const auto turned = rig.nextMessage(72);
    ASSERT_TRUE(up && turned);
    const RInput m = readMouse(*move), d = readMouse(*down), u = readMouse(*up), w = readMouse(*turned);
    EXPECT_EQ(m.kind, 1);
    EXPECT_EQ(m.button, 2);
    EXPECT_EQ(m.x, host(10, 20).X);
    EXPECT_EQ(m.y, host(10, 20).Y);
    EXPECT_EQ(d.kind, 0);
    EXPECT_EQ(d.value16, 1);
    EXPECT_EQ(d.button, 1);
    EXPECT_EQ(d.shift, 1 | 16);
    EXPECT_EQ(d.x, host(300, 200).X);
    EXPECT_EQ(d.y, host(300, 200).Y);
    EXPECT_EQ(u.kind, 2);
    EXPECT_EQ(u.value16, 1);
    EXPECT_EQ(w.kind, 3);
    EXPECT_EQ(w.value32, -120);
    EXPECT_EQ(w.button, 2);
    EXPECT_EQ(w.x, host(40, 30).X) << "the wheel carries the mapped point";
    EXPECT_EQ(w.y, host(40, 30).Y);
    // A move to a new point goes again.
    testsupport::sendMouse(panel(), QEvent::MouseMove, {11, 20}, Qt::NoButton, Qt::NoButton);
    const auto again = rig.nextMessage(72);
    ASSERT_TRUE(again);
    EXPECT_EQ(readMouse(*again).x, host(11, 20).X);
}

TEST_F(EditorInput, KeysGoAsVirtualKeysAndACommitOnlyAsCharacters) {
    QKeyEvent downF1(QEvent::KeyPress, Qt::Key_F1, Qt::ControlModifier);
    QKeyEvent upF1(QEvent::KeyRelease, Qt::Key_F1, Qt::ControlModifier);
    QApplication::sendEvent(rig.form.get(), &downF1);
    QApplication::sendEvent(rig.form.get(), &upF1);
    const auto d = rig.nextMessage(56);
    const auto u = rig.nextMessage(56);
    ASSERT_TRUE(d && u);
    const RInput kd = readKey(*d), ku = readKey(*u);
    EXPECT_EQ(kd.kind, 0);
    EXPECT_EQ(kd.value16, 0x70);
    EXPECT_EQ(kd.shift, 4);
    EXPECT_EQ(ku.kind, 2);
    EXPECT_EQ(ku.value16, 0x70);
    // Escape goes to the viewer; the form stays.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    rig.form->show();
    QApplication::sendEvent(rig.form.get(), &escape);
    const auto e = rig.nextMessage(56);
    ASSERT_TRUE(e);
    EXPECT_EQ(readKey(*e).value16, 0x1B);
    EXPECT_TRUE(rig.form->isVisible());

    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf16(u"\u4F60a"));
    QApplication::sendEvent(rig.form.get(), &commit);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(rig.form.get(), &release);
    // A last key-down shows that nothing came between.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(rig.form.get(), &enter);
    const auto c1 = rig.nextMessage(56);
    const auto c2 = rig.nextMessage(56);
    const auto last = rig.nextMessage(56);
    ASSERT_TRUE(c1 && c2 && last);
    EXPECT_EQ(readKey(*c1).kind, 1);
    EXPECT_EQ(static_cast<uint16_t>(readKey(*c1).value16), 0x4F60);
    EXPECT_EQ(readKey(*c1).shift, 512);
    EXPECT_EQ(readKey(*c2).kind, 1);
    EXPECT_EQ(readKey(*c2).value16, u'a');
    EXPECT_EQ(readKey(*last).kind, 0) << "a key-up followed the commit";
    EXPECT_EQ(readKey(*last).value16, 0x0D);
}

class EditorToolBars : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(rig.login()); }
    TViewerVisualEditorForm& open(uint8_t kind, uint16_t sub) {
        auto& form = rig.make();
        EXPECT_TRUE(form.StartView(editedViewer(kind, sub)));
        return form;
    }
    // Exactly these messages of the SubType reach the host.
    void expectSent(uint16_t subType, const std::vector<std::string>& fixtures) {
        std::vector<std::string> want;
        for (const auto& f : fixtures) want.push_back(toHex(hex(f)));
        const bool arrived = testsupport::waitFor([&] { return rig.sentToHost(subType).size() >= want.size(); }, 10s);
        EXPECT_TRUE(arrived) << subType;
        std::vector<std::string> got;
        for (const auto& m : rig.sentToHost(subType)) got.push_back(toHex(m));
        EXPECT_EQ(got, want) << subType;
    }
    EditorRig rig;
};

TEST_F(EditorToolBars, WebButtonsPressAndReleaseAndTheRefreshCarriesTheAddress) {
    auto& form = open(2, 0);
    EXPECT_TRUE(form.URL_Edit_tc->isVisibleTo(&form));
    EXPECT_EQ(form.URL_Edit_tc->text(), "http://127.0.0.1/a");
    auto* b5 = form.WebButtons[5];
    testsupport::pressLeft(*b5, {5, 5});
    testsupport::releaseLeft(*b5, {5, 5});
    testsupport::clickLeft(*form.WebButtons[8], {5, 5});  // its press sends nothing
    form.URL_Edit_tc->setText("ab");
    testsupport::clickLeft(*form.WebButtons[0], {5, 5});
    form.URL_Edit_tc->clear();
    testsupport::clickLeft(*form.WebButtons[0], {5, 5});
    std::string release5 = editor_test::kWebRelease8;
    release5[18 * 3] = '0';
    release5[18 * 3 + 1] = '5';
    expectSent(kSubTypeWebButton, {editor_test::kWebPress5, release5, editor_test::kWebRelease8,
                                   editor_test::kWebRefreshAb, editor_test::kWebRefreshEmpty});
}

TEST_F(EditorToolBars, SlideButtonsAndTheListSendAndAPushedSelectionDoesNot) {
    rig.slides = [](uint64_t viewer) -> std::optional<RSlideList> {
        if (viewer != editor_test::kViewer) return std::nullopt;
        return RSlideList{{u"Title", u"Agenda", u"End", u"Thanks"}, 1};
    };
    auto& form = open(3, 0);
    EXPECT_TRUE(form.ToolBar_PPT_Panel_tc->isVisibleTo(&form));
    EXPECT_EQ(form.SlideList_ComboBox_tc->count(), 4) << "not copied from the main window's tile";
    EXPECT_EQ(form.SlideList_ComboBox_tc->currentIndex(), 1);
    testsupport::clickLeft(*form.PreviousSlide_Button_tc, {5, 5});
    testsupport::clickLeft(*form.NextSlide_Button_tc, {5, 5});
    form.SlideList_ComboBox_tc->setCurrentIndex(3);  // the operator's choice
    form.SetCurrentSlide(0);
    form.DecodeSlides(u"A\r\nB\r\nC", 1);
    EXPECT_EQ(form.SlideList_ComboBox_tc->count(), 2);
    EXPECT_EQ(form.SlideList_ComboBox_tc->currentIndex(), 1);
    form.DecodeSlides(u"No ending", 0);
    EXPECT_EQ(form.SlideList_ComboBox_tc->count(), 0);
    expectSent(kSubTypeSlidePrevious, {editor_test::kSlidePrevious});
    expectSent(kSubTypeSlideNext, {editor_test::kSlideNext});
    expectSent(kSubTypeSlideSelect, {editor_test::kSlideSelect3});
}

TEST_F(EditorToolBars, ZoomForExcelAndNothingWithoutALoggedInCurrentHost) {
    auto& form = open(3, 2);
    EXPECT_TRUE(form.ToolBar_WORDEXCEL_Panel_tc->isVisibleTo(&form));
    EXPECT_FALSE(form.ToolBar_PPT_Panel_tc->isVisibleTo(&form));
    testsupport::clickLeft(*form.ZoomOut_WORDEXCEL_Button_tc, {5, 5});
    expectSent(kSubTypeOfficeZoom, {editor_test::kExcelZoomOut});
    rig.host->Logined_b8 = false;
    testsupport::clickLeft(*form.ZoomIn_WORDEXCEL_Button_tc, {5, 5});
    rig.host->Logined_b8 = true;
    rig.rig.manager->SetZRPWInfo_Current_prp(nullptr);
    testsupport::clickLeft(*form.ZoomIn_WORDEXCEL_Button_tc, {5, 5});
    rig.rig.manager->SetZRPWInfo_Current_prp(rig.host);
    testsupport::clickLeft(*form.ZoomOut_WORDEXCEL_Button_tc, {5, 5});
    // The last one arrives after any that were wrongly sent.
    expectSent(kSubTypeOfficeZoom, {editor_test::kExcelZoomOut, editor_test::kExcelZoomOut});
}

}  // namespace
}  // namespace console

namespace console {
namespace {

TEST_F(EditorToolBars, TheFormMovesByItsTitleOnly) {
    auto& form = open(3, 1);
    form.move(100, 100);
    testsupport::pressLeft(form, {200, 10});
    testsupport::moveHoldingLeft(form, {230, 50});
    testsupport::releaseLeft(form, {230, 50});
    EXPECT_EQ(form.pos(), QPoint(130, 140));
    // Below the title the form stays.
    testsupport::pressLeft(form, {200, kEditorTitleHeight + 4});
    testsupport::moveHoldingLeft(form, {260, kEditorTitleHeight + 60});
    testsupport::releaseLeft(form, {260, kEditorTitleHeight + 60});
    EXPECT_EQ(form.pos(), QPoint(130, 140));
}

}  // namespace
}  // namespace console
