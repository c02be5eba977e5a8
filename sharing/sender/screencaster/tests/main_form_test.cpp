// The settings dialog in this process over a real link: the real castreceiver
// from the staged tree beside a fake host, in a network of the test's own. The
// dialog is driven as the presenter drives it; what it changes is read back at
// the host, in the settings file and in its status bar.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>
#include <string>

#include "common/base/message.h"
#include "platform/process.h"
#include "sharing/protocol/share_protocol.h"
#include "sharing/sender/desktop_capturer.h"
#include "sharing/sender/desktop_encoder.h"
#include "sharing/sender/qdmx_manager.h"
#include "sharing/sender/screencaster/main_form.h"
#include "sharing/sender/system_basic_info.h"
#include "testsupport/child_case.h"
#include "testsupport/fake_peers.h"
#include "testsupport/private_network.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"
#include "testsupport/test_wall.h"
#include "testsupport/x_canvas.h"
#include "testsupport/wait.h"

namespace screencaster {
namespace {

using namespace std::chrono_literals;
using testsupport::waitFor;

// The receiver gets this id in decimal on its command line.
constexpr uint64_t kHostId = 0x0000123456789ABCull;
constexpr uint64_t kLocalId = 0x00000A0B0C0D0E0Full;

// Sets up one logged-in sender per test: a fake host, the real receiver process, settings in a
// scratch folder, the manager and the form. The form's restart link only counts, so no second
// program starts. The manager gets no capturer or encoder, as these tests look at login, names and
// requests and not at pictures.
class DialogOverTheLink : public ::testing::Test {
protected:
    // A missing environment, private network or staged receiver, skips the test; a failure after
    // that point fails it. The network is entered before the host and the receiver start, so both
    // live inside it.
    void SetUp() override {
        std::string why;
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
        const auto castreceiver = testsupport::stagedTree() / "Bin/QWV/castreceiver";
        if (!std::filesystem::exists(castreceiver)) GTEST_SKIP() << "not staged: " << castreceiver;
        testsupport::guiApp();
        host_ = std::make_unique<testsupport::FakePeer>(testsupport::fakeHostRole());
        ASSERT_TRUE(host_->ok());
        const auto r = platform::spawnProcess(castreceiver, {"KWX_ShareReceiver;" + std::to_string(kHostId) + ";"});
        ASSERT_TRUE(r);
        receiver_ = r.pid;
        // The host must exist before the receiver starts, and the sender is made only once the
        // receiver has been heard, so the login waits in the tests do not also cover its start.
        ASSERT_TRUE(waitFor([&] { return !host_->received().empty(); }, 30s)) << "the receiver's first heartbeat";
        info_ = std::make_unique<sender::TSystemBasicInfo>(folder_.path());
        name_.set(u"Presenter");
        sender::TQDMX_Manager::Links links;
        links.localId = kLocalId;
        links.name = [this] { return name_.get(); };
        manager_ = std::make_unique<sender::TQDMX_Manager>(std::move(links));
        form_ = std::make_unique<TMainForm>(TMainForm::Links{
            .info = info_.get(), .manager = manager_.get(), .name = &name_, .restart = [this] { ++restarts_; }});
    }
    // Runs after a skipped or failed SetUp too, hence the check for a zero pid; resetting an empty
    // pointer does nothing. The form goes first because its timer reads the manager through a raw
    // pointer.
    void TearDown() override {
        form_.reset();
        manager_.reset();
        if (receiver_) platform::endProcess(receiver_, 3s);
    }
    // A missing entry counts as not logged in, so this can be polled before the search has found
    // anything.
    bool loggedIn() {
        const sender::PRQDMXInfo_Ex e = manager_->GetQDMX_ByIndex(0);
        return e && e->Logined_b8;
    }
    // Searches everything the host has received so far, not just the latest list. A name once
    // listed stays found, so a test of a rename needs a name not used before.
    bool hostListsName(const std::u16string& name) {
        for (const auto& message : host_->received())
            if (auto list = sharing::RMessage_SharerList::read(message))
                for (const auto& entry : list->Entries)
                    if (entry.Name == name) return true;
        return false;
    }
    // The count runs over the whole history, so callers compare it with one taken before the
    // action.
    size_t hostMessagesOf(uint16_t subType, uint16_t receiver) {
        size_t n = 0;
        for (const auto& message : host_->received())
            if (auto head = RMessageHead_Head::read(message))
                if (head->SubType_e16 == subType && head->Recevier_e16 == receiver) ++n;
        return n;
    }
    // Selects by key number, as the dialog stores it; findData gives -1 for a key that is not in
    // the list.
    void chooseHotKey(uint16_t key) {
        const int index = form_->Shortcut_ComboBox_tc->findData(key);
        ASSERT_GE(index, 0);
        form_->Shortcut_ComboBox_tc->setCurrentIndex(index);
    }

