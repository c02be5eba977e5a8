// The property form of a function button: what OK counts as a change, the
// fields it shows, the host entries, and the place, size and corner boxes
// that take effect and are saved at once.
#include <gtest/gtest.h>

#include <functional>

#include "console/multi/functions/tests/bar_rig.h"
#include "console/multi/tests/manager_rig.h"

using namespace functiontest;
using Form = console::functions::TMulticonsole_FunctionPropertyForm;

namespace {

// Fixture for the form tests: open() builds a bar around one function and shows the form on it,
// ok() ends the form as its caller would, and inFile() shows what has reached the file by then.
class PropertyForm : public ::testing::Test {
protected:
    void SetUp() override {
        auto& manager = hosts.make();
        ASSERT_TRUE(manager.AddZRPW(console_test::host(0, u"10.0.0.5", u"Hall")));
        ASSERT_TRUE(manager.AddZRPW(console_test::host(0, u"127.0.0.1", u"renamed")));
    }
    // The function in a bar of its own, the form made for it and shown.
    void open(PFunction f) {
        function_ = f;
        // A function that brings its own rectangle keeps it. The default holds left, top, right
        // and bottom, so it is a button 100 wide and 32 high.
        if (f->Info_r.Head_r.BoundsRect_r == RRect32{}) f->Info_r.Head_r.BoundsRect_r = {100, 20, 200, 52};
        rig = std::make_unique<BarRig>(GroupList{group(9, "g", {f})}, 600, hosts.manager.get());
        rig->functions->BuildFunctionGroupBar();
        form = std::make_unique<Form>(rig->manager->List_Group_tp()[0], f, *rig->manager, &rig->functions->SizeFrame(),
                                      nullptr);
        form->FormShow();
        // Taken after the form is shown and before a test edits anything, so it is the baseline
        // for proving that a cancelled OK wrote nothing.
        saved = rig->fileGroups()[0]->List_Functions_t[0]->Info_r;
    }
    // OK as the bar runs it: the caller saves on OK only.
    int ok() {
        form->OK_Button_tcClick();
        // Saving depends on the result, so a change that is in the file after mrCancel must have
        // been written by the form itself, as the place and corner boxes do.
        if (form->result() == Form::mrOk) rig->manager->Save();
        return form->result();
    }
    // The reference points into the member file, which each call replaces. Don't go on using one
    // from an earlier call after calling this again.
    const RMulticonsole_FunctionInfo& inFile() {
        file = rig->fileGroups();
        return file[0]->List_Functions_t[0]->Info_r;
    }

