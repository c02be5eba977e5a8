/*
 * Drives the camera set-up form as an operator would, against a real device manager working in a
 * scratch folder. The manager's outgoing links are replaced by lambdas that record each message,
 * and the form's posts to the panel are recorded too, so a test can check what was told to whom.
 * Tests type into the edits, press the form's buttons and then look at the manager's list, its
 * settings file and the recordings. Calling make() again on the same folder stands for a restart
 * of the host: the new manager knows only what was saved.
 */
#include <arpa/inet.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "common/base/message.h"
#include "host/contents/video_device_manager.h"
#include "host/pages/camera_setup_form.h"
#include "testsupport/scratch.h"
#include "testsupport/widget_app.h"

namespace {

using namespace contents;
namespace fs = std::filesystem;

// A message whose head cannot be read counts as sub type 0.
uint16_t subTypeOf(const std::vector<uint8_t>& message) {
    const auto head = RMessageHead_Head::read(message);
    return head ? head->SubType_e16 : 0;
}

// Holds the manager, the scratch folder and the recordings; a test makes its forms itself.
class CameraForm : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs the application object before the first widget is made.
        testsupport::widgetApp();
        devices = make();
        // camwatch logged in at loopback: reloads go to it.
        RAddrIn_CWP cwp;
        cwp.CWP_ID_u64 = 1;
        cwp.PeerAddrIn_r.sin_family = AF_INET;
        // sockaddr_in holds address and port in network byte order, hence htonl and htons.
        cwp.PeerAddrIn_r.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        cwp.PeerAddrIn_r.sin_port = htons(9000);
        devices->SetAddrIn_CWP_rp(cwp);
    }
    // Each manager made here uses the same folders and recorders. The camwatch address is set in
    // SetUp, so one made later in a test starts without it.
    std::unique_ptr<TVideoDeviceManager> make() {
        TVideoDeviceManager::Links links;
        links.sendTo = [this](const sockaddr_in&, std::span<const uint8_t> m) {
            toCamwatch.emplace_back(m.begin(), m.end());
            // Answers with the full length, as a send that took the whole message.
            return static_cast<int32_t>(m.size());
        };
        links.sendToQFW = [this](std::span<const uint8_t> m) {
            toQFW.emplace_back(m.begin(), m.end());
            return static_cast<int32_t>(m.size());
        };
        links.sendToBXOG = [this](std::span<const uint8_t> m) {
            toBXOG.emplace_back(m.begin(), m.end());
            return static_cast<int32_t>(m.size());
        };
        links.controlServerLoggedIn = [] { return true; };
        return std::make_unique<TVideoDeviceManager>(
            TVideoDeviceManager::Settings{tree.path(), tree.path() / "System", tree.path() / "keys" / "k.key", false},
            std::move(links));
    }
    // The form works on the manager that devices points to at this moment.
    std::unique_ptr<pages::TVideoDeviceSetForm> form() {
        return std::make_unique<pages::TVideoDeviceSetForm>(
            *devices, [this](int m, int64_t w, int64_t l) { posts.push_back({m, w, l}); });
    }
    static void typeDevice(pages::TVideoDeviceSetForm& f, const char* name, const char* ip, const char* port,
                           const char* password) {
        f.Name_Edit_tc().setText(name);
        f.IP_Edit_tc().setText(ip);
        f.Port_Edit_tc().setText(port);
        f.User_Edit_tc().setText("admin");
        f.Password_Edit_tc().setText(password);
    }
    static void addChannel(pages::TVideoDeviceSetForm& f, const char* name, const char* url) {
        f.ChannelName_Edit_tc().setText(name);
        f.MainURL_Edit_tc().setText(url);
        f.SubURL_Edit_tc().setText(QString(url) + "/sub");
        ASSERT_TRUE(f.AddChannel());
    }
    // True if at least one message has the sub type; order and repeats do not matter.
    bool sent(const std::vector<std::vector<uint8_t>>& messages, uint16_t subType) {
        for (const auto& m : messages)
            if (subTypeOf(m) == subType) return true;
        return false;
    }
    struct Post {
        int message;
        int64_t w, l;
    };

    // Declared before the manager so that it is destroyed after it: the folder is still there
    // while the manager shuts down.
    testsupport::ScratchDir tree;
    std::unique_ptr<TVideoDeviceManager> devices;
    std::vector<std::vector<uint8_t>> toCamwatch, toQFW, toBXOG;
    std::vector<Post> posts;
};

