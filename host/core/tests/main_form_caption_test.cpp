// The host's caption "KWX_QDMX" through the panel's language switch and a
// console's language change: the programs that watch it (the real control
// server, the real LED clock and a stand-in that ends as the players do) keep
// running, the control server stays logged in to the host's command port and
// answers consoles, and the name still takes messages from other processes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/base/window_messages.h"
#include "common/config/host_names.h"
#include "common/config/language_manager.h"
#include "host/core/start/main_form.h"
#include "host/core/tests/command_port_rig.h"
#include "host/panel/pages/function_manager_form.h"
#include "platform/presence.h"
#include "platform/process.h"
#include "testsupport/loopback.h"
#include "testsupport/private_network.h"
#include "testsupport/qt_app.h"
#include "testsupport/widget_app.h"
#include "testsupport/scratch.h"
#include "testsupport/wait.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr uint64_t kProbeTag = 0x50524F42;  // a copy-data tag only this case sends
constexpr uint16_t kConsolePort = 32123;

// A console's login on a fresh connection, with the staged tree's account:
// whether the server answered it with its accepted reply. The server answers
// consoles only while it is logged in to the host.
bool consoleLoginAnswered() {
    auto s = testsupport::PlainStream::connectTo(kConsolePort, 2s);
    if (!s) return false;
    common::ByteWriter w;
    auto h = makeHead(kMainSession, 0, kComponentMultiConsole, kComponentControlServer);
    h.Head_r.Kind_u8 = 2;
    h.ACK_b8 = 1;
    h.writeTo(w);
    writeCountedString(w, u"admin");
    writeCountedString(w, u"");
    w.patchU32(4, static_cast<uint32_t>(w.size()));
    if (!s.sendAll(w.take())) return false;
    const auto head = s.readExactly(kMessageHeadSize, 3s);
    if (!head) return false;
    const auto reply = RMessageHead_Head::read(*head);
    return reply && reply->MainType_e8 == kMainSession && reply->SubType_e16 == 1;
}

class MainFormCaption : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
        testsupport::widgetApp();
    }
    void TearDown() override {
        for (int pid : started_) platform::endProcess(pid, 5s);
    }
    int start(const fs::path& program, const std::vector<std::string>& arguments) {
        const auto p = platform::spawnProcess(program, arguments, program.parent_path());
        EXPECT_TRUE(p) << program;
        if (p) started_.push_back(p.pid);
        return p ? p.pid : 0;
    }

    testsupport::ScratchTree tree_;
    std::vector<int> started_;
};

TEST_F(MainFormCaption, ALanguageSwitchKeepsTheNameAndEveryProgramWatchingIt) {
    TMainForm::Settings settings;
    settings.hostDir = tree_.path();
    int probes = 0;
    auto mark = platform::NamedMutex::claim(kHostMutexName);  // the host's other sign of life
    ASSERT_TRUE(mark);
    TMainForm form(settings, {}, nullptr, nullptr);
    form.messages().routeCopyData([&](platform::CopyDataEvent& c) { probes += c.dwData() == kProbeTag; });
    ASSERT_TRUE(form.ShowObjectCaption());

    // The host's command port, which the control server logs in to.
    auto hooks = std::make_shared<cmdtest::HookLog>();
    TQFW_MessageManager port(cmdtest::wiredEnvironment(hooks), CommandPortSettings{});
    ASSERT_TRUE(port.CommandPortActive_b8p());
    cmdtest::registerLoginInfo(port, hooks);

    const fs::path server = tree_.path() / kControlServerProgram;
    const fs::path clock = tree_.path() / "Bin/HApp/digitalclock";
    ASSERT_TRUE(fs::exists(server) && fs::exists(clock)) << "staged with the host";
    const fs::path player = tree_.path() / "Bin/HApp/weatherpanel";
    fs::copy_file(DESK_HELPER_STANDIN, player, fs::copy_options::overwrite_existing);
    const int serverPid = start(server, {});
    const int clockPid = start(clock, {";120;100,100;0,0,1920,1080;"});
    const int playerPid = start(player, {";x;120;100,100;0,0,1920,1080;"});
    ASSERT_TRUE(testsupport::waitFor([&] { return fs::exists(player.string() + ".pid"); }, 10s));
    ASSERT_TRUE(testsupport::waitFor([] { return platform::mutexExists("KWX_LEDClocker"); }, 20s))
        << "the clock did not start";
    ASSERT_TRUE(testsupport::waitFor([&] { return platform::windowOwnerPid(kControlServerWindowCaption) == serverPid; },
                                     20s))
        << "the control server did not start";
    ASSERT_TRUE(testsupport::waitDelivering([&] { return port.Logined_BXOG_b8p(); }, 20s))
        << "the control server did not log in to the host";
    ASSERT_TRUE(testsupport::waitFor([] { return consoleLoginAnswered(); }, 20s)) << "no console login before";
    const uint64_t heardAt = port.LoginTime_BXOG_u64p();  // its last heartbeat

    // The panel as the host wires it: a language switch renews the main form's captions.
    TLanguageManager language(tree_.path());
    language.SetCurrentLanguageID_u32p(1033);
    panel::TFunctionManagerForm::Links links;
    links.language = &language;
    links.languageSwitched = [&form](uint32_t) { form.ShowObjectCaption(); };
    panel::TFunctionManagerForm panel(std::move(links));
    ASSERT_TRUE(panel.SwitchLanguage(2052));
    language.SetCurrentLanguageID_u32p(1033);  // as a console's change does, then its notice
    ASSERT_TRUE(platform::postMessage(&panel, kMsgLanguageChanged, 0, 0));
    EXPECT_EQ(platform::windowOwnerPid(kHostWindowCaption), ::getpid());

    // Each of them looks for the host every half second or so.
    bool loggedOut = false;
    auto anyEnded = [&] {
        loggedOut = loggedOut || !port.Logined_BXOG_b8p();
        return !platform::isProcessRunning(serverPid) || !platform::isProcessRunning(clockPid) ||
               !platform::isProcessRunning(playerPid) || loggedOut;
    };
    EXPECT_FALSE(testsupport::waitDelivering(anyEnded, 5s)) << "a program took the host for gone";
    EXPECT_FALSE(loggedOut) << "the control server's login was dropped";
    EXPECT_TRUE(platform::isProcessRunning(serverPid));
    EXPECT_TRUE(platform::isProcessRunning(clockPid));
    EXPECT_TRUE(platform::isProcessRunning(playerPid));
    EXPECT_EQ(platform::windowOwnerPid(kHostWindowCaption), ::getpid());
    // Still logged in and heard from: its heartbeats kept coming.
    EXPECT_TRUE(port.Logined_BXOG_b8p());
    EXPECT_GT(port.LoginTime_BXOG_u64p(), heardAt);
    EXPECT_TRUE(consoleLoginAnswered()) << "a console's login is no longer answered";

    const auto window = platform::findWindow(kHostWindowCaption);
    ASSERT_TRUE(window);
    const uint8_t record[12] = {0x14, 0x06, 0x10, 0x05, 12};
    ASSERT_TRUE(platform::copyData(*window, kProbeTag, record));
    EXPECT_TRUE(testsupport::waitDelivering([&] { return probes == 1; }, 10s)) << "the name no longer takes messages";
}

}  // namespace
