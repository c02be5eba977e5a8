// The control server beside the real host, started from a scratch copy of the
// staged tree in a network namespace of the case's own.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "common/config/host_names.h"
#include "controlserver/consoles/loginer_manager.h"
#include "controlserver/start/main_form.h"
#include "controlserver/start/main_form_startup.h"
#include "controlserver/wall/qdmx_message_manager.h"
#include "controlserver/tests/console_rig.h"
#include "platform/presence.h"
#include "platform/process.h"
#include "testsupport/private_network.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"
#include "testsupport/stderr_to_file.h"

using namespace csrv;
using namespace csrvtest;
namespace fs = std::filesystem;

namespace {

using testsupport::occurrences;
using testsupport::StderrToFile;

class RealHost : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
        // The host's liveness check logs in on the console port, which another
        // part of the server serves; it must not restart the server meanwhile.
        fs::create_directories(tree_.path() / "Config");
        std::ofstream(tree_.path() / "Config/SysCfg.ini") << "[CONTROLSERVER]\nGRACE=600000\n";
    }
    void TearDown() override {
        if (host_ > 0) platform::endProcess(host_, 5s);
        testsupport::endProcessesRunningFrom(tree_.path());
    }
    void startHost(const fs::path& log) {
        StderrToFile redirect(log);
        const auto started = platform::spawnProcess(tree_.path() / "wallhost", {}, tree_.path());
        ASSERT_TRUE(started);
        host_ = started.pid;
    }
    testsupport::ScratchTree tree_;
    int host_ = 0;
};

// The staged server, started by the host itself, logs in and stays logged in
// past the host's ten-second limit (one login only: no drop and new login).
TEST_F(RealHost, ServerTheHostStartsLogsInAndKeepsItsHeartbeat) {
    const fs::path log = tree_.path() / "run.log";
    startHost(log);
    ASSERT_TRUE(testsupport::waitFor([&] { return occurrences(log, "hostlink: logged in to the host") == 1; }, 30s))
        << "the control server did not log in";
    const auto server = platform::windowOwnerPid(kControlServerWindowCaption);
    ASSERT_TRUE(server);
    EXPECT_FALSE(testsupport::waitFor(
        [&] {
            return occurrences(log, "hostlink: logged in to the host") > 1 ||
                   occurrences(log, "no sign of the host") > 0;
        },
        13s))
        << "the login dropped";
    EXPECT_EQ(occurrences(log, "hostlink: logged in to the host"), 1u);
    EXPECT_EQ(occurrences(log, "no sign of the host"), 0u);
    EXPECT_EQ(occurrences(log, "component 30014 logged in"), 1u) << "the host saw one login";
    EXPECT_TRUE(platform::isProcessRunning(*server));
}

// The host link and the loginers of this process stand in for the staged
// server (which ends at once: this case holds its single-instance mark) so
// that what it keeps for the consoles can be looked at.
TEST_F(RealHost, PushesOfTheHostAreKeptAndReachALoggedInConsole) {
    auto mark = platform::NamedMutex::claim(kControlServerWindowCaption);
    ASSERT_TRUE(mark);
    testsupport::coreApp();
    startHost(tree_.path() / "run.log");
    TThread_LoginerManager loginers({});
    TQDMX_MessageManager::Links links;
    links.hostWindowPresent = [] { return platform::isWindowPresent(kHostWindowCaption); };
    links.hostMutexPresent = [] { return platform::mutexExists(kHostMutexName); };
    links.relayToConsoles = [&](std::span<const uint8_t> m) { loginers.SendDataToTouchconsole(m); };
    links.keepList = [&](uint16_t sub, std::span<const uint8_t> m) { loginers.KeepHostPush(sub, m); };
    TQDMX_MessageManager link(links);
    TMainForm::Links formLinks;
    formLinks.hostLinkExists = [] { return true; };
    formLinks.hostLoggedIn = [&] { return link.Logined_b8p(); };
    formLinks.heartToHost = [&] { link.Heart_QDMX(); };
    TMainForm form(formLinks);
    ASSERT_TRUE(testsupport::waitFor([] { return platform::isWindowPresent(kHostWindowCaption); }, 20s));
    ASSERT_TRUE(link.Start());
    form.EnableTimers();
    ASSERT_TRUE(testsupport::waitDelivering([&] { return link.Logined_b8p(); }, 20s));
    EXPECT_NE(link.ID_ZRPW_u64p(), 0u);
    ASSERT_TRUE(testsupport::waitDelivering([&] { return loginers.KeptList(EKeptList::ViewerInfo).stamp != 0; }, 60s))
        << "the host pushes its viewers after the login";

    // Past the host's limit the heartbeats keep the login: a wall command
    // still brings a new viewer list.
    EXPECT_FALSE(testsupport::waitDelivering([&] { return !link.Logined_b8p(); }, 12s));
    ConsoleRig rig;
    Console console = rig.connect();
    const auto id = loginers.Add_Loginer(*console.connector, kComponentMultiConsole, u"admin");
    ASSERT_TRUE(id);
    loginers.SetReady(*id);
    const auto first = readMessage(console.stream, 30s);
    ASSERT_TRUE(first);
    EXPECT_EQ(RMessageHead_Head::read(*first)->SubType_e16, 212);
    EXPECT_EQ(RMessageHead_Head::read(*first)->Value_n32, 1) << "one viewer on the headless monitor";

    common::ByteWriter split;
    makeHead(kMainCommand, 504, kComponentControlServer, kComponentHost, 40, kVersionServerAndPlayers).writeTo(split);
    split.u64(0);
    split.i32(2);
    split.i32(2);
    ASSERT_GT(link.SendDataToQDMX(split.data().data(), static_cast<uint32_t>(split.size()), true), 0);
    std::optional<std::vector<uint8_t>> four;
    ASSERT_TRUE(testsupport::waitDelivering(
        [&] {
            four = readMessage(console.stream, 100ms);
            return four && RMessageHead_Head::read(*four)->SubType_e16 == 212 &&
                   RMessageHead_Head::read(*four)->Value_n32 == 4;
        },
        60s));
    EXPECT_EQ(RMessageHead_Head::read(*four)->Recevier_e16, kComponentTouchConsole);
}

}  // namespace