TEST_F(CameraForm, DeviceWithTwoChannelsIsSavedAndToldToEveryone) {
    auto f = form();
    typeDevice(*f, "gate", "192.168.1.5", "8000", "pw1");
    ASSERT_TRUE(f->AddDevice());
    // Channels go to the device selected in the tree, so the new one is made current first.
    f->Device_TreeView_tc().setCurrentItem(f->Device_TreeView_tc().topLevelItem(0));
    addChannel(*f, "left", "rtsp://cam/1");
    addChannel(*f, "right", "rtsp://cam/2");
    ASSERT_EQ(f->Device_TreeView_tc().topLevelItem(0)->childCount(), 2);
    // Adding changes the form's own copy; the file comes with OK.
    EXPECT_FALSE(fs::exists(devices->LocalSetFile_s16p()));
    ASSERT_TRUE(f->OK_Button_tcClick());

    EXPECT_TRUE(fs::exists(devices->LocalSetFile_s16p()));
    ASSERT_EQ(devices->List_VideoDevice_tp().size(), 1u);
    const auto& device = *devices->List_VideoDevice_tp()[0];
    EXPECT_EQ(device.Name_pc16, u"gate");
    EXPECT_EQ(device.Password_pc16, u"pw1");
    ASSERT_EQ(device.Channels_pr.size(), 2u);
    EXPECT_EQ(device.Channels_pr[1]->Name_pc16, u"right");
    EXPECT_EQ(device.Channels_pr[1]->URL_Sub_pc16, u"rtsp://cam/2/sub");
    // The two stream programs are told to reload, while BXOG gets the device list itself.
    EXPECT_TRUE(sent(toCamwatch, kSubReloadDevices));
    EXPECT_TRUE(sent(toQFW, kSubReloadDevices));
    EXPECT_TRUE(sent(toBXOG, kSubDeviceList));
    // One post for the whole OK, not one for each device or channel.
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].message, kMsgDeviceStates);
    EXPECT_EQ(posts[0].l, 1);

    // Made again, the form shows what was saved.
    auto again = form();
    ASSERT_EQ(again->Device_TreeView_tc().topLevelItemCount(), 1);
    EXPECT_EQ(again->Device_TreeView_tc().topLevelItem(0)->childCount(), 2);
}

TEST_F(CameraForm, EmptyPasswordKeepsTheOldAndIsNeverShown) {
    {
        auto f = form();
        typeDevice(*f, "gate", "10.0.0.9", "554", "old-secret");
        ASSERT_TRUE(f->AddDevice());
        ASSERT_TRUE(f->OK_Button_tcClick());
    }
    auto f = form();
    f->Device_TreeView_tc().setCurrentItem(f->Device_TreeView_tc().topLevelItem(0));
    // An empty edit stands for a password left as it is, so ModifyDevice below must not store it
    // as a new one.
    EXPECT_EQ(f->Password_Edit_tc().text(), "");
    EXPECT_EQ(f->Password_Edit_tc().echoMode(), QLineEdit::Password);
    f->Name_Edit_tc().setText("front gate");
    ASSERT_TRUE(f->ModifyDevice());
    ASSERT_TRUE(f->OK_Button_tcClick());
    // Reads the saved file again, so the checks below do not rest on what the old manager held in
    // memory.
    devices = make();  // as the host finds it at its next start
    ASSERT_EQ(devices->List_VideoDevice_tp().size(), 1u);
    EXPECT_EQ(devices->List_VideoDevice_tp()[0]->Name_pc16, u"front gate");
    EXPECT_EQ(devices->List_VideoDevice_tp()[0]->Password_pc16, u"old-secret");
}

