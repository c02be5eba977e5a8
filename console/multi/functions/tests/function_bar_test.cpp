// The function bar in a test window: the group strip's build, its arrows and
// drag, the editing handlers with the file read back after each, and running
// a button in edit mode.
#include <gtest/gtest.h>

#include <QMenu>

#include "console/multi/functions/tests/bar_rig.h"
#include "console/multi/tests/fake_control_server.h"
#include "console/multi/tests/link_rig.h"
#include "host/core/tests/serial_fixture.h"
#include "testsupport/loopback.h"

using namespace std::chrono_literals;
using namespace functiontest;

namespace {

GroupList threeGroups() {
    auto a = function("灯光", kSendTcp, "x");
    a->Info_r.Head_r.BoundsRect_r = {16, 16, 100, 48};
    a->Info_r.Head_r.ButtonCorner_r = {7, 9, 0, false, true, true, false};
    auto b = function("Screen", kSendUdp, "y");
    b->Info_r.Head_r.BoundsRect_r = {120, 30, 220, 70};
    return {group(1, "A", {a, b}), group(2, "Second group"), group(3, "第三组", {function("z", kSendTcp, "")})};
}

size_t buttonsOn(QWidget* parent) { return parent->findChildren<console::TButton*>(Qt::FindDirectChildrenOnly).size(); }

TEST(FunctionBarBuild, PlacesGroupsByTheOverlapAndASecondBuildAddsNothing) {
    BarRig rig(threeGroups());
    rig.functions->BuildFunctionGroupBar();
    const auto& groups = rig.manager->List_Group_tp();
    ASSERT_EQ(groups.size(), 3u);
    const int w1 = rig.groupButton(0).width(), w2 = rig.groupButton(1).width();
    EXPECT_GT(w1, 0);
    EXPECT_GT(w2, w1) << "widths follow the captions";
    EXPECT_EQ(rig.groupButton(0).x(), 0);
    EXPECT_EQ(rig.groupButton(1).x(), w1 - 18);
    EXPECT_EQ(rig.groupButton(2).x(), w1 + w2 - 36);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(rig.groupButton(i).y(), 0);
        EXPECT_EQ(rig.groupButton(i).height(), 36);
        EXPECT_EQ(rig.groupButton(i).font().family(), QStringLiteral("Tahoma"));
        EXPECT_EQ(rig.groupButton(i).font().pixelSize(), 12);
    }
    auto& strip = rig.functions->GroupBar_Groups_Panel();
    EXPECT_EQ(strip.width(), rig.groupButton(2).x() + rig.groupButton(2).width());

    // The functions panel of each group under the group bar, the first shown.
    auto* panel = groups[0]->Functions_Panel_t.data();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->geometry(), QRect(0, 36, 600, 260 - 36));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(groups[1]->Functions_Panel_t->isVisible());
    EXPECT_EQ(rig.manager->SelectedIndex_n32p(), 0);
    EXPECT_EQ(rig.functions->GroupName_Edit().text(), QStringLiteral("A"));

    // Each function's button with its bounds, corners and flags.
    auto* f = groups[0]->List_Functions_t[0]->Button_t.data();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->geometry(), QRect(16, 16, 84, 32));
    EXPECT_EQ(f->CutCorner_X_n32m, 7);
    EXPECT_EQ(f->CutCorner_Y_n32m, 9);
    EXPECT_FALSE(f->CutCorner_TopLeft_b8m);
    EXPECT_TRUE(f->CutCorner_TopRight_b8m);
    EXPECT_TRUE(f->CutCorner_BottomLeft_b8m);
    EXPECT_FALSE(f->CutCorner_BottomRight_b8m);
    EXPECT_TRUE(f->WordWrap_b8p());
    EXPECT_EQ(f->CaptionBorderWidth_u32p(), 4u);
    EXPECT_EQ(f->text(), QStringLiteral("灯光"));

    rig.functions->BuildFunctionGroupBar();
    EXPECT_EQ(buttonsOn(&strip), 3u);
    EXPECT_EQ(buttonsOn(panel), 2u);
    EXPECT_EQ(buttonsOn(groups[2]->Functions_Panel_t), 1u);
    EXPECT_EQ(rig.groupButton(1).x(), w1 - 18);
}

