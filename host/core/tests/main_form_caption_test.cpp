// The host's caption "KWX_QDMX" through the panel's language switch and a
// console's language change: the programs that watch it (the real control
// server, the real LED clock and a stand-in that ends as the players do) keep
// running, and the name still takes messages from other processes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/base/window_messages.h"
#include "common/config/host_names.h"
#include "common/config/language_manager.h"
#include "host/core/start/main_form.h"
#include "host/panel/pages/function_manager_form.h"
#include "platform/presence.h"
#include "platform/process.h"
#include "testsupport/private_network.h"
#include "testsupport/qt_app.h"
#include "testsupport/widget_app.h"
#include "testsupport/scratch.h"
#include "testsupport/wait.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr uint64_t kProbeTag = 0x50524F42;  // a copy-data tag only this case sends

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
    auto anyEnded = [&] {
        return !platform::isProcessRunning(serverPid) || !platform::isProcessRunning(clockPid) ||
               !platform::isProcessRunning(playerPid);
    };
    EXPECT_FALSE(testsupport::waitDelivering(anyEnded, 5s)) << "a program took the host for gone";
    EXPECT_TRUE(platform::isProcessRunning(serverPid));
    EXPECT_TRUE(platform::isProcessRunning(clockPid));
    EXPECT_TRUE(platform::isProcessRunning(playerPid));
    EXPECT_EQ(platform::windowOwnerPid(kHostWindowCaption), ::getpid());

    const auto window = platform::findWindow(kHostWindowCaption);
    ASSERT_TRUE(window);
    const uint8_t record[12] = {0x14, 0x06, 0x10, 0x05, 12};
    ASSERT_TRUE(platform::copyData(*window, kProbeTag, record));
    EXPECT_TRUE(testsupport::waitDelivering([&] { return probes == 1; }, 10s)) << "the name no longer takes messages";
}

}  // namespace