    testsupport::ScratchDir folder_;
    std::unique_ptr<testsupport::FakePeer> host_;
    int receiver_ = 0;
    std::unique_ptr<sender::TSystemBasicInfo> info_;
    TSharedName name_;
    std::unique_ptr<sender::TQDMX_Manager> manager_;
    std::unique_ptr<TMainForm> form_;
    int restarts_ = 0;
};

// Starts with no stored address, so entry 0 can come only from the manager's search. The form is
// driven by direct calls to FormShow and the timer method, which avoids waiting for a 300 ms tick.
TEST_F(DialogOverTheLink, ShowsTheFoundReceiverAndTheLoginInItsStatusBar) {
    form_->State_Timer_tcTimer();
    EXPECT_EQ(form_->LoginState_Label_tc->text(), QStringLiteral("未登录"));
    ASSERT_TRUE(waitFor([&] { return loggedIn(); }, 30s)) << "found by the search";
    form_->FormShow();
    EXPECT_EQ(form_->Addr_Edit_tc->text().toStdString(), manager_->InfoOf(*manager_->GetQDMX_ByIndex(0)).IP_ac8)
        << "no stored address: entry 0's";
    EXPECT_EQ(form_->width(), form_->Name_Edit_tc->x() + form_->Name_Edit_tc->width() + 80);
    EXPECT_EQ(form_->height(), form_->OK_Button_tc->y() + form_->OK_Button_tc->height() + 80);
    // Four arrows, twelve function keys and the row without a key make 17.
    EXPECT_EQ(form_->Shortcut_ComboBox_tc->count(), 17);
    EXPECT_EQ(form_->Shortcut_ComboBox_tc->currentData().toUInt(), 38u) << "the default key";
    form_->State_Timer_tcTimer();
    EXPECT_EQ(form_->LoginState_Label_tc->text(), QStringLiteral("已登录"));
    EXPECT_TRUE(form_->ShareState_Label_tc->text().isEmpty()) << "not sharing";

    // Cancel hides it; the tray menu's first item shows it again.
    form_->show();
    // The click runs its handler before it returns, so visibility can be checked at once.
    form_->Cancel_Button_tc->click();
    EXPECT_FALSE(form_->isVisible());
    EXPECT_EQ(form_->MenuItem1->text(), QStringLiteral("配置"));
    EXPECT_EQ(form_->MenuItem2->text(), QStringLiteral("退出"));
    form_->MenuItem1->trigger();
    EXPECT_TRUE(form_->isVisible());
}

// Walks through the outcomes of OK one after another on the same form. Each step calls FormShow
// first, as reopening the dialog would, so that only the field set afterwards differs from the
// stored settings.
TEST_F(DialogOverTheLink, OkAppliesEachChangeAsItMust) {
    ASSERT_TRUE(waitFor([&] { return loggedIn(); }, 30s));
    ASSERT_TRUE(waitFor([&] { return hostListsName(u"Presenter"); }, 30s));
    form_->FormShow();

    // Address only (the shown one is the found receiver's, so the first
    // OK stores an address anyway): a new entry.
    form_->Addr_Edit_tc->setText(QStringLiteral("127.0.0.9"));
    form_->OK_Button_tc->click();
    // The found receiver is entry 0 and the typed address adds the second.
    EXPECT_EQ(manager_->Count(), 2u);
    EXPECT_EQ(addressOf(info_->LocalConfigInfo_rp()), "127.0.0.9");

    form_->FormShow();
    // Name only: the loginer tells the receiver, whose list at the host follows.
    form_->Name_Edit_tc->setText(QStringLiteral("Renamed"));
    form_->OK_Button_tc->click();
    // The name goes from the sender to the receiver and on to the host, so it needs a wait; the
    // entry count shows that no second link was made for it.
    EXPECT_TRUE(waitFor([&] { return hostListsName(u"Renamed"); }, 30s)) << "the 226 reached the receiver";
    EXPECT_EQ(manager_->Count(), 2u) << "no new entry";
    EXPECT_EQ(restarts_, 0);

    // Too long: cut at 31 and 127, also in the file.
    form_->FormShow();
    // Both limits lie above the 40 and 200 characters set below, so the edits pass the text on
    // whole and the cut to 31 and 127 is made by OK.
    form_->Name_Edit_tc->setMaxLength(1000);
    form_->Addr_Edit_tc->setMaxLength(1000);
    form_->Name_Edit_tc->setText(QString(40, QChar(u'N')));
    form_->Addr_Edit_tc->setText(QString(200, QChar(u'7')));
    form_->OK_Button_tc->click();
    // A second settings object on the same folder reads the file, not the values held in memory.
    sender::TSystemBasicInfo reread(folder_.path());
    EXPECT_EQ(nameOf(reread.LocalConfigInfo_rp()), std::u16string(31, u'N'));
    EXPECT_EQ(addressOf(reread.LocalConfigInfo_rp()), std::string(127, '7'));
    EXPECT_EQ(restarts_, 0);

    // Definition first: saved, then the restart.
    form_->FormShow();
    form_->Definition_CheckBox_tc->setChecked(true);
    form_->OK_Button_tc->click();
    // This click reaches the restart link, while the earlier changes of name and address left the
    // counter at 0.
    EXPECT_EQ(restarts_, 1);
    EXPECT_EQ(sender::TSystemBasicInfo(folder_.path()).LocalConfigInfo_rp().DefinitionFirst_b8, 1);
}

// Checks the whole path from the dialog's fields to a message at the host, without reopening
// anything between OK and the key event.
TEST_F(DialogOverTheLink, AHotKeyChangedInTheDialogSendsThroughTheReceiverAtOnce) {
    // Key 38 is the default and passes the key decision, so the false result comes from the
    // missing login.
    EXPECT_FALSE(form_->OnKeyboardEvent(38, false)) << "nothing is sent without a login";
    ASSERT_TRUE(waitFor([&] { return loggedIn(); }, 30s));
    form_->FormShow();
    chooseHotKey(116);  // F5
    form_->ShortCut_CTRL_CheckBox_tc->setChecked(true);
    form_->OK_Button_tc->click();
    EXPECT_EQ(restarts_, 0);

    EXPECT_FALSE(form_->OnKeyboardEvent(38, false)) << "the old key no longer counts";
    EXPECT_FALSE(form_->OnKeyboardEvent(116, false)) << "CTRL is not held";
    // Taken before the key goes out, since the host's history may already hold such messages.
    const size_t before = hostMessagesOf(sharing::kSubSenderToHost, kComponentHost);
    // Key 162 is the left CTRL. Its press sends nothing itself but is remembered, so the release
    // of 116 that follows finds the modifier held.
    form_->OnKeyboardEvent(162, true);
    EXPECT_TRUE(form_->OnKeyboardEvent(116, false));
    EXPECT_TRUE(waitFor([&] { return hostMessagesOf(sharing::kSubSenderToHost, kComponentHost) > before; },
                        30s))
        << "the receiver forwards the 811 to the host";
}


// Runs the event loop twice, once for each answer, and tells them apart by exit code: 7 comes from
// the test after No, 0 from the menu handler after Yes.
TEST_F(DialogOverTheLink, ExitAsksAndOnlyYesEndsTheProgramWithCodeZero) {
    // Answers the question as the presenter would, once it is up.
    const auto answer = [](QMessageBox::StandardButton button) {
        // The question blocks its caller in a loop of its own, so the answer has to be scheduled
        // beforehand. The timer then fires inside that loop, when the box is the active modal
        // widget.
        QTimer::singleShot(50, [button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), QStringLiteral("提示"));
            EXPECT_EQ(box->text(), QStringLiteral("确定要退出吗？"));
            box->button(button)->click();
        });
    };
    for (const auto& [button, code] : {std::pair{QMessageBox::No, 7}, std::pair{QMessageBox::Yes, 0}}) {
        // Queued so that it runs inside exec below; an exit called before the loop starts would
        // have no effect. The trigger returns only after the box is answered, and the exit with 7
        // is queued after that.
        QTimer::singleShot(0, [&, button = button] {
            answer(button);
            form_->MenuItem2->trigger();
            // Still running after No: this test ends the loop itself.
            QTimer::singleShot(0, [] { QApplication::exit(7); });
        });
        EXPECT_EQ(QApplication::exec(), code) << (button == QMessageBox::Yes ? "Yes" : "No");
    }
}