TEST(FunctionBarBuild, NoGroupsBuildNothing) {
    BarRig rig;
    rig.functions->BuildFunctionGroupBar();
    EXPECT_EQ(buttonsOn(&rig.functions->GroupBar_Groups_Panel()), 0u);
    EXPECT_EQ(rig.manager->SelectedIndex_n32p(), -1);
}

// Five groups of 200 px on a 600 px bar with 48 px arrows: the limits are 30
// and 570, the strip 928 px wide.
class StripScroll : public ::testing::Test {
protected:
    void SetUp() override {
        GroupList groups;
        for (int i = 0; i < count; ++i) groups.push_back(group(static_cast<uint64_t>(i + 1), "g" + std::to_string(i)));
        rig = std::make_unique<BarRig>(groups);
        rig->functions->BuildFunctionGroupBar();
        for (int i = 0; i < count; ++i) rig->groupButton(static_cast<size_t>(i)).resize(200, 36);
        rig->functions->PlaceGroupButtons(0);
    }
    int stripX() { return rig->functions->GroupBar_Groups_Panel().x(); }
    // The strip moves under the pointer, so the points are the screen's.
    void drag(int dx) {
        auto& strip = rig->functions->GroupBar_Groups_Panel();
        const QPoint start = strip.mapToGlobal(QPoint(100, 10));
        sendAt(strip, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        sendAt(strip, QEvent::MouseMove, start + QPoint(dx / 2, 0), Qt::NoButton, Qt::LeftButton);
        sendAt(strip, QEvent::MouseMove, start + QPoint(dx / 2, 0), Qt::NoButton, Qt::LeftButton);
        sendAt(strip, QEvent::MouseMove, start + QPoint(dx, 0), Qt::NoButton, Qt::LeftButton);
        sendAt(strip, QEvent::MouseButtonRelease, start + QPoint(dx, 0), Qt::LeftButton, Qt::NoButton);
    }
    static void sendAt(QWidget& w, QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(w.mapFromGlobal(global)), QPointF(global), button, held, Qt::NoModifier);
        QApplication::sendEvent(&w, &event);
    }
    int count = 5;
    std::unique_ptr<BarRig> rig;
};

TEST_F(StripScroll, ArrowsMoveByOneGroupBetweenTheLimits) {
    auto& f = *rig->functions;
    ASSERT_EQ(f.GroupBar_Groups_Panel().width(), 928);
    ASSERT_EQ(stripX(), 30);
    struct Step {
        bool right;
        int x;
    };
    const Step steps[] = {
        {false, 30},                                      // the first group at the left limit: nothing
        {true, 6},   {true, -176}, {true, -358},          // a group straddling, then ones ending on the limit
        {true, -358},                                     // the last group ends on the right limit: nothing
        {false, -334}, {false, -152}, {false, 30},        // straddling, then the previous one's left to the limit
        {false, 30},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        if (steps[i].right) f.RightMoveGroup_Button().click();
        else f.LeftMoveGroup_Button().click();
        EXPECT_EQ(stripX(), steps[i].x) << "step " << i;
    }
}

