// The link against the real control server program, started from a scratch
// copy of the staged tree beside a fake host: it answers the registration and
// learns the player's address from its heartbeat.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/messages.h"
#include "platform/presence.h"
#include "platform/process.h"
#include "players/media/cliplink/clip_link.h"
#include "testsupport/fake_peers.h"
#include "testsupport/private_network.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"

namespace cliplink {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

TEST(LinkWithTheControlServer, RegistrationIsAnsweredWithAnId) {
    std::string why;
    if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
    testsupport::coreApp();
    testsupport::FakePeer host(testsupport::fakeHostRole());
    ASSERT_TRUE(host.ok());
    testsupport::ScratchDir dir;
    const fs::path program = dir.path() / "Bin/KWX/controlserver";
    fs::create_directories(program.parent_path());
    fs::copy_file(fs::path(WALL_STAGE_DIR) / "Bin/KWX/controlserver", program);
    const auto started = platform::spawnProcess(program, {}, program.parent_path());
    ASSERT_TRUE(started);
    ASSERT_TRUE(testsupport::waitFor([] { return platform::isWindowPresent("KWX_QDMX_BXOG"); }, 10s));

    platform::MessageReceiver form("clip-form");
    TClipFormState state;
    ClipLinkSetup setup;
    setup.form = &form;
    setup.formWindow = 0x3a00007;
    setup.viewerId = 4242;
    setup.mediaFile = u"/d/clip.mp4";
    setup.terminate = [] {};
    {
        TClipLink link(state, setup);
        link.StartInterflow();
        link.StartReceiveMsgHeart();
        EXPECT_TRUE(testsupport::waitDelivering([&] { return link.ID_BXOG_u64m.load() != 0; }, 10s));
        EXPECT_TRUE(link.Ready_BXOG_Interflow_b8m.load());
    }
    EXPECT_TRUE(platform::endProcess(started.pid, 5s));
}

}  // namespace
}  // namespace cliplink