// The status bar while a share runs, on real walls: the presenter's desktop
// (this process's wall, where the dialog shows) into the viewer window on the
// receiver's wall. Runs as the child of ShowsTheShareWithItsPacketSize.
constexpr const char* kChildMark = "WALL_SCREENCASTER_DIALOG_CHILD";
// The parent test passes the receiver's display name to the child through this variable.
constexpr const char* kReceiverDisplay = "WALL_SCREENCASTER_RECEIVER_DISPLAY";
constexpr uint64_t kViewerId = 0x4455;

// Runs a complete share between two displays in a process of its own. The host commands the start,
// the receiver shows the picture in a window on its wall, and the form's labels are read on the
// sender's. The environment is asserted, not skipped: a skip would exit with 0 and look like a
// pass to the parent.
TEST(DialogSharingChild, Run) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of ShowsTheShareWithItsPacketSize";
    std::string why;
    ASSERT_TRUE(testsupport::enterPrivateNetwork(&why)) << why;
    const std::string senderDisplay = std::getenv("DISPLAY");
    const std::string receiverDisplay = std::getenv(kReceiverDisplay);
    testsupport::guiApp();
    testsupport::XCanvas wall(receiverDisplay);
    ASSERT_TRUE(wall.opened());
    // This window's id goes into the host's start command below as the place for the picture.
    const uint64_t window = wall.showWindow({100, 100, 640, 480}, 0);
    ASSERT_NE(window, 0u);
    testsupport::FakePeer host(testsupport::fakeHostRole());
    ASSERT_TRUE(host.ok());
    ::setenv("DISPLAY", receiverDisplay.c_str(), 1);
    // A child inherits the environment at its start, so DISPLAY names the receiver's wall only
    // around this call and is put back straight after.
    const auto receiver = platform::spawnProcess(testsupport::stagedTree() / "Bin/QWV/castreceiver",
                                                 {"KWX_ShareReceiver;" + std::to_string(kHostId) + ";"});
    ::setenv("DISPLAY", senderDisplay.c_str(), 1);
    ASSERT_TRUE(receiver);
    // Ends the receiver however the test leaves, since a failed ASSERT returns early. It is
    // declared before the manager and the form, so the receiver is ended after they are gone.
    struct End {
        int pid;
        ~End() { platform::endProcess(pid, std::chrono::seconds(3)); }
    } end{receiver.pid};
    ASSERT_TRUE(waitFor([&] { return !host.received().empty(); }, 30s)) << "the receiver's first heartbeat";

    testsupport::useDisplay(senderDisplay.c_str());
    testsupport::ScratchDir folder;
    sender::TSystemBasicInfo info(folder.path());
    TSharedName name;
    name.set(u"Presenter");
    sender::TDXGICapturer capturer;
    sender::TDesktopEncoder encoder(capturer, info.LocalConfigInfo_rp());
    sender::TQDMX_Manager::Links links;
    links.localId = kLocalId;
    links.name = [&name] { return name.get(); };
    links.capturer = &capturer;
    links.encoder = &encoder;
    sender::TQDMX_Manager manager(std::move(links));
    // An empty but set callable: left unset, a restart would start a real new copy.
    TMainForm form({.info = &info, .manager = &manager, .name = &name, .restart = [] {}});
    form.show();
    const auto entryLoggedIn = [&] {
        const sender::PRQDMXInfo_Ex e = manager.GetQDMX_ByIndex(0);
        return e && e->Logined_b8;
    };
    ASSERT_TRUE(waitFor(entryLoggedIn, 30s));
    form.State_Timer_tcTimer();
    EXPECT_EQ(form.LoginState_Label_tc->text(), QStringLiteral("已登录"));
    EXPECT_TRUE(form.LoginState_Label_tc->styleSheet().contains(QStringLiteral("#008000")));

    // The host learns where to send from the packets it has received, so at least one must have
    // arrived; the wait for the first heartbeat sees to that.
    const auto ports = host.receivedFromPorts();
    ASSERT_FALSE(ports.empty());
    ASSERT_TRUE(host.sendTo(ports.back(),
                            sharing::makeHostShareCommand(sharing::kSubHostStart, kViewerId, window, kLocalId).bytes()));
    const sender::PRQDMXInfo_Ex entry = manager.GetQDMX_ByIndex(0);
    // Both conditions are needed: the sharing flag alone could leave the size at 0, and the label
    // check below wants a number above it.
    ASSERT_TRUE(waitFor([&] { return entry->Sharing_b8 && entry->SendedFrameSize_u32 > 0; }, 40s));
    form.State_Timer_tcTimer();
    EXPECT_EQ(form.ShareState_Label_tc->text(), QStringLiteral("正在分享"));
    // The flag separates a real number from text that does not parse, which toUInt would also give
    // as 0.
    bool number = false;
    EXPECT_GT(form.Stream_Label_tc->text().toUInt(&number), 0u);
    EXPECT_TRUE(number) << form.Stream_Label_tc->text().toStdString();
    QCoreApplication::processEvents();
    const auto shot = std::filesystem::temp_directory_path() / "screencaster-dialog-sharing.png";
    // The picture is for looking at by hand; failing to save it does not fail the test.
    if (form.grab().save(QString::fromStdString(shot.string()))) std::printf("the dialog while sharing: %s\n", shot.c_str());
}