TEST_F(StripScroll, ADragIsHeldAtBothLimits) {
    drag(-100);
    EXPECT_EQ(stripX(), -70);
    drag(500);
    EXPECT_EQ(stripX(), 30);
    drag(-2000);
    EXPECT_EQ(stripX(), -358);
    // A group button drags the strip as well.
    auto& b = rig->groupButton(4);
    const QPoint start = b.mapToGlobal(QPoint(10, 10));
    sendAt(b, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    sendAt(b, QEvent::MouseMove, start + QPoint(50, 0), Qt::NoButton, Qt::LeftButton);
    sendAt(b, QEvent::MouseButtonRelease, start + QPoint(50, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(stripX(), -308);
}

class FittingStrip : public StripScroll {
protected:
    void SetUp() override {
        count = 2;
        StripScroll::SetUp();
    }
};

TEST_F(FittingStrip, DraggingDoesNothing) {
    ASSERT_EQ(rig->functions->GroupBar_Groups_Panel().width(), 382);
    drag(-100);
    EXPECT_EQ(stripX(), 30);
    drag(100);
    EXPECT_EQ(stripX(), 30);
    rig->functions->RightMoveGroup_Button().click();
    EXPECT_EQ(stripX(), 30);
}

TEST(FunctionBarEditing, NamesAreCheckedWithinTheirScope) {
    BarRig rig(threeGroups());
    auto& f = *rig.functions;
    f.BuildFunctionGroupBar();

    // A function named as one of another group.
    rig.groupButton(2).click();
    ASSERT_EQ(rig.manager->SelectedIndex_n32p(), 2);
    f.FunctionName_Edit().setText(QStringLiteral("灯光"));
    f.Multiconsole_CreateFunction_Button_tcClick();
    EXPECT_TRUE(rig.messages.empty());
    auto file = rig.fileGroups();
    ASSERT_EQ(file.size(), 3u);
    ASSERT_EQ(file[2]->List_Functions_t.size(), 2u);
    const auto& made = file[2]->List_Functions_t[1]->Info_r;
    EXPECT_EQ(made.Name_pc8, "灯光");
    EXPECT_EQ(made.Head_r.GroupID_u64, 3u);
    EXPECT_NE(made.Head_r.ID_u64, 0u);
    EXPECT_EQ(made.Head_r.BoundsRect_r.Left, 16);
    EXPECT_EQ(made.Head_r.BoundsRect_r.Top, 16);
    EXPECT_EQ(made.Head_r.BoundsRect_r.Bottom - made.Head_r.BoundsRect_r.Top, 32);
    EXPECT_EQ(made.Head_r.COM_r.Index_u8, 0);
    EXPECT_EQ(made.Head_r.COM_r.Baudrate_u32, 9600u);
    EXPECT_EQ(made.Head_r.COM_r.ByteSize_u8, 8);
    EXPECT_EQ(made.Head_r.COM_r.Parity_u8, 0);
    EXPECT_EQ(made.Head_r.COM_r.StopBits_u8, 0);
    EXPECT_EQ(made.Head_r.SendKind_u8, kSendTcp);
    EXPECT_EQ(made.Head_r.CommandKind_u8, 0);
    EXPECT_TRUE(f.SizeFrame().FrameVisible()) << "a new button is framed at once";
    EXPECT_EQ(f.SizeFrame().FramedButton(), rig.manager->List_Group_tp()[2]->List_Functions_t[1]->Button_t.data());

    // The same name in the same group.
    f.Multiconsole_CreateFunction_Button_tcClick();
    EXPECT_EQ(rig.messages, std::vector<std::string>{"功能名已存在！"});
    EXPECT_EQ(rig.fileGroups()[2]->List_Functions_t.size(), 2u);

    // A group renamed to another group's name.
    f.GroupName_Edit().setText(QStringLiteral("A"));
    f.Multiconsole_ModifyGroup_Button_tcClick();
    file = rig.fileGroups();
    EXPECT_EQ(file[2]->Info_r.Name_pc8, "A");
    EXPECT_EQ(file[0]->Info_r.Name_pc8, "A");
    EXPECT_EQ(rig.groupButton(2).text(), QStringLiteral("A"));

    // Creating one with an existing name is refused.
    f.Multiconsole_CreateGroup_Button_tcClick();
    EXPECT_EQ(rig.messages.back(), "分组名已存在！");
    EXPECT_EQ(rig.fileGroups().size(), 3u);
    f.GroupName_Edit().setText(QStringLiteral("Fourth"));
    f.Multiconsole_CreateGroup_Button_tcClick();
    file = rig.fileGroups();
    ASSERT_EQ(file.size(), 4u);
    EXPECT_EQ(file[3]->Info_r.Name_pc8, "Fourth");
    EXPECT_EQ(rig.groupButton(3).x(), rig.groupButton(2).x() + rig.groupButton(2).width() - 18);
    EXPECT_EQ(rig.manager->SelectedIndex_n32p(), 2) << "a new group is not selected";
}

TEST(FunctionBarEditing, DeletingAGroupPlacesTheRestAgain) {
    BarRig rig(threeGroups());
    auto& f = *rig.functions;
    f.BuildFunctionGroupBar();
    const int w1 = rig.groupButton(0).width();
    f.Multiconsole_DeleteGroup_Button_tcClick();
    EXPECT_EQ(rig.manager->SelectedIndex_n32p(), -1);
    ASSERT_EQ(rig.fileGroups().size(), 2u);
    EXPECT_EQ(rig.groupButton(0).x(), 0);
    EXPECT_EQ(rig.groupButton(1).x(), rig.groupButton(0).width() - 18);
    EXPECT_NE(w1, 0);
}

TEST(FunctionBarEditing, DeletingTheOnlyGroupLeavesNothing) {
    BarRig rig({group(1, "only", {function("f", kSendTcp, "x")})});
    auto& f = *rig.functions;
    f.BuildFunctionGroupBar();
    QPointer<QWidget> panel = rig.manager->List_Group_tp()[0]->Functions_Panel_t.data();
    f.Multiconsole_DeleteGroup_Button_tcClick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(rig.manager->List_Group_tp().empty());
    EXPECT_EQ(rig.manager->SelectedIndex_n32p(), -1);
    EXPECT_TRUE(!panel || !panel->isVisible());
    EXPECT_TRUE(rig.bar->findChildren<console::TButton*>().size() == 2u) << "only the arrows stay";
    EXPECT_FALSE(std::filesystem::exists(rig.manager->FileName()));
    f.Multiconsole_CreateFunction_Button_tcClick();  // no group: nothing
    f.Multiconsole_DeleteGroup_Button_tcClick();
}

// Edit mode: a click frames the button and sends, on every channel.
TEST(FunctionBarRunning, AClickInEditModeFramesAndSends) {
    testsupport::PlainDatagramSocket peer;
    testsupport::PlainListener listener;
    serialtest::PortOnPty line;
    auto udp = function("udp", kSendUdp, "01 02", kCommandHex);
    udp->Info_r.SocketAddr_pc8 = "127.0.0.1";
    udp->Info_r.Head_r.SocketPort_u16 = peer.port();
    udp->Info_r.Head_r.BoundsRect_r = {10, 10, 90, 42};
    auto tcp = function("tcp", kSendTcp, "go");
    tcp->Info_r.SocketAddr_pc8 = "127.0.0.1";
    tcp->Info_r.Head_r.SocketPort_u16 = listener.port();
    tcp->Info_r.Head_r.BoundsRect_r = {100, 10, 180, 42};
    auto serial = function("com", kSendLocalSerial, "7e", kCommandHex);
    serial->Info_r.Head_r.COM_r.Index_u8 = serialtest::PortOnPty::kNumber;
    serial->Info_r.Head_r.BoundsRect_r = {200, 10, 280, 42};
    auto wallSerial = function("wall", kSendHostSerial, "PWR");
    wallSerial->Info_r.ZRPW_Addr_pc8 = "127.0.0.1";
    wallSerial->Info_r.Head_r.BoundsRect_r = {300, 10, 380, 42};

    testsupport::widgetApp();
    console_test::FakeControlServer fake;
    console_test::LinkRig links;
    auto host = console_test::host(0, u"127.0.0.1");
    host->Head_r.Port_u16 = fake.port();
    ASSERT_TRUE(links.manager->AddZRPW(host));
    ASSERT_EQ(links.links->Login_BXOG(host), console::kLoginOk);
    testsupport::ScratchDir dir;
    std::filesystem::create_directories(dir.path() / "Config");
    std::ofstream(dir.path() / "Config/Config.ini") << "[COM]\nDEVICE=" << (line.scratch.path() / "port{n}").string() << "\n";
    QWidget window;
    window.resize(840, 260);
    auto* editor = new QWidget(&window);
    editor->setGeometry(0, 0, 240, 260);
    auto* bar = new QWidget(&window);
    bar->setGeometry(240, 0, 600, 260);
    TMulticonsole_FunctionManager manager({dir.path(), links.manager.get(), links.links.get()});
    manager.Save(GroupList{group(1, "g", {udp, tcp, serial, wallSerial})});
    TMulticonsole_FunctionBar f(manager, {bar, editor});
    window.show();
    f.BuildFunctionGroupBar();
    f.Multiconsole_EditorCover_Image_tcClick();
    ASSERT_TRUE(f.MulticonsoleEditing_b8m());

    testsupport::clickLeft(*udp->Button_t, {5, 5});
    EXPECT_TRUE(f.SizeFrame().FrameVisible());
    EXPECT_EQ(f.SizeFrame().FramedButton(), udp->Button_t.data());
    EXPECT_EQ(f.FunctionName_Edit().text(), QStringLiteral("udp"));
    EXPECT_EQ(peer.receive(5s), (Bytes{0x01, 0x02}));

    testsupport::clickLeft(*tcp->Button_t, {5, 5});
    EXPECT_EQ(f.SizeFrame().FramedButton(), tcp->Button_t.data());
    auto s = listener.accept(5s);
    ASSERT_TRUE(s);
    EXPECT_EQ(s.readToEnd(10s), (Bytes{'g', 'o'}));

    testsupport::clickLeft(*serial->Button_t, {5, 5});
    EXPECT_EQ(line.pty.readMaster(1, 5s), Bytes{0x7E});

    testsupport::clickLeft(*wallSerial->Button_t, {5, 5});
    EXPECT_EQ(f.SizeFrame().FramedButton(), wallSerial->Button_t.data());
    const auto is550 = [](const Bytes& m) { return m.size() > 43 && m[9] == 2 && m[10] == 0x26 && m[11] == 0x02; };
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            const auto got = fake.received();
            return std::any_of(got.begin(), got.end(), is550);
        },
        10s));
    for (const auto& m : fake.received())
        if (is550(m)) { EXPECT_EQ(Bytes(m.begin() + 43, m.end()), (Bytes{'P', 'W', 'R', 0})); }

    // Outside edit mode a click sends too, and only hides the frame.
    f.Multiconsole_EditorCover_Image_tcClick();
    EXPECT_FALSE(f.SizeFrame().FrameVisible());
    testsupport::clickLeft(*udp->Button_t, {5, 5});
    EXPECT_FALSE(f.SizeFrame().FrameVisible());
    EXPECT_EQ(peer.receive(5s), (Bytes{0x01, 0x02}));
}

