// The camera settings form offscreen, saving to a fake control server: what
// the operator's edits make of the 253, and what they must leave alone.
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "console/controls/memo.h"
#include "console/multi/cameras/tests/camera_rig.h"
#include "console/multi/cameras/video_device_set_form.h"
#include "host/panel/kit/fd_list_view.h"
#include "host/panel/kit/panel.h"

namespace {

using cameras_test::Bytes;
using cameras_test::hex;
using console::TVideoDeviceSetForm;
using contents::RVideoDevice;

// Qt's item delegates queue the commit when Return is pressed in an editor, so the events are
// processed at the end; without that the cell could still hold its old text when the caller checks
// it.
void press(QWidget* target, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &up);
    QCoreApplication::processEvents();
}

// Types into a cell as the operator does: its editor, the text, Enter.
void type(panel::TFDListView* list, int row, int column, const QString& text) {
    // An ASSERT or FAIL in here returns from this helper alone: the calling test records the
    // failure and goes on.
    ASSERT_TRUE(list->EditCell(row, column));
    // The editor depends on the column's kind, so the text goes in through whichever of the three
    // widget types it is. A spin box takes text.toInt() and clamps it to its own range, so a text
    // that is no number arrives as 0 before the clamp.
    QWidget* editor = list->CellEditor(row, column);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(editor)) combo->setCurrentText(text);
    else if (auto* spin = qobject_cast<QSpinBox*>(editor)) spin->setValue(text.toInt());
    else FAIL() << "no editor on " << row << "/" << column;
    press(editor, Qt::Key_Return);
}

// The value stays in network byte order, the order the records' IPValue_u32 is compared in. A text
// that does not parse gives 0.
uint32_t ip(const char* text) {
    in_addr a{};
    inet_pton(AF_INET, text, &a);
    return a.s_addr;
}

// The form holds a reference to the inherited devices. As a member of the derived struct it is
// destroyed before the base, so the manager outlives it.
struct FormRig : cameras_test::LinkedCameras {
    std::unique_ptr<TVideoDeviceSetForm> form;
    // What went out up to the login is read and dropped here, so that a later rig.sent() can be
    // compared with the save message alone.
    bool ready() {
        if (!loggedIn()) return false;
        sent();
        return true;
    }
    // The form copies the device list in its constructor, so a test has to push its list before
    // this call; a later push does not reach the rows.
    TVideoDeviceSetForm& open() {
        form = std::make_unique<TVideoDeviceSetForm>(devices, console::TMirrorFormLinks{});
        form->show();
        return *form;
    }
    panel::TFDListView* cameras() { return form->VideoDevice_LocalSet_ListView_tc; }
    panel::TFDListView* channels() { return form->Channel_LocalSet_ListView_tc; }
};

// The channel repeats its device's ID, as the form's own channels do, so d must have its ID set
// before this is called.
std::unique_ptr<contents::RVideoDevice_Channel> channelOf(const RVideoDevice& d, uint16_t number,
                                                          std::u16string name) {
    auto c = std::make_unique<contents::RVideoDevice_Channel>();
    c->Head_r.DeviceID_u64 = d.Head_r.DeviceID_u64;
    c->Head_r.Channel_u16 = number;
    c->Name_pc16 = std::move(name);
    return c;
}

