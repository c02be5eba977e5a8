// The system settings form at a fake control server: what each control
// sends, byte for byte, what it refuses, and what it shows of the current
// host's clock and weather panel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>

#include "console/controls/combo_box.h"
#include "console/controls/number_box.h"
#include "console/controls/track_ctrl_bar.h"
#include "console/multi/settings/system_manager_form.h"
#include "console/multi/settings/tests/clock_weather_rig.h"
#include "host/panel/kit/check_box.h"
#include "host/panel/tiles/object_view_scroll_box.h"
#include "testsupport/qt_app.h"

using namespace settings_test;
using console::TSystemManagerForm;

namespace {

// The body of a work area command: left, top, right, bottom as four 32-bit values, 16 bytes in
// all. It holds edges, not a width and height.
Bytes rect(int32_t l, int32_t t, int32_t r, int32_t b) {
    common::ByteWriter w;
    for (int32_t v : {l, t, r, b}) w.i32(v);
    return w.take();
}

// A form wired to a fake control server, with the clock and weather proxies it drives. What the
// form sends is read back through rig.drain(), and its refusals are collected in a vector instead
// of being shown in a message box. The form is declared last so that it is destroyed first, while
// the proxies it points to still exist.
class SystemForm : public ::testing::Test {
protected:
    // The form is built in the body, after guiApp(), because a widget needs the application object
    // to exist.
    explicit SystemForm(int hosts = 1) : rig(hosts) {
        testsupport::guiApp();
        TSystemManagerForm::Settings s;
        s.hosts = rig.rig.manager.get();
        s.links = rig.rig.links.get();
        s.clock = &clock;
        s.weather = &weather;
        // Reads the member when the form asks, so a test may fill pictures after the fixture has
        // been built.
        s.pictures = [this] { return pictures; };
        s.pictureFolder = [](const console::PZRPWInfo&) { return std::u16string(u"C:/Wall/Depot/Image/"); };
        s.refuse = [this](const QString& text, const QString& caption) { refusals.push_back({text, caption}); };
        form = std::make_unique<TSystemManagerForm>(s);
    }
    // A proxy's report reaches the form through Qt's event queue, so a test must call this between
    // UpdateInfo_ByMsg and its checks.
    void deliver() { QCoreApplication::sendPostedEvents(); }
    // Stands in for typing a value and leaving the box. The exit handler is called directly, so no
    // real focus change, and no active window, is needed.
    void leave(console::TNumberBox* box, int value) {
        box->setValue(value);
        if (box->OnExit_fm) box->OnExit_fm(*box);
    }

    ClockWeatherRig rig;
    console::TLEDClocker clock{rig.rig.manager.get(), rig.rig.links.get()};
    console::TWeatherShower weather{rig.rig.manager.get(), rig.rig.links.get()};
    std::vector<console::RPictureChoice> pictures;
    std::vector<std::pair<QString, QString>> refusals;
    std::unique_ptr<TSystemManagerForm> form;
};

}  // namespace

TEST_F(SystemForm, EachSettingIsTheBytesTheHostTakes) {
    ASSERT_TRUE(rig.loggedIn);
    form->ShowForm();
    EXPECT_TRUE(rig.drain().empty()) << "showing the form sends nothing";

    form->ClearBackground_Button_tcClick();
    auto sent = rig.drain();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], expectedCommand(538));

    // W = H = 0 and the limit box off.
    form->LimitWorkArea_CheckBox_tc->setChecked(false);
    // With no width and height the right and bottom edges equal the left and top: 100 + 0 and -50
    // + 0.
    form->X_WorkArea_NumberBox_tc->setValue(100);
    form->Y_WorkArea_NumberBox_tc->setValue(-50);
    form->W_WorkArea_NumberBox_tc->setValue(0);
    form->H_WorkArea_NumberBox_tc->setValue(0);
    form->ApplyWorkArea_Button_tcClick();
    // The limit on, with sides that would run past the largest i32.
    form->LimitWorkArea_CheckBox_tc->setChecked(true);
    form->X_WorkArea_NumberBox_tc->setValue(10);
    // 10 + 2147483647 does not fit in 32 bits, so the right edge is expected to stop at 2147483647
    // instead of wrapping to a negative number. Y is still -50 from the first round, which makes
    // the bottom edge -50 + 1920 = 1870.
    form->W_WorkArea_NumberBox_tc->setValue(2147483647);
    form->H_WorkArea_NumberBox_tc->setValue(1920);
    form->ApplyWorkArea_Button_tcClick();
    sent = rig.drain();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], expectedCommand(545, 0, 0, rect(100, -50, 100, -50)));
    // 24 bytes of head, 8 of login id and 16 of rectangle.
    EXPECT_EQ(sent[0].size(), 48u);
    EXPECT_EQ(sent[1], expectedCommand(545, 1, 0, rect(10, -50, 2147483647, 1870)));

    // Colours are held as 0x00BBGGRR, so 0xFF0000 is blue.
    const int blue = form->WallColor_ColorBox_tc->findData(0xFF0000);
    ASSERT_GE(blue, 0);
    form->WallColor_ColorBox_tc->setCurrentIndex(blue);
    sent = rig.drain();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], expectedCommand(547, 0, 0xFF0000));
    // The record takes the colour as soon as it is chosen; no echo from the host has been
    // delivered here.
    EXPECT_EQ(rig.host()->WallColor_n32.load(), 0xFF0000);
}