TEST(FunctionBarRunning, ADraggedButtonStopsAtThePanelEdgeAndItsBoundsAreSaved) {
    BarRig rig(threeGroups());
    auto& f = *rig.functions;
    f.BuildFunctionGroupBar();
    auto& b = *rig.manager->List_Group_tp()[0]->List_Functions_t[1]->Button_t;  // 100 x 40 at 120, 30
    QWidget* panel = b.parentWidget();
    ASSERT_EQ(panel->size(), QSize(600, 224));

    // Outside edit mode the button stays.
    testsupport::pressLeft(b, {5, 5});
    testsupport::moveHoldingLeft(b, {55, 5});
    testsupport::releaseLeft(b, {55, 5});
    EXPECT_EQ(b.pos(), QPoint(120, 30));

    f.Multiconsole_EditorCover_Image_tcClick();
    testsupport::pressLeft(b, {5, 5});
    EXPECT_FALSE(f.SizeFrame().FrameVisible());
    for (int i = 1; i <= 10; ++i) testsupport::moveHoldingLeft(b, b.mapFromGlobal(b.mapToGlobal(QPoint(5, 5)) + QPoint(100, 50)));
    EXPECT_EQ(b.pos(), QPoint(500, 184)) << "held at the right and bottom edges";
    testsupport::releaseLeft(b, {5, 5});
    auto file = rig.fileGroups();
    EXPECT_EQ(file[0]->List_Functions_t[1]->Info_r.Head_r.BoundsRect_r, (RRect32{500, 184, 600, 224}));
    EXPECT_EQ(f.SizeFrame().FramedButton(), &b);

    testsupport::pressLeft(b, {5, 5});
    testsupport::moveHoldingLeft(b, b.mapFromGlobal(b.mapToGlobal(QPoint(5, 5)) + QPoint(-5000, -5000)));
    testsupport::releaseLeft(b, {5, 5});
    EXPECT_EQ(rig.fileGroups()[0]->List_Functions_t[1]->Info_r.Head_r.BoundsRect_r, (RRect32{0, 0, 100, 40}));
}