    // Member order is destruction order reversed: the form goes first, then the rig whose manager
    // and size frame it was given, and the host manager that the rig uses goes last.
    console_test::ManagerRig hosts;
    std::unique_ptr<BarRig> rig;
    std::unique_ptr<Form> form;
    // The live record shared with the bar and the form, as opposed to the copy that inFile()
    // decodes.
    PFunction function_;
    RMulticonsole_FunctionInfo saved;
    GroupList file;
};

TEST_F(PropertyForm, HasItsSizeListsAndHostEntries) {
    open(function("f", kSendTcp, "x"));
    EXPECT_EQ(form->size(), QSize(540, 757));
    ASSERT_EQ(form->Baudrate_ComboBox_tc.count(), 15);
    EXPECT_EQ(form->Baudrate_ComboBox_tc.itemText(7), QStringLiteral("14400"));
    EXPECT_EQ(form->Baudrate_ComboBox_tc.itemText(14), QStringLiteral("256000"));
    EXPECT_EQ(form->COM_ComboBox_tc.count(), 9);
    EXPECT_EQ(form->Parity_ComboBox_tc.itemText(3), QStringLiteral("Mark"));
    EXPECT_EQ(form->StopBit_ComboBox_tc.itemText(1), QStringLiteral("1.5"));
    ASSERT_EQ(form->ZRPW_ComboBox_tc.count(), 2);
    EXPECT_EQ(form->ZRPW_ComboBox_tc.itemText(0), QStringLiteral("10.0.0.5 [ Hall ]"));
    EXPECT_EQ(form->Socket_Port_NumberBox_tc.maximum(), 65535);
    EXPECT_EQ(form->Socket_Port_NumberBox_tc.minimum(), 0);
    // The box holds a set value to its range, so 70000 becomes 65535 and still fits the record's
    // 16-bit port.
    form->Socket_Port_NumberBox_tc.setValue(70000);
    EXPECT_EQ(form->Socket_Port_NumberBox_tc.value(), 65535);
    // Network chosen: the two serial channels lie under their marks.
    EXPECT_FALSE(form->Socket_Mark_Panel_tc->isVisibleTo(form.get()));
    // isVisibleTo asks whether the panel would show if the form did, so these checks don't depend
    // on the state of the window itself. A visible mark means that its channel is not the chosen
    // one.
    EXPECT_TRUE(form->COM_Local_Mark_Panel_tc->isVisibleTo(form.get()));
    EXPECT_TRUE(form->COM_ZRPW_Mark_Panel_tc->isVisibleTo(form.get()));
    form->COM_ZRPW_RadioButton_tc.click();
    EXPECT_TRUE(form->Socket_Mark_Panel_tc->isVisibleTo(form.get()));
    EXPECT_FALSE(form->COM_ZRPW_Mark_Panel_tc->isVisibleTo(form.get()));
    // The channels exclude each other: choosing host serial has to release the network button
    // without a second click.
    EXPECT_FALSE(form->Socket_RadioButton_tc.isChecked());
}

// One row of the OK test. The stored step alters the function before the form is made, the edit
// step works on the shown form, and a null step is skipped.
struct OkCase {
    const char* name;
    std::function<void(RMulticonsole_Function_Extend&)> stored;
    std::function<void(Form&)> edit;
    int result;
    // Gets the record from the file when OK is expected, and the live one when cancel is expected.
    std::function<void(const RMulticonsole_FunctionInfo&)> check;
};
class PropertyOk : public PropertyForm, public ::testing::WithParamInterface<OkCase> {};

TEST_P(PropertyOk, CountsWhatChanged) {
    const auto& c = GetParam();
    // The common start of the rows: a TCP text command with a complete address, so that a row
    // needs to state just its own difference.
    auto f = function("f", kSendTcp, "cmd");
    f->Info_r.SocketAddr_pc8 = "10.1.1.1";
    f->Info_r.Head_r.SocketPort_u16 = 4001;
    if (c.stored) c.stored(*f);
    open(f);
    if (c.edit) c.edit(*form);
    EXPECT_EQ(ok(), c.result);
    // inFile() also refreshes the member file, which the comparison below encodes. It therefore
    // has to run after ok().
    const auto& stored = inFile();
    if (c.result == Form::mrCancel) {
        // The expected file is rebuilt from the baseline with the same group id and name, and both
        // sides go through the encoder. That compares the whole content and not just the fields a
        // row thinks of.
        EXPECT_EQ(encodeFunctionFile(file), encodeFunctionFile(GroupList{group(9, "g", {std::make_shared<RMulticonsole_Function_Extend>(RMulticonsole_Function_Extend{saved, {}})})}))
            << "nothing saved";
    }
    // After a cancel the live record is checked too, since a wrongly taken edit could sit in
    // memory without being in the file.
    if (c.check) c.check(c.result == Form::mrOk ? stored : function_->Info_r);
}

// The first row shows that opening the form and pressing OK is no change in itself. The rows that
// touch a single field show that each such field is enough to make OK count.
INSTANTIATE_TEST_SUITE_P(
    Rows, PropertyOk,
    ::testing::Values(
        OkCase{"nothing_changed", nullptr, nullptr, Form::mrCancel, nullptr},
        OkCase{"only_hex", nullptr, [](Form& f) { f.Command_Hex_CheckBox_tc.setChecked(true); }, Form::mrOk,
               [](const RMulticonsole_FunctionInfo& i) { EXPECT_EQ(i.Head_r.CommandKind_u8, 1); }},
        OkCase{"only_protocol", nullptr, [](Form& f) { f.Socket_Protocol_ComboBox_tc.setCurrentIndex(1); },
               Form::mrOk, [](const RMulticonsole_FunctionInfo& i) { EXPECT_EQ(i.Head_r.SendKind_u8, kSendUdp); }},
        OkCase{"name_and_command", nullptr,
               [](Form& f) {
                   // A name outside ASCII has to come back as the same UTF-8 text after passing
                   // through the form and the file.
                   f.Name_Edit_tc.setText(QStringLiteral("投影"));
                   f.Command_Memo_tc.setPlainText(QStringLiteral("PWR ON"));
               },
               Form::mrOk,
               [](const RMulticonsole_FunctionInfo& i) {
                   EXPECT_EQ(i.Name_pc8, "投影");
                   EXPECT_EQ(i.Command_pc8, "PWR ON");
               }},
        OkCase{"port", nullptr, [](Form& f) { f.Socket_Port_NumberBox_tc.setValue(65535); }, Form::mrOk,
               [](const RMulticonsole_FunctionInfo& i) { EXPECT_EQ(i.Head_r.SocketPort_u16, 65535); }},
        OkCase{"rate_outside_the_list_kept",
               [](RMulticonsole_Function_Extend& f) {
                   f.Info_r.Head_r.SendKind_u8 = kSendLocalSerial;
                   // The fields are port, parity, data bits, stop bits and rate. 921600 is not
                   // among the list's entries, so the form has to show it as it is; falling back
                   // to a listed rate would turn an untouched form into a change.
                   f.Info_r.Head_r.COM_r = {5, 3, 7, 2, 921600};
               },
               [](Form& f) { EXPECT_EQ(f.Baudrate_ComboBox_tc.currentText(), QStringLiteral("921600")); },
               Form::mrCancel,
               [](const RMulticonsole_FunctionInfo& i) {
                   EXPECT_EQ(i.Head_r.COM_r.Baudrate_u32, 921600u);
                   EXPECT_EQ(i.Head_r.COM_r.Index_u8, 5);
               }},
        OkCase{"serial_fields_stored",
               [](RMulticonsole_Function_Extend& f) { f.Info_r.Head_r.SendKind_u8 = kSendLocalSerial; },
               [](Form& f) {
                   f.COM_ComboBox_tc.setCurrentIndex(8);
                   f.Baudrate_ComboBox_tc.setCurrentText(QStringLiteral("256000"));
                   f.Parity_ComboBox_tc.setCurrentIndex(4);
                   // Entry 0 of the data bits stands for 5 bits. Port, parity and stop bits are
                   // stored as the index of their entry, here 8, 4 and 1, while data bits are
                   // stored as the count, here 5.
                   f.DataBit_ComboBox_tc.setCurrentIndex(0);
                   f.StopBit_ComboBox_tc.setCurrentIndex(1);
               },
               Form::mrOk,
               [](const RMulticonsole_FunctionInfo& i) {
                   const auto& c = i.Head_r.COM_r;
                   EXPECT_EQ(c.Index_u8, 8);
                   EXPECT_EQ(c.Baudrate_u32, 256000u);
                   EXPECT_EQ(c.Parity_u8, 4);
                   EXPECT_EQ(c.ByteSize_u8, 5);
                   EXPECT_EQ(c.StopBits_u8, 1);
               }},
        OkCase{"host_found_by_address_after_its_rename",
               [](RMulticonsole_Function_Extend& f) {
                   f.Info_r.Head_r.SendKind_u8 = kSendHostSerial;
                   // The record holds the bare address while the list shows address and name
                   // together. The match therefore has to go by address, which gives entry 1
                   // whatever name that host has now.
                   f.Info_r.ZRPW_Addr_pc8 = "127.0.0.1";
               },
               [](Form& f) { EXPECT_EQ(f.ZRPW_ComboBox_tc.currentIndex(), 1); }, Form::mrCancel,
               [](const RMulticonsole_FunctionInfo& i) { EXPECT_EQ(i.ZRPW_Addr_pc8, "127.0.0.1"); }},
        OkCase{"another_host_stores_its_address_only",
               [](RMulticonsole_Function_Extend& f) {
                   f.Info_r.Head_r.SendKind_u8 = kSendHostSerial;
                   f.Info_r.ZRPW_Addr_pc8 = "127.0.0.1";
               },
               [](Form& f) { f.ZRPW_ComboBox_tc.setCurrentIndex(0); }, Form::mrOk,
               [](const RMulticonsole_FunctionInfo& i) { EXPECT_EQ(i.ZRPW_Addr_pc8, "10.0.0.5"); }},
        OkCase{"channel_switched_to_host_serial", nullptr, [](Form& f) { f.COM_ZRPW_RadioButton_tc.click(); },
               Form::mrOk,
               [](const RMulticonsole_FunctionInfo& i) {
                   EXPECT_EQ(i.Head_r.SendKind_u8, kSendHostSerial);
                   // The function had no host of its own, so the switch takes the first entry of
                   // the list.
                   EXPECT_EQ(i.ZRPW_Addr_pc8, "10.0.0.5");
               }}),
    [](const auto& info) { return std::string(info.param.name); });

// The boxes are numbered left, top, width, height. Setting a value does nothing to the button
// until the exit handler for that box runs, which the test calls directly.
TEST_F(PropertyForm, PlaceAndSizeAreHeldToThePanelAndSavedOnLeavingABox) {
    open(function("f", kSendTcp, "x"));  // 100 x 32 at 100, 20 on a 600 x 224 panel
    auto& b = *function_->Button_t;
    auto& w = form->Bounds_NumberBox_tc[2];
    EXPECT_EQ(w.maximum(), 600);
    EXPECT_EQ(form->Bounds_NumberBox_tc[3].maximum(), 224);
    EXPECT_EQ(form->Bounds_NumberBox_tc[0].value(), 100);
    // 600 is within the box's maximum, the panel width, but the button starts at 100. Leaving the
    // box cuts the width to 600 - 100 = 500.
    w.setValue(600);
    form->ButtonBounds_Exit(2);
    EXPECT_EQ(w.value(), 500) << "the room right of the button";
    EXPECT_EQ(b.width(), 500);
    EXPECT_EQ(inFile().Head_r.BoundsRect_r, (RRect32{100, 20, 600, 52}));
    auto& x = form->Bounds_NumberBox_tc[0];
    x.setValue(-40);
    form->ButtonBounds_Exit(0);
    EXPECT_EQ(x.value(), 0);
    // Moving keeps the size: left goes from 100 to 0, so the right edge goes from 600 to 500.
    EXPECT_EQ(inFile().Head_r.BoundsRect_r, (RRect32{0, 20, 500, 52}));
    auto& y = form->Bounds_NumberBox_tc[1];
    // The panel is 224 high and the button 32, so the lowest place for its top is 224 - 32 = 192.
    y.setValue(224);
    form->ButtonBounds_Exit(1);
    EXPECT_EQ(y.value(), 192);
    EXPECT_EQ(b.geometry(), QRect(0, 192, 500, 32));
    EXPECT_TRUE(rig->functions->SizeFrame().FrameVisible());
    EXPECT_EQ(rig->functions->SizeFrame().FramedButton(), &b);
    // Cancel does not take back what was saved on leaving the boxes: the last place is still in
    // the file.
    form->Cancel_Button_tcClick();
    EXPECT_EQ(form->result(), Form::mrCancel);
    EXPECT_EQ(inFile().Head_r.BoundsRect_r, (RRect32{0, 192, 500, 224}));
}

TEST_F(PropertyForm, ACornerChangedBeforeCancelIsInTheFile) {
    open(function("f", kSendTcp, "x"));
    form->Corner_NumberBox_tc[0].setValue(12);
    form->ButtonCornerRadius_Exit(0);
    // A corner's check box takes effect on the click itself, whereas the radius above needs its
    // box to be left.
    form->Corner_CheckBox_tc[1].click();
    form->Cancel_Button_tc.click();
    EXPECT_EQ(form->result(), Form::mrCancel);
    const auto& c = inFile().Head_r.ButtonCorner_r;
    EXPECT_EQ(c.XRadius_u8, 12);
    EXPECT_TRUE(c.RightTop_b8);
    // The button on the bar must follow as well, not just the record in the file.
    EXPECT_EQ(function_->Button_t->CutCorner_X_n32m, 12);
    EXPECT_TRUE(function_->Button_t->CutCorner_TopRight_b8m);
    EXPECT_EQ(form->Corner_NumberBox_tc[1].maximum(), 99);
}

}  // namespace

namespace {

TEST_F(PropertyForm, AnyPressDragsTheForm) {
    open(function("f", kSendTcp, "x"));
    form->move(100, 100);
    const QPoint start = form->mapToGlobal(QPoint(5, 5));
    auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons held) {
        // The local position is worked out anew for each event, because the form has moved since
        // the one before. A move names no button of its own and tells the held ones separately.
        QMouseEvent e(type, QPointF(form->mapFromGlobal(global)), QPointF(global), button, held, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &e);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, start + QPoint(30, 40), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start + QPoint(30, 40), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(form->pos(), QPoint(130, 140));
}

}  // namespace