// Opens the picture choice twice: the first is cancelled and must leave no trace, the second is
// confirmed and must send one command 537 with the full path.
TEST_F(SystemForm, TheBackgroundIsChosenFromCopiesOfThePictureTiles) {
    ASSERT_TRUE(rig.loggedIn);
    pictures = {{"sea.jpg", "1920 x 1080", QImage()}, {"城市.png", "800 x 600", QImage()}};
    form->ShowForm();
    form->SetBackground_Button_tcClick();
    ASSERT_TRUE(form->Choosing());
    EXPECT_EQ(form->size(), QSize(388, 700));
    auto* list = form->ImageViewList_tc;
    ASSERT_EQ(list->ItemCount_n32p(), 2);
    EXPECT_EQ(list->Get_ObjectViewItem(1)->Name_s16p(), QStringLiteral("城市.png"));
    EXPECT_EQ(list->Get_ObjectViewItem(1)->size(), QSize(340, 108));
    EXPECT_FALSE(form->Language_ComboBox_tc->isVisible());

    // Cancel brings the rows back and sends nothing.
    form->ChooseCancel_Button_tcClick();
    EXPECT_FALSE(form->Choosing());
    EXPECT_TRUE(form->Language_ComboBox_tc->isVisible());
    EXPECT_TRUE(rig.drain().empty());

    form->SetBackground_Button_tcClick();
    // The list is fetched again after the second opening; the pointer from the first one is not
    // relied on.
    list = form->ImageViewList_tc;
    list->SetItemIndex_n32p(1);
    form->ChooseOK_Button_tcClick();
    const auto sent = rig.drain();
    ASSERT_EQ(sent.size(), 1u);
    // The path is the folder given by pictureFolder followed by the tile's name, sent as a counted
    // string, so a name outside ASCII has to survive unchanged.
    EXPECT_EQ(sent[0], expectedCommand(537, 0, 0, console::countedStringBody(u"C:/Wall/Depot/Image/城市.png")));
    EXPECT_FALSE(form->isVisible()) << "a chosen picture closes the form";
}

// The same click is made twice. While cycling it gives one refusal and no bytes; afterwards it
// gives one command, and the refusal count stays at 1.
TEST_F(SystemForm, AWorkAreaIsRefusedWhileTheHostCyclesCases) {
    ASSERT_TRUE(rig.loggedIn);
    form->ShowForm();
    rig.host()->CaseCycling_b8 = true;
    form->ApplyWorkArea_Button_tcClick();
    EXPECT_EQ(refusals.size(), 1u);
    EXPECT_TRUE(rig.drain().empty());
    rig.host()->CaseCycling_b8 = false;
    form->ApplyWorkArea_Button_tcClick();
    EXPECT_EQ(rig.drain().size(), 1u);
    EXPECT_EQ(refusals.size(), 1u);
}