TEST(FunctionBarRunning, ARightReleaseOffersPropertiesAndDelete) {
    BarRig rig(threeGroups());
    auto& f = *rig.functions;
    f.BuildFunctionGroupBar();
    f.Multiconsole_EditorCover_Image_tcClick();
    auto fn = rig.manager->List_Group_tp()[0]->List_Functions_t[0];
    auto& b = *fn->Button_t;
    testsupport::sendMouse(b, QEvent::MouseButtonPress, {5, 5}, Qt::RightButton, Qt::RightButton);
    testsupport::sendMouse(b, QEvent::MouseButtonRelease, {5, 5}, Qt::RightButton, Qt::NoButton);
    ASSERT_TRUE(f.PopupMenu().isVisible());
    const auto actions = f.PopupMenu().actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("属性"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("删除"));
    f.PopupMenu().hide();

    // Properties: saved on OK only.
    int runs = 0;
    f.RunPropertyForm_fm = [&](TMulticonsole_FunctionPropertyForm& form) {
        ++runs;
        EXPECT_TRUE(b.Selected_b8p());
        EXPECT_FALSE(f.SizeFrame().FrameVisible());
        form.FormShow();
        form.Name_Edit_tc.setText(QStringLiteral("renamed"));
        form.OK_Button_tcClick();
        return form.result();
    };
    actions[0]->trigger();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(rig.fileGroups()[0]->List_Functions_t[0]->Info_r.Name_pc8, "renamed");
    EXPECT_FALSE(b.Selected_b8p());
    EXPECT_TRUE(f.SizeFrame().FrameVisible());

    actions[1]->trigger();
    EXPECT_FALSE(f.SizeFrame().FrameVisible());
    const auto file = rig.fileGroups();
    ASSERT_EQ(file[0]->List_Functions_t.size(), 1u);
    EXPECT_EQ(file[0]->List_Functions_t[0]->Info_r.Name_pc8, "Screen");
    actions[1]->trigger();  // nothing framed: nothing
    EXPECT_EQ(rig.fileGroups()[0]->List_Functions_t.size(), 1u);
}