// Provides the two displays and runs the child case on the sender's. What the machine cannot offer
// is skipped here, before the child starts.
TEST(DialogSharing, ShowsTheShareWithItsPacketSize) {
    std::string why;
    if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
    if (!std::filesystem::exists(testsupport::stagedTree() / "Bin/QWV/castreceiver")) GTEST_SKIP() << "not staged";
    testsupport::TestWall senderWall{1, 1, 1920, 1080};
    if (!senderWall.started()) GTEST_SKIP() << senderWall.failure();
    testsupport::TestWall receiverWall{1, 1, 1920, 1080};
    if (!receiverWall.started()) GTEST_SKIP() << receiverWall.failure();
    ::setenv(kReceiverDisplay, receiverWall.display().c_str(), 1);
    // The child's own waits add up to 30 + 30 + 40 = 100 seconds, so a limit of 150 lets them fail
    // with their own message first.
    const auto result = testsupport::runCaseOnDisplay(senderWall.display(), "DialogSharingChild.Run", kChildMark, 150s);
    ::unsetenv(kReceiverDisplay);
    // Without an exit code there is nothing to compare, so the failure text is reported and the
    // test stops before reading it.
    ASSERT_TRUE(result.exitCode) << result.failure;
    EXPECT_EQ(*result.exitCode, 0);
}

}  // namespace
}  // namespace screencaster