TEST_F(SystemForm, ALoggedOutHostGetsOnlyItsColourStoredAndNoHostNothing) {
    ASSERT_TRUE(rig.loggedIn);
    form->ShowForm();
    // The host stays the current one but has no login, so the three buttons that follow must do
    // nothing.
    rig.rig.links->Logout(rig.host());
    form->ClearBackground_Button_tcClick();
    form->ApplyWorkArea_Button_tcClick();
    form->SetBackground_Button_tcClick();
    EXPECT_FALSE(form->Choosing());
    form->WallColor_ColorBox_tc->setCurrentIndex(form->WallColor_ColorBox_tc->findData(0x00FF00));
    EXPECT_EQ(rig.host()->WallColor_n32.load(), 0x00FF00) << "547 needs a current host only";

    rig.rig.manager->SetZRPWInfo_Current_prp(nullptr);
    form->ShowForm();
    EXPECT_EQ(form->height(), TSystemManagerForm::kLanguageOnlyHeight + 44);
    EXPECT_FALSE(form->WallColor_ColorBox_tc->isVisible());
    // With no current host the choice has no record to go to, so the host keeps the green stored
    // above.
    form->WallColor_ColorBox_tc->setCurrentIndex(form->WallColor_ColorBox_tc->findData(0x0000FF));
    EXPECT_EQ(rig.host()->WallColor_n32.load(), 0x00FF00);

    // Logging in again before the drain makes sure that nothing from the earlier clicks was held
    // back and sent with the new login.
    ASSERT_EQ(rig.rig.links->Login_BXOG(rig.host()), console::kLoginOk);
    EXPECT_TRUE(rig.drain().empty());
}

// Covers both directions: a user's change goes out as a command, while a host's report changes the
// controls without sending anything back. If the second half broke, each report would be answered
// with a new command.
TEST_F(SystemForm, TheClockControlsActThroughTheProxyAndFollowItsReports) {
    ASSERT_TRUE(rig.loggedIn);
    form->ShowForm();
    form->Clocker_Use_CheckBox_tc->setChecked(true);
    auto sent = rig.drain();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], expectedCommand(1001));

    // Opacity is 255 - the bar; an unchanged X and Y send nothing.
    form->Clocker_BGAlphaBlend_TrackBar_tc->SetPosition_n32p(55);
    // Leaving the box with its present value must be silent, which is why only two messages are
    // expected: opacity 255 - 55 = 200, and one move to X 640.
    leave(form->X_Clocker_NumberBox_tc, form->X_Clocker_NumberBox_tc->value());
    leave(form->X_Clocker_NumberBox_tc, 640);
    sent = rig.drain();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], expectedCommand(1004, 200));
    EXPECT_EQ(ClockWeatherRig::subType(sent[1]), 1005);

    // The host's report sets every control and nothing goes back.
    clock.UpdateInfo_ByMsg(rig.host(), statusMessage(320, false, 10, 30, 40));
    deliver();
    EXPECT_FALSE(form->Clocker_Use_CheckBox_tc->isChecked());
    EXPECT_EQ(form->X_Clocker_NumberBox_tc->value(), 30);
    EXPECT_EQ(form->Y_Clocker_NumberBox_tc->value(), 40);
    EXPECT_EQ(form->Clocker_BGAlphaBlend_TrackBar_tc->Position_n32p(), 245);
    EXPECT_TRUE(rig.drain().empty());
    // Closed, the position and opacity act no more.
    form->Clocker_BGAlphaBlend_TrackBar_tc->SetPosition_n32p(0);
    leave(form->Y_Clocker_NumberBox_tc, 99);
    EXPECT_TRUE(rig.drain().empty());
}

// The weather box opens, changes city and closes through three different commands, and the city
// travels with the first two. The reported city is not in the list, so the form falls back to a
// listed one without telling the host.
TEST_F(SystemForm, TheWeatherControlsOpenWithTheCityAndShowShenzhenForAnUnlistedOne) {
    ASSERT_TRUE(rig.loggedIn);
    weather.UpdateInfo_ByMsg(rig.host(), statusMessage(330, false, 100, 1, 2, u"Gotham"));
    form->ShowForm();
    EXPECT_EQ(form->Weather_City_ComboBox_tc->currentText(), QStringLiteral("深圳"));
    // 255 minus the reported opacity of 100.
    EXPECT_EQ(form->Weather_BGAlphaBlend_TrackBar_tc->Position_n32p(), 155);
    EXPECT_TRUE(rig.drain().empty());

    form->Weather_City_ComboBox_tc->setCurrentText(QStringLiteral("上海"));
    EXPECT_TRUE(rig.drain().empty()) << "the city box acts only while the box is checked";
    form->Weather_Use_CheckBox_tc->setChecked(true);
    auto sent = rig.drain();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], expectedCommand(1051, 0, 0, console::countedStringBody(u"上海")));

    // Now that the box is checked, a new city is sent at once as 1052; unchecking then sends 1050,
    // which has no body.
    form->Weather_City_ComboBox_tc->setCurrentText(QStringLiteral("广州"));
    form->Weather_Use_CheckBox_tc->setChecked(false);
    sent = rig.drain();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], expectedCommand(1052, 0, 0, console::countedStringBody(u"广州")));
    EXPECT_EQ(sent[1], expectedCommand(1050));

    // Without a city the box does not stay checked.
    form->Weather_City_ComboBox_tc->setCurrentIndex(-1);
    form->Weather_Use_CheckBox_tc->setChecked(true);
    EXPECT_FALSE(form->Weather_Use_CheckBox_tc->isChecked());
    EXPECT_TRUE(rig.drain().empty());
}