TEST(FunctionBarSwitches, EditModeShowsTheEditorsAndTheirPictures) {
    BarRig rig;
    auto& f = *rig.functions;
    EXPECT_EQ(f.EditorSwitch_Panel().height(), 260 - 36);
    EXPECT_TRUE(f.EditorCover_Panel().isVisible());
    EXPECT_EQ(f.EditorCover_Image().Picture(), QImage(QStringLiteral(":/Deploy_V_1")).convertToFormat(f.EditorCover_Image().Picture().format()));
    f.Multiconsole_EditorCover_Image_tcClick();
    EXPECT_EQ(f.EditorSwitch_Panel().height(), 54);
    EXPECT_FALSE(f.EditorCover_Panel().isVisible());
    EXPECT_FALSE(QImage(QStringLiteral(":/Retract_V_1")).isNull());
    EXPECT_EQ(f.EditorCover_Image().Picture(), QImage(QStringLiteral(":/Retract_V_1")).convertToFormat(f.EditorCover_Image().Picture().format()));
    f.Multiconsole_EditorCover_Image_tcClick();
    EXPECT_EQ(f.EditorSwitch_Panel().height(), 260 - 36);
    for (const char* name : {"Retract_V", "Deploy_V", "Retract_ToRight", "Retract_ToLeft"})
        for (int face = 1; face <= 3; ++face)
            EXPECT_FALSE(QImage(QStringLiteral(":/%1_%2").arg(name).arg(face)).isNull()) << name << face;
}

}  // namespace

namespace {

// What the window paints: the selected group's buttons over its panel, the
// other groups' hidden, and the frame around the button being edited.
TEST(FunctionBarPicture, ShowsTheSelectedGroupsButtonsAndTheFrame) {
    auto groups = threeGroups();
    groups[2]->List_Functions_t[0]->Info_r.Head_r.BoundsRect_r = {300, 100, 380, 140};
    BarRig rig(groups);
    auto& f = *rig.functions;
    f.BuildFunctionGroupBar();
    const QColor panel(0x12, 0x1C, 0x2A);
    auto at = [&](QPoint onPanel) {
        const QImage picture = rig.window.grab().toImage();
        return picture.pixelColor(QPoint(240, 36) + onPanel);
    };
    const QPoint first(58, 32), hidden(340, 120);
    EXPECT_NE(at(first), panel) << "the first group's button is not drawn";
    EXPECT_EQ(at(hidden), panel) << "another group's button shows through";

    rig.groupButton(2).click();
    EXPECT_EQ(at(first), panel);
    EXPECT_NE(at(hidden), panel);

    f.Multiconsole_EditorCover_Image_tcClick();
    testsupport::clickLeft(*rig.manager->List_Group_tp()[2]->List_Functions_t[0]->Button_t, {5, 5});
    const QColor handle = at(QPoint(300 - 6 + 2, 100 - 6 + 2));
    EXPECT_GT(handle.blue(), handle.red() + 60) << "no frame handle at the button's corner";
    f.Multiconsole_FunctionsPanel_OnClick();
    EXPECT_EQ(at(QPoint(300 - 6 + 2, 100 - 6 + 2)), panel);
}

}  // namespace