// Walks one editing session from an empty list to the message sent: defaults, address handling,
// password mask, URL panel, then adding and deleting channels.
TEST(VideoDeviceSetForm, EditsMakeTheSavedList) {
    FormRig rig;
    ASSERT_TRUE(rig.ready());
    auto& form = rig.open();
    form.AddCamera();
    form.AddCamera();
    ASSERT_EQ(rig.cameras()->Count(), 2);
    EXPECT_EQ(rig.cameras()->CellText(0, TVideoDeviceSetForm::kIP), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(rig.cameras()->CellText(0, TVideoDeviceSetForm::kPort), QStringLiteral("80"));
    EXPECT_EQ(rig.cameras()->CellText(0, TVideoDeviceSetForm::kProtocol), QStringLiteral("ONVIF_G711A"));

    // An address, left, then typed back to "0.0.0.0": no host text and IP 0 again.
    type(rig.cameras(), 0, TVideoDeviceSetForm::kIP, QStringLiteral("10.9.9.9"));
    // Choosing row 1 makes leaveCamera copy row 0's cells into its record; until then the typed
    // address stands only in the cell.
    form.SelectCamera(1);
    EXPECT_EQ(form.Camera(0)->Host_pc16, u"10.9.9.9");
    type(rig.cameras(), 0, TVideoDeviceSetForm::kIP, QStringLiteral("0.0.0.0"));
    // The edit in row 1 is what leaves row 0. No SelectCamera stands between, so the two checks
    // below also show that editing a cell selects its row.
    type(rig.cameras(), 1, TVideoDeviceSetForm::kIP, QStringLiteral("192.168.1.64"));
    EXPECT_TRUE(form.Camera(0)->Host_pc16.empty());
    EXPECT_EQ(form.Camera(0)->Head_r.IPValue_u32, 0u);
    type(rig.cameras(), 1, TVideoDeviceSetForm::kPort, QStringLiteral("8000"));
    type(rig.cameras(), 1, TVideoDeviceSetForm::kUserName, QStringLiteral("admin"));
    type(rig.cameras(), 1, TVideoDeviceSetForm::kPassword, QStringLiteral("secret"));
    // The cell is back at the mask at once, while the record holds the typed text, as the expected
    // list below shows.
    EXPECT_EQ(rig.cameras()->CellText(1, TVideoDeviceSetForm::kPassword), TVideoDeviceSetForm::kPasswordMask);
    ASSERT_EQ(form.SelectedCamera(), form.Camera(1));
    EXPECT_FALSE(form.BG_Channel_URL_Panel_tc->isVisible());
    type(rig.cameras(), 1, TVideoDeviceSetForm::kProtocol, QStringLiteral("RTSP"));
    EXPECT_TRUE(form.BG_Channel_URL_Panel_tc->isVisible()) << "the URL panel waits for the row to be left";

    // The camera came with channel 1, so these two get Count() + 1, that is 2 and 3.
    form.AddChannel();
    form.AddChannel();
    ASSERT_EQ(rig.channels()->Count(), 3);
    EXPECT_EQ(rig.channels()->CellText(2, TVideoDeviceSetForm::kChannelNumber), QStringLiteral("3"));
    form.SelectChannel(2);
    form.MainURL_Channel_Memo_tc->setPlainText(QStringLiteral("rtsp://192.168.1.64/main"));
    form.SelectChannel(0);  // leaving channel 3 keeps its URL
    // Row 0 is the selected one, but checked rows go before the selection, so rows 0 and 1 are
    // both deleted and the channel with the URL stays.
    rig.channels()->SetChecked(0, true);
    rig.channels()->SetChecked(1, true);
    form.DeleteChannel();
    ASSERT_EQ(rig.channels()->Count(), 1);
    EXPECT_EQ(rig.channels()->CellText(0, TVideoDeviceSetForm::kChannelNumber), QStringLiteral("3"));

    // The IDs are made at run time, so they are read back from the form to build the expected
    // list.
    const uint64_t first = form.Camera(0)->Head_r.DeviceID_u64, second = form.Camera(1)->Head_r.DeviceID_u64;
    EXPECT_NE(first, second);
    ASSERT_TRUE(form.Save());
    EXPECT_EQ(form.result(), QDialog::Accepted);

    contents::VideoDeviceList expected;
    expected.push_back(std::make_unique<RVideoDevice>());
    expected[0]->Head_r.DeviceID_u64 = first;
    expected[0]->Head_r.Port_u16 = 80;
    expected[0]->Channels_pr.push_back(channelOf(*expected[0], 1, u"Ch_1"));
    expected.push_back(std::make_unique<RVideoDevice>());
    auto& camera = *expected[1];
    camera.Head_r.DeviceID_u64 = second;
    camera.Head_r.IPValue_u32 = ip("192.168.1.64");
    camera.Head_r.Port_u16 = 8000;
    camera.Head_r.DeviceKind_e16 = 3;
    camera.Host_pc16 = u"192.168.1.64";
    camera.UserName_pc16 = u"admin";
    camera.Password_pc16 = u"secret";
    // Names come from one counter for the whole form: the two cameras' first channels took Ch_1
    // and Ch_2, the added ones Ch_3 and Ch_4. The channel left over is therefore number 3 with the
    // name Ch_4.
    camera.Channels_pr.push_back(channelOf(camera, 3, u"Ch_4"));
    camera.Channels_pr[0]->URL_Main_pc16 = u"rtsp://192.168.1.64/main";
    // The wanted bytes come from the same encoder the save uses, so this compares the contents of
    // the list and not the wire layout.
    const Bytes wanted = rig.devices.EncodeDeviceData_VideoDevice_Local(expected, true);
    EXPECT_EQ(rig.sent(), std::vector<Bytes>{wanted});
}

TEST(VideoDeviceSetForm, AnEmptySaveIsAHeadWithCountZero) {
    FormRig rig;
    ASSERT_TRUE(rig.ready());
    // Count 0 is the one push that is accepted without any records.
    ASSERT_TRUE(rig.devices.OnDeviceList(0, {}));
    auto& form = rig.open();
    form.AddCamera();
    // AddCamera leaves camera_ null. This call makes the row the list's current item, which
    // DeleteCamera falls back on.
    form.SelectCamera(0);
    form.DeleteCamera();  // the selected row when none is checked
    EXPECT_EQ(rig.cameras()->Count(), 0);
    ASSERT_TRUE(form.Save());
    // Literal bytes and not the encoder's output, so a change in the head's layout fails here even
    // when encoder and form still agree.
    EXPECT_EQ(rig.sent(), std::vector<Bytes>{hex("57 4B 20 00 18 00 00 00 00 01 FD 00 01 00 43 75 3E 75 00 00 00 00 00 00")});
}

// The host's list: two cameras with stored passwords, one of a kind the
// operator cannot choose (51 shows as HIK_H264, whose own kind is 50).
contents::VideoDeviceList stored() {
    contents::VideoDeviceList list;
    for (uint64_t id : {11, 12}) {
        auto d = std::make_unique<RVideoDevice>();
        d->Head_r.DeviceID_u64 = id;
        d->Head_r.IPValue_u32 = ip(id == 11 ? "10.0.0.11" : "10.0.0.12");
        d->Head_r.Port_u16 = 554;
        d->Head_r.DeviceKind_e16 = id == 11 ? 51 : 3;
        d->Host_pc16 = id == 11 ? u"10.0.0.11" : u"10.0.0.12";
        d->UserName_pc16 = u"op";
        d->Password_pc16 = id == 11 ? u"kept-一" : u"old";
        d->Channels_pr.push_back(channelOf(*d, 2, u"Gate"));
        // Kind 2 and the sub URL have to survive a visit to the channel, which writes both back
        // from the screen.
        d->Channels_pr[0]->Head_r.CameraKind_u8 = 2;
        d->Channels_pr[0]->URL_Sub_pc16 = u"rtsp://sub";
        list.push_back(std::move(d));
    }
    return list;
}

TEST(VideoDeviceSetForm, AnUntouchedPasswordAndKindStayAndATypedOneReplaces) {
    FormRig rig;
    ASSERT_TRUE(rig.ready());
    // The count has to match the number of records in the body, or the push is refused and the
    // form opens without them.
    ASSERT_TRUE(rig.devices.OnDeviceList(2, contents::EncodeDeviceBody(stored(), contents::clearPassword, nullptr)));
    auto& form = rig.open();
    ASSERT_EQ(rig.cameras()->Count(), 2);
    for (int row : {0, 1})
        EXPECT_EQ(rig.cameras()->CellText(row, TVideoDeviceSetForm::kPassword), TVideoDeviceSetForm::kPasswordMask);
    EXPECT_EQ(rig.cameras()->CellText(0, TVideoDeviceSetForm::kProtocol), QStringLiteral("HIK_H264"));
    type(rig.cameras(), 0, TVideoDeviceSetForm::kUserName, QStringLiteral("new user"));
    // The editor opened on the password and left without typing.
    ASSERT_TRUE(rig.cameras()->EditCell(0, TVideoDeviceSetForm::kPassword));
    // cameraEdited takes whatever text it is given as the new password, the mask included. The
    // stored one is kept only if an editor closed without typing reports no edit.
    press(rig.cameras()->CellEditor(0, TVideoDeviceSetForm::kPassword), Qt::Key_Return);
    form.SelectChannel(0);  // a channel visited and left
    type(rig.cameras(), 1, TVideoDeviceSetForm::kPassword, QStringLiteral("neu"));
    ASSERT_TRUE(form.Save());

    // Starting from a fresh stored() and changing two fields means that any other difference, such
    // as 51 turned into 50, fails the comparison.
    auto expected = stored();
    expected[0]->UserName_pc16 = u"new user";
    expected[1]->Password_pc16 = u"neu";
    EXPECT_EQ(rig.sent(), std::vector<Bytes>{rig.devices.EncodeDeviceData_VideoDevice_Local(expected, true)});
}

TEST(VideoDeviceSetForm, FoundDevicesAreAddedWithTheirChannels) {
    FormRig rig;
    ASSERT_TRUE(rig.ready());
    ASSERT_TRUE(rig.devices.OnDeviceList(2, contents::EncodeDeviceBody(stored(), contents::clearPassword, nullptr)));
    contents::OnlineDeviceList online;
    // The first address has the IP and port of a stored camera and must be filtered out; the
    // second is new.
    for (const char* address : {"10.0.0.11", "10.0.0.99"}) {
        auto o = std::make_unique<contents::RVideoDevice_Online>();
        o->Head_r.IPValue_u32 = ip(address);
        o->Head_r.Port_u16 = 554;
        o->Head_r.DeviceKind_e16 = 100;
        o->Head_r.ChannelCount_u16 = 2;
        online.push_back(std::move(o));
    }
    // The manager takes the records and leaves online empty.
    rig.devices.Update_OnlineVideoDevices(online);
    auto& form = rig.open();
    form.SearchAndAdd();
    ASSERT_TRUE(form.BG_Search_Panel_tc->isVisible());
    // A new online list while the panel is open changes nothing it shows or adds.
    contents::OnlineDeviceList later;
    later.push_back(std::make_unique<contents::RVideoDevice_Online>());
    later[0]->Head_r.IPValue_u32 = ip("10.0.0.77");
    rig.devices.Update_OnlineVideoDevices(later);
    ASSERT_EQ(form.VideoDevice_OnlineSearch_ListView_tc->Count(), 1);  // 10.0.0.11:554 is in the list
    EXPECT_EQ(form.VideoDevice_OnlineSearch_ListView_tc->CellText(0, 0), QStringLiteral("10.0.0.99"));
    EXPECT_EQ(form.VideoDevice_OnlineSearch_ListView_tc->CellText(0, 3), QStringLiteral("DH_DEV"));
    form.AddFound();
    EXPECT_FALSE(form.BG_Search_Panel_tc->isVisible());
    EXPECT_EQ(form.VideoDevice_OnlineSearch_ListView_tc->Count(), 0);
    ASSERT_EQ(rig.cameras()->Count(), 3);
    // Rows 0 and 1 are the stored cameras, so the added one is row 2.
    const RVideoDevice* added = form.Camera(2);
    EXPECT_EQ(added->Head_r.IPValue_u32, ip("10.0.0.99"));
    EXPECT_EQ(added->Head_r.DeviceKind_e16, 100);
    ASSERT_EQ(added->Channels_pr.size(), 2u);
    EXPECT_EQ(added->Channels_pr[1]->Head_r.Channel_u16, 2);
    EXPECT_NE(added->Channels_pr[0]->Name_pc16, added->Channels_pr[1]->Name_pc16);
    EXPECT_NE(added->Channels_pr[0]->Name_pc16, u"Gate");
}

TEST(VideoDeviceSetForm, NothingSelectedDoesNothingAndALoggedOutSaveKeepsTheForm) {
    testsupport::guiApp();
    // Without links there is no current host, so loggedInHost gives null and the save fails before
    // anything is encoded.
    console::TVideoDeviceManager offline({});
    TVideoDeviceSetForm form(offline, {});
    form.DeleteCamera();
    form.AddChannel();
    form.DeleteChannel();
    form.SearchAndAdd();  // nothing online
    EXPECT_FALSE(form.BG_Search_Panel_tc->isVisible());
    form.AddCamera();
    // The new camera is not selected, so its channel is not listed.
    EXPECT_EQ(form.Channel_LocalSet_ListView_tc->Count(), 0);
    EXPECT_FALSE(form.Save());
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.VideoDevice_LocalSet_ListView_tc->Count(), 1);
}