// Another user's key cannot open the password: a rename made under it must
// not lose the password for the user whose key sealed it.
TEST_F(CameraForm, APasswordThisKeyCannotOpenOutlivesARename) {
    {
        auto f = form();
        typeDevice(*f, "gate", "10.0.0.9", "554", "old-secret");
        ASSERT_TRUE(f->AddDevice());
        ASSERT_TRUE(f->OK_Button_tcClick());
    }
    // The first key is put aside, not deleted, as the end of the test needs it to open the
    // password again.
    const fs::path key = tree.path() / "keys" / "k.key", own = tree.path() / "own.key";
    ASSERT_TRUE(fs::exists(key));
    fs::rename(key, own);
    devices = make();  // its key is a new one, made in place of the missing file
    ASSERT_EQ(devices->List_VideoDevice_tp().size(), 1u);
    // Shows that the new key really fails to open the password; without this the rename below
    // would prove nothing.
    ASSERT_TRUE(devices->List_VideoDevice_tp()[0]->Password_pc16.empty());
    ASSERT_TRUE(fs::exists(key)) << "no other key was made";
    {
        auto f = form();
        f->Device_TreeView_tc().setCurrentItem(f->Device_TreeView_tc().topLevelItem(0));
        f->Name_Edit_tc().setText("front gate");
        // Form and manager both have an empty password now, so what must survive this save is the
        // sealed text from the file.
        ASSERT_TRUE(f->ModifyDevice());
        ASSERT_TRUE(f->OK_Button_tcClick());
    }
    // The manager goes before its key file is changed. The rename then replaces the second key
    // with the first.
    devices.reset();
    fs::rename(own, key);
    devices = make();
    ASSERT_EQ(devices->List_VideoDevice_tp().size(), 1u);
    EXPECT_EQ(devices->List_VideoDevice_tp()[0]->Name_pc16, u"front gate");
    EXPECT_EQ(devices->List_VideoDevice_tp()[0]->Password_pc16, u"old-secret");
}

// AddDevice filled the form's list before the cancel, so there is something to throw away.
TEST_F(CameraForm, CancelChangesNothing) {
    auto f = form();
    typeDevice(*f, "gate", "10.0.0.9", "554", "x");
    ASSERT_TRUE(f->AddDevice());
    f->Cancel_Button_tcClick();
    EXPECT_TRUE(devices->List_VideoDevice_tp().empty());
    EXPECT_FALSE(fs::exists(devices->LocalSetFile_s16p()));
    EXPECT_TRUE(toCamwatch.empty());
    EXPECT_TRUE(toBXOG.empty());
    EXPECT_TRUE(posts.empty());
}

struct TypedCase {
    const char* name;
    const char* deviceName;
    const char* ip;
    const char* port;
    bool added;
};

// Takes the whole CameraForm fixture and adds a parameter to it.
class TypedDevice : public CameraForm, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedDevice, IsAddedOnlyWhenWhole) {
    const auto& c = GetParam();
    auto f = form();
    // The password is left empty, and the whole cases are still added: it is not a required field.
    typeDevice(*f, c.deviceName, c.ip, c.port, "");
    EXPECT_EQ(f->AddDevice(), c.added);
    // A refused device must also leave no entry behind in the edited list.
    EXPECT_EQ(f->Edited().size(), c.added ? 1u : 0u);
}

// Ports run from 1 to 65535, so 65535 and 65536 lie on either side of the upper limit and 0 just
// under the lower one. A name of blanks counts as none, and the address must be a numeric one with
// parts up to 255.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypedDevice,
    ::testing::Values(TypedCase{"Whole", "a", "10.0.0.1", "80", true},
                      TypedCase{"LargestPort", "a", "10.0.0.1", "65535", true},
                      TypedCase{"PortPastRange", "a", "10.0.0.1", "65536", false},
                      TypedCase{"PortZero", "a", "10.0.0.1", "0", false},
                      TypedCase{"PortNegative", "a", "10.0.0.1", "-1", false},
                      TypedCase{"NoName", "  ", "10.0.0.1", "80", false},
                      TypedCase{"BadAddress", "a", "10.0.0.256", "80", false},
                      TypedCase{"HostName", "a", "camera.local", "80", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