namespace {

TEST(FunctionBarSwitches, TheWidenSwitchCoversTheBottomBarOrStandsAtItsRight) {
    testsupport::widgetApp();
    testsupport::ScratchDir dir;
    QWidget bottom;
    bottom.resize(1000, 200);
    auto* leftFrame = new QWidget(&bottom);
    leftFrame->setGeometry(0, 0, 400, 200);
    auto* widen = new QWidget(&bottom);
    widen->setGeometry(400, 0, 600, 200);
    auto* background = new QWidget(widen);
    auto* hostList = new QWidget(&bottom);
    hostList->resize(10, 150);
    auto* bar = new QWidget(widen);
    bar->setGeometry(0, 0, 600, 200);
    auto* editor = new QWidget(&bottom);
    TMulticonsole_FunctionManager manager({dir.path()});
    TMulticonsole_FunctionBar f(manager, {bar, editor, widen, leftFrame, background, hostList});
    bottom.show();
    auto& image = f.OnOffBar_Image();
    const auto face = [&](const char* name) {
        return QImage(QString::fromLatin1(name)).convertToFormat(image.Picture().format());
    };
    EXPECT_EQ(image.Picture(), face(":/Retract_ToLeft_1"));

    f.Multiconsole_OnOffBar_Image_tcClick();  // Tag 0 to 1: wide
    EXPECT_EQ(widen->geometry(), QRect(0, 0, 1000, 200));
    EXPECT_FALSE(leftFrame->isVisible());
    EXPECT_TRUE(background->isVisible());
    EXPECT_EQ(image.pos(), QPoint(0, 0));
    EXPECT_EQ(image.height(), 150);
    EXPECT_EQ(image.Picture(), face(":/Retract_ToRight_1"));

    f.Multiconsole_OnOffBar_Image_tcClick();  // back to narrow, at the right
    const int w = image.width() + 8;
    EXPECT_EQ(widen->geometry(), QRect(1000 - w, 0, w, 200));
    EXPECT_TRUE(leftFrame->isVisible());
    EXPECT_FALSE(background->isVisible());
    EXPECT_EQ(image.pos(), QPoint(8, 0));
    EXPECT_EQ(image.Picture(), face(":/Retract_ToLeft_1"));
}

}  // namespace

namespace {

TEST(FunctionBarEditing, DeletingTheGroupOfTheFramedButtonKeepsTheFrame) {
    BarRig rig(threeGroups());
    auto& f = *rig.functions;
    f.BuildFunctionGroupBar();
    f.Multiconsole_EditorCover_Image_tcClick();
    testsupport::clickLeft(*rig.manager->List_Group_tp()[0]->List_Functions_t[0]->Button_t, {5, 5});
    ASSERT_TRUE(f.SizeFrame().FrameVisible());
    f.Multiconsole_DeleteGroup_Button_tcClick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(f.SizeFrame().FrameVisible());
    EXPECT_EQ(f.SizeFrame().FramedButton(), nullptr);
    rig.groupButton(0).click();
    f.FunctionName_Edit().setText(QStringLiteral("new"));
    f.Multiconsole_CreateFunction_Button_tcClick();
    EXPECT_TRUE(f.SizeFrame().FrameVisible()) << "the frame serves the next button";
    rig.functions.reset();
}

}  // namespace

namespace {

TEST(FunctionBarBuild, FollowsTheSizeOfItsPlaces) {
    BarRig rig(threeGroups());
    rig.functions->BuildFunctionGroupBar();
    rig.bar->resize(800, 300);
    auto& f = *rig.functions;
    EXPECT_EQ(f.GroupBar_BG_Panel().width(), 800);
    EXPECT_EQ(f.RightMoveGroup_Button().x(), 800 - kArrowWidth);
    EXPECT_EQ(rig.manager->List_Group_tp()[0]->Functions_Panel_t->geometry(), QRect(0, 36, 800, 300 - 36));
    rig.editor->resize(240, 400);
    EXPECT_EQ(f.EditorSwitch_Panel().height(), 400 - 36);
}

}  // namespace
