/*
 * Checks when the desktop view asks the control server for its picture stream, and when it asks
 * again. Each case builds a rig of a fake server, a link manager and a view, and logs in over the
 * links. It then calls Pass by hand until the server's count of stream requests, or the view's own
 * state, shows the expected result.
 */
#include <gtest/gtest.h>

#include <memory>

#include "common/base/bytes.h"
#include "console/multi/main_picture.h"
#include "console/multi/tests/fake_control_server.h"
#include "console/touch/qdmx_message_manager.h"
#include "console/touch/server_desktop_view.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"

using namespace std::chrono_literals;

namespace {

struct PictureRig {
    PictureRig() {
        testsupport::coreApp();
        console_test::FakeReply reply;
        reply.touch = true;
        server.setReply(reply);
        console::touch::TQDMX_MessageManager::Settings s;
        s.storeFile = dir.path() / "Local.ifm";
        s.keyFile = dir.path() / "secret.key";
        // The relogin case calls HeartTick itself, so it decides when the lost login is noticed.
        s.heartThread = false;
        links = std::make_unique<console::touch::TQDMX_MessageManager>(s);
        view = std::make_unique<console::touch::TThread_ServerDesktopView>(
            console::touch::TThread_ServerDesktopView::Settings{links.get(), nullptr, &handOver, false});
    }
    // The view was given raw pointers to the links and to handOver, so it goes first, while both
    // still exist.
    ~PictureRig() {
        view.reset();
        links.reset();
    }
    bool login() { return links->Login_BXOG("127.0.0.1", server.port(), u"admin", u"pw"); }
    // Each check of done follows one Pass, so the view moves on while a case waits here.
    bool stepUntil(const std::function<bool()>& done, std::chrono::milliseconds within = 20s) {
        return testsupport::waitFor(
            [&] {
                view->Pass();
                return done();
            },
            within);
    }
    testsupport::ScratchDir dir;
    console_test::FakeControlServer server;
    // Guards requests, which the stream service appends to while the case runs.
    std::mutex lock;
    std::vector<std::vector<uint8_t>> requests;
    QObject form;
    console::TMainPictureHandOver handOver{&form};
    std::unique_ptr<console::touch::TQDMX_MessageManager> links;
    std::unique_ptr<console::touch::TThread_ServerDesktopView> view;
};

}  // namespace

TEST(TouchPicture, TheStreamIsAskedForOnASecondConnectionOnlyWhileLoggedIn) {
    PictureRig rig;
    rig.server.setStreamService([&](testsupport::PlainStream& s, const std::vector<uint8_t>& request) {
        {
            std::lock_guard lock(rig.lock);
            rig.requests.push_back(request);
        }
        // Sends nothing and waits for the other side to close, so the view has an open but idle
        // stream while the requests are counted.
        s.seesClose(30s);
    });
    for (int i = 0; i < 5; ++i) rig.view->Pass();
    EXPECT_EQ(rig.server.streamRequests(), 0);
    ASSERT_TRUE(rig.login());
    ASSERT_TRUE(rig.stepUntil([&] { return rig.server.streamRequests() == 1; }));
    // The pause and five more passes give an unwanted second request time to show up.
    std::this_thread::sleep_for(200ms);
    for (int i = 0; i < 5; ++i) rig.view->Pass();
    EXPECT_EQ(rig.server.streamRequests(), 1);
    std::lock_guard lock(rig.lock);
    ASSERT_EQ(rig.requests.size(), 1u);
    const auto& r = rig.requests[0];
    const auto h = RMessageHead_Head::read(r);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->Head_r.Size_u32, 32u);
    EXPECT_EQ(h->ACK_b8, 1);
    EXPECT_EQ(h->MainType_e8, kMainCommand);
    EXPECT_EQ(h->Session_u16, 0);
    EXPECT_EQ(h->Sender_e16, kComponentTouchConsole);
    common::ByteReader reader(r);
    // The head takes 24 of the 32 bytes, which leaves exactly one 64-bit value to read.
    reader.skip(24);
    EXPECT_EQ(reader.u64(), 0x1122334455667788ull);
}

TEST(TouchPicture, AFrameOfTwoMebibytesClosesTheStreamWhichIsAskedForAgain) {
    PictureRig rig;
    rig.server.setStreamService([&](testsupport::PlainStream& s, const std::vector<uint8_t>&) {
        common::ByteWriter w;
        w.u32(0x4B575853);
        w.u32(1);  // a key frame's type and kind
        w.u32(0);
        // Sixteen bytes go out in all: four 32-bit fields, the last being 2 * 1024 * 1024 =
        // 2097152, with no body after them.
        w.i32(2 * 1024 * 1024);
        s.sendAll(w.take());
        s.seesClose(30s);
    });
    ASSERT_TRUE(rig.login());
    // The service treats each new request the same way, so the count may already be past two when
    // it is checked.
    ASSERT_TRUE(rig.stepUntil([&] { return rig.server.streamRequests() >= 2; }));
}

TEST(TouchPicture, AReloginStopsTheStreamFirst) {
    PictureRig rig;
    ASSERT_TRUE(rig.login());
    ASSERT_TRUE(rig.links->LoginerReady_BXOG());
    ASSERT_TRUE(rig.stepUntil([&] { return rig.view->StartViewed_b8p(); }));
    rig.server.dropLogin();
    // Waits until the login socket is no longer active, so the tick below starts from a lost
    // login.
    ASSERT_TRUE(testsupport::waitFor([&] { return !rig.links->ClientSocket_Login_tp().CheckActive(); }, 20s));
    rig.links->HeartTick();
    // No Pass has run since the stream was viewed, so this state must have been cleared from the
    // links' side.
    EXPECT_FALSE(rig.view->StartViewed_b8p());
    ASSERT_TRUE(rig.stepUntil([&] { return rig.server.streamRequests() == 2; }));
}
