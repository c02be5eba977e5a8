// A console's seek reaches the player through the real host and the real
// control server it starts, run from a scratch copy of the staged tree.
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "common/base/window_messages.h"
#include "platform/messages.h"
#include "platform/presence.h"
#include "platform/process.h"
#include "players/media/cliplink/clip_link.h"
#include "testsupport/loopback.h"
#include "testsupport/private_network.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"

namespace cliplink {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

constexpr uint16_t kConsolePort = 32123;

Bytes consoleLogin() {
    common::ByteWriter w;
    auto h = makeHead(kMainSession, 0, kComponentMultiConsole, kComponentControlServer);
    h.Head_r.Kind_u8 = 2;
    h.ACK_b8 = 1;
    h.Session_u16 = 0;
    h.writeTo(w);
    writeCountedString(w, u"admin");
    writeCountedString(w, u"");
    w.patchU32(4, static_cast<uint32_t>(w.size()));
    return w.take();
}

Bytes consoleMessage(uint8_t mainType, uint16_t subType, uint32_t size) {
    Bytes m = makeHead(mainType, subType, kComponentMultiConsole, kComponentControlServer, size).bytes();
    m.resize(size, 0);
    return m;
}

void putI64(Bytes& m, size_t at, int64_t v) {
    for (int i = 0; i < 8; ++i) m[at + i] = static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
}

class LinkWithTheRealWall : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
        testsupport::coreApp();
        ::unsetenv("DISPLAY");
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        const auto started = platform::spawnProcess(tree_.path() / "wallhost", {}, tree_.path());
        ASSERT_TRUE(started);
        host_ = started.pid;
    }
    void TearDown() override {
        link_.reset();
        if (host_ > 0) platform::endProcess(host_, 5s);
        testsupport::endProcessesRunningFrom(tree_.path());
    }
    // Logged in and ready; the server answers no login before it is logged in to the host.
    bool consoleReady() {
        return testsupport::waitFor(
            [&] {
                console_ = testsupport::PlainStream::connectTo(kConsolePort, 1s);
                if (!console_ || !console_.sendAll(consoleLogin())) return false;
                if (!console_.readExactly(kMessageHeadSize, 1500ms)) return false;
                return console_.sendAll(consoleMessage(kMainSession, 4, kMessageHeadSize));
            },
            60s);
    }

    testsupport::ScratchTree tree_;
    int host_ = 0;
    testsupport::PlainStream console_;
    std::unique_ptr<TClipLink> link_;
};

TEST_F(LinkWithTheRealWall, ConsoleSeekReachesThePlayer) {
    ASSERT_TRUE(consoleReady());
    std::vector<ClipPost> posts;
    platform::MessageReceiver form("clip-form");
    form.table().route(kMsgClipPlay, [&](platform::MessageEvent& e) {
        posts.push_back({e.message(), static_cast<uint32_t>(e.wParam()), static_cast<int32_t>(e.lParam())});
    });
    TClipFormState state;
    ClipLinkSetup setup;
    setup.form = &form;
    setup.formWindow = 0x3a00007;
    setup.viewerId = 0x5151;
    setup.mediaFile = u"/d/clip.mp4";
    setup.terminate = [] {};
    // The real host tells a player that plays none of its viewers to quit, and
    // after a quit nothing more is read: its heartbeats go elsewhere here.
    testsupport::PlainDatagramSocket notTheHost;
    setup.ports.host = notTheHost.port();
    link_ = std::make_unique<TClipLink>(state, setup);
    link_->StartInterflow();
    link_->StartReceiveMsgHeart();
    ASSERT_TRUE(testsupport::waitDelivering([&] { return link_->ID_BXOG_u64m.load() != 0; }, 10s));

    // The server sends to the address of the player's first heartbeat, which
    // follows the registration; seeks are repeated until one arrives.
    Bytes seek = consoleMessage(kMainCommand, 610, 56);
    putI64(seek, 24, 61000);
    putI64(seek, 48, 0x5151);
    EXPECT_TRUE(testsupport::waitDelivering(
        [&] {
            if (posts.empty()) console_.sendAll(seek);
            return !posts.empty();
        },
        10s));
    ASSERT_FALSE(posts.empty());
    EXPECT_EQ(posts.front(), (ClipPost{kMsgClipPlay, 0, 4}));
    EXPECT_EQ(state.ToPosition_n64m.load(), 61000);
}

}  // namespace
}  // namespace cliplink