TEST(VideoDeviceSetForm, DraggingKeepsTheFormInsideTheMainWindow) {
    testsupport::guiApp();
    console::TVideoDeviceManager offline({});
    console::TMirrorFormLinks links;
    const QRect main(100, 50, 1920, 1080);
    links.mainFormBounds = [main] { return main; };
    TVideoDeviceSetForm form(offline, links);
    form.show();
    ASSERT_TRUE(main.contains(form.frameGeometry())) << "shown outside the main window";
    // The form reads the global positions, so the local point can stay at (10, 10) for each event.
    // The move carries no button of its own but has the left one among the held buttons.
    const auto drag = [&form](QPoint from, QPoint to) {
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(from), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&form, &down);
        QMouseEvent move(QEvent::MouseMove, QPointF(10, 10), QPointF(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &move);
    };
    drag({500, 500}, {-4000, -4000});
    EXPECT_EQ(form.frameGeometry().topLeft(), main.topLeft());
    drag({500, 500}, {9000, 9000});
    EXPECT_EQ(form.frameGeometry().bottomRight(), main.bottomRight());
    // The drag moves by (-50, -20) from where the last one was stopped. QRect's bottomRight() is
    // left + width - 1, here (2019, 1129), hence the form's width and height less 1.
    drag({500, 500}, {450, 480});
    EXPECT_EQ(form.frameGeometry().topLeft(), main.bottomRight() - QPoint(form.width() - 1, form.height() - 1) - QPoint(50, 20));
}

}  // namespace