// The echo hides the form but does not destroy it, so the same object can be shown again.
TEST_F(SystemForm, AHostsEchoedWallColourClosesTheForm) {
    form->ShowForm();
    ASSERT_TRUE(form->isVisible());
    form->WallColourEchoed();
    EXPECT_FALSE(form->isVisible());
    form->ShowForm();
    EXPECT_TRUE(form->isVisible()) << "the one form is shown again";
}

// The same fixture with a second logged-in host, for reports that do not belong to the current
// one.
class SystemFormTwoHosts : public SystemForm {
protected:
    SystemFormTwoHosts() : SystemForm(2) {}
};

// The proxies keep a state for each host, while the form shows the current host's only. A report
// from host 1 must therefore leave the form alone, yet be there when host 1 becomes current.
TEST_F(SystemFormTwoHosts, AReportOfTheOtherHostLeavesTheFormAsTheCurrentOneReported) {
    ASSERT_TRUE(rig.loggedIn);
    clock.UpdateInfo_ByMsg(rig.host(0), statusMessage(320, true, 0, 11, 12));
    form->ShowForm();
    deliver();
    clock.UpdateInfo_ByMsg(rig.host(1), statusMessage(320, false, 200, 21, 22));
    deliver();
    EXPECT_TRUE(form->Clocker_Use_CheckBox_tc->isChecked());
    EXPECT_EQ(form->X_Clocker_NumberBox_tc->value(), 11);
    EXPECT_EQ(form->Clocker_BGAlphaBlend_TrackBar_tc->Position_n32p(), 255);

    rig.rig.manager->SetZRPWInfo_Current_prp(rig.host(1));
    // Changing the current host is followed by an explicit refresh. The values come from the
    // report kept earlier, with the bar at 255 - 200 = 55, and nothing is asked of either host.
    form->RefreshClockWeather(console::kClockState);
    EXPECT_FALSE(form->Clocker_Use_CheckBox_tc->isChecked());
    EXPECT_EQ(form->X_Clocker_NumberBox_tc->value(), 21);
    EXPECT_EQ(form->Clocker_BGAlphaBlend_TrackBar_tc->Position_n32p(), 55);
    EXPECT_TRUE(rig.drain(0).empty());
    EXPECT_TRUE(rig.drain(1).empty());
}

// No manager or links are given, so only the dragging and the limits set by the main window are in
// play.
TEST(SystemFormDrag, KeepsTheFormInsideTheMainWindow) {
    testsupport::guiApp();
    QWidget main;
    main.setGeometry(100, 50, 1000, 800);
    TSystemManagerForm::Settings s;
    s.mainForm = &main;
    auto* form = new TSystemManagerForm(s);
    form->ShowForm();
    EXPECT_EQ(form->height(), TSystemManagerForm::kLanguageOnlyHeight + 44) << "no host: the language row alone";
    const QPoint start = form->pos();
    // Sends press, move and release straight to the form, so no real pointer is needed. The
    // release takes its global point from the form's new place, after the move has been handled,
    // so the expected positions hold only if the release itself does not move the form.
    const auto drag = [&](QPoint by) {
        const QPointF at(10, 10);
        QMouseEvent press(QEvent::MouseButtonPress, at, form->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(form, &press);
        QMouseEvent move(QEvent::MouseMove, at + by, form->mapToGlobal(at) + by, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(form, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, at + by, form->mapToGlobal(at) + by, Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(form, &release);
    };
    drag(QPoint(-30, 20));
    EXPECT_EQ(form->pos(), start + QPoint(-30, 20));
    drag(QPoint(5000, 5000));
    // Held at the far corner: the window ends at x = 1100 and y = 850, less the form's own size.
    EXPECT_EQ(form->pos(), QPoint(100 + 1000 - form->width(), 50 + 800 - form->height()));
    drag(QPoint(-9000, -9000));
    EXPECT_EQ(form->pos(), QPoint(100, 50));
    delete form;
}
