// The sender on a real X server: the wall's input moves the pointer and
// reaches a window of the presenter's desktop, only from the shared
// receiver; the captured desktop streams to the receiver as frames. The
// window cases run as children on the test wall (Qt picks its platform once
// per process), in the parent's private network.
#include <arpa/inet.h>

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "sharing/sender/desktop_capturer.h"
#include "sharing/sender/desktop_encoder.h"
#include "sharing/sender/qdmx_manager.h"
#include "sharing/sender/tests/fake_receiver.h"
#include "testsupport/child_case.h"
#include "testsupport/loopback.h"
#include "testsupport/private_network.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"
#include "testsupport/test_wall.h"
#include "testsupport/wait.h"
#include "testsupport/x_canvas.h"

namespace sender {
namespace {

using namespace std::chrono_literals;
using test::Bytes;
using test::FakeReceiver;
using testsupport::waitDelivering;

constexpr const char* kChildMark = "WALL_SENDER_WALL_CHILD";
constexpr uint64_t kViewer = 0x77;

class InputWindow : public QWidget {
public:
    std::vector<std::string> events;

protected:
    void mousePressEvent(QMouseEvent* e) override {
        events.push_back("press " + std::to_string(int(e->button())) + " at " + std::to_string(int(e->position().x())) +
                         "," + std::to_string(int(e->position().y())));
    }
    void mouseReleaseEvent(QMouseEvent* e) override { events.push_back("release " + std::to_string(int(e->button()))); }
    void keyPressEvent(QKeyEvent* e) override {
        events.push_back(e->text().isEmpty() ? "key " + std::to_string(e->nativeScanCode()) : "text " + e->text().toStdString());
    }
};

Bytes remoteInput(uint16_t subType, std::vector<uint8_t> event) {
    sharing::RMessage_RemoteInput m;
    m.Head_r = sharing::makeShareHead(2, subType, 30005, 30004, 0);
    m.ViewerID_u64 = kViewer;
    m.SharerID_text = "31";
    m.Event = std::move(event);
    return m.bytes();
}

template <class T>
void put(std::vector<uint8_t>& b, size_t at, T v) {
    std::memcpy(b.data() + at, &v, sizeof v);
}

// In a 640 x 480 window of the receiver; the sender's monitor is 1920 x 1080.
Bytes mouse(int32_t event, uint8_t button, int32_t x, int32_t y, uint16_t width = 640) {
    std::vector<uint8_t> e(32, 0);
    put(e, 0, event);
    e[9] = button;
    put(e, 20, width);
    put(e, 22, uint16_t(480));
    put(e, 24, x);
    put(e, 28, y);
    return remoteInput(808, e);
}

Bytes key(int32_t event, uint16_t code) {
    std::vector<uint8_t> e(32, 0);
    put(e, 0, event);
    put(e, 12, code);
    return remoteInput(809, e);
}

TEST(SenderOnTheWall, ChildRemoteInput) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of RemoteInputReachesAWindowOnlyFromTheReceiver";
    testsupport::guiApp();
    testsupport::XCanvas canvas(std::getenv("DISPLAY"));
    ASSERT_TRUE(canvas.opened());
    InputWindow window;
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setGeometry(300, 150, 600, 450);
    window.show();
    ASSERT_TRUE(waitDelivering([&] { return window.isVisible() && window.winId() != 0; }, 5s));
    // Without a window manager nobody gives the window the keyboard.
    window.activateWindow();
    ASSERT_TRUE(waitDelivering([&] { return window.isActiveWindow(); }, 5s));

    FakeReceiver fake(0x4001);
    ASSERT_TRUE(fake.ok());
    TDesktopEncoder encoder(1920, 1080, false);
    TQDMX_Manager::Links links;
    links.localId = 0x1234;
    links.encoder = &encoder;
    TQDMX_Manager manager(std::move(links));
    manager.AddQDMX(fake.info());
    const PRQDMXInfo_Ex entry = [&] {
        PRQDMXInfo_Ex e = nullptr;
        waitDelivering([&] { return (e = manager.GetQDMX_ByIndex(0)) && e->Logined_b8; }, 20s);
        return e;
    }();
    ASSERT_TRUE(entry && entry->Logined_b8);

    testsupport::PlainDatagramSocket fromReceiver("127.0.0.1");
    testsupport::PlainDatagramSocket fromElsewhere("127.0.0.9");
    const sockaddr_in to = testsupport::loopbackAddress(manager.ListenPort_u16p());
    // (200, 100) of 640 x 480 is (600, 225) of the monitor.
    const Bytes moveIn = mouse(1, 0, 200, 100);

    ASSERT_TRUE(fromReceiver.sendTo(to, moveIn));
    ASSERT_TRUE(waitDelivering([&] { return manager.RemoteInputStats().refused == 1; }, 10s)) << "not sharing yet";
    EXPECT_NE(canvas.pointer(), std::make_pair(600, 225));

    ASSERT_TRUE(fake.askForShare(kViewer, 2));
    ASSERT_TRUE(waitDelivering([&] { return entry->Sharing_b8.load(); }, 20s));

    ASSERT_TRUE(fromElsewhere.sendTo(to, moveIn));
    ASSERT_TRUE(fromReceiver.sendTo(to, mouse(1, 0, 200, 100, 0)));
    ASSERT_TRUE(waitDelivering(
        [&] { return manager.RemoteInputStats().refused == 2 && manager.RemoteInputStats().malformed == 1; }, 10s));
    EXPECT_NE(canvas.pointer(), std::make_pair(600, 225)) << "another address and a zero width move nothing";

    ASSERT_TRUE(fromReceiver.sendTo(to, moveIn));
    ASSERT_TRUE(waitDelivering([&] { return canvas.pointer() == std::make_pair(600, 225); }, 10s))
        << "pointer at " << (canvas.pointer() ? canvas.pointer()->first : -1);

    ASSERT_TRUE(fromReceiver.sendTo(to, mouse(0, 0, 200, 100)));
    ASSERT_TRUE(fromReceiver.sendTo(to, mouse(2, 0, 200, 100)));
    ASSERT_TRUE(waitDelivering([&] { return window.events.size() >= 2; }, 10s));
    EXPECT_EQ(window.events[0], "press 1 at 300,75");
    EXPECT_EQ(window.events[1], "release 1");

    // Keys go where the pointer is (no window manager moves the focus).
    ASSERT_TRUE(fromReceiver.sendTo(to, key(0, 0x0141)));  // the low byte: A
    ASSERT_TRUE(fromReceiver.sendTo(to, key(2, 0x0141)));
    // Characters are typed on borrowed keys: each arrives as its text, also
    // one the layout lacks and one typed again right after another.
    ASSERT_TRUE(fromReceiver.sendTo(to, key(1, u'z')));
    ASSERT_TRUE(fromReceiver.sendTo(to, key(1, u'\u4E2D')));
    ASSERT_TRUE(fromReceiver.sendTo(to, key(1, u'z')));
    ASSERT_TRUE(waitDelivering([&] { return window.events.size() >= 6; }, 10s))
        << window.events.size() << " events; the last: " << window.events.back();
    EXPECT_EQ(window.events[2], "text a");
    EXPECT_EQ(window.events[3], "text z");
    EXPECT_EQ(window.events[4], "text \u4E2D");
    EXPECT_EQ(window.events[5], "text z");

    // A key record whose id text runs past the message does nothing.
    Bytes pastTheEnd = key(0, 0x42);
    put(pastTheEnd, 56, uint16_t(300));
    ASSERT_TRUE(fromReceiver.sendTo(to, pastTheEnd));
    ASSERT_TRUE(waitDelivering([&] { return manager.RemoteInputStats().malformed == 2; }, 10s));
    EXPECT_EQ(manager.RemoteInputStats().executed, 8u);
    EXPECT_EQ(window.events.size(), 6u);
}

TEST(SenderOnTheWall, RemoteInputReachesAWindowOnlyFromTheReceiver) {
    std::string why;
    if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
    testsupport::TestWall wall{1, 1, 1920, 1080};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    testsupport::expectCaseOnDisplayPasses(wall.display(), "SenderOnTheWall.ChildRemoteInput", kChildMark, 120s);
}

// Colour blocks of 240 pixels.
uint32_t blockColour(int x, int y) {
    static const uint32_t colours[] = {0x00E02020, 0x0020C040, 0x002040E0, 0x00F0F0F0};
    return colours[((x / 480) + (y / 270)) % 4];
}

// The first picture of an H.264 stream as RGB, by ffmpeg; empty when it cannot.
std::vector<uint8_t> firstPicture(const std::vector<FakeReceiver::Frame>& frames, int width, int height) {
    testsupport::ScratchDir dir;
    const auto stream = dir.path() / "stream.h264";
    {
        std::ofstream out(stream, std::ios::binary);
        for (const auto& f : frames) out.write(reinterpret_cast<const char*>(f.payload.data()), std::streamsize(f.payload.size()));
    }
    const std::string command = "timeout 60 ffmpeg -v error -f h264 -i '" + stream.string() +
                                "' -frames:v 1 -f rawvideo -pix_fmt rgb24 -";
    std::vector<uint8_t> rgb;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        uint8_t buffer[65536];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) rgb.insert(rgb.end(), buffer, buffer + n);
        ::pclose(pipe);
    }
    if (rgb.size() != size_t(width) * size_t(height) * 3) rgb.clear();
    return rgb;
}

TEST(SenderOnTheWall, CapturedDesktopStreamsToTheReceiverAtTheAskedLevel) {
    std::string why;
    if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
    testsupport::TestWall wall{1, 1, 1920, 1080};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    testsupport::useDisplay(wall.display().c_str());
    {
        testsupport::XCanvas canvas(wall.display());
        ASSERT_TRUE(canvas.opened());
        canvas.paintRoot({0, 0, 1920, 1080}, blockColour);
    }
    FakeReceiver fake(0x4002);
    ASSERT_TRUE(fake.ok());
    TDXGICapturer capturer;
    TDesktopEncoder encoder(capturer, RLocalConfigInfo{});
    TQDMX_Manager::Links links;
    links.localId = 0x1235;
    links.capturer = &capturer;
    links.encoder = &encoder;
    {
        TQDMX_Manager manager(std::move(links));
        manager.AddQDMX(fake.info());
        ASSERT_TRUE(testsupport::waitFor(
            [&] { const auto e = manager.GetQDMX_ByIndex(0); return e && e->Logined_b8; }, 20s));
        EXPECT_FALSE(capturer.Capturing_b8p()) << "nothing is captured before a share";
        ASSERT_TRUE(fake.askForShare(kViewer, 2));
        ASSERT_TRUE(testsupport::waitFor([&] { return fake.frames().size() >= 10; }, 60s));
        EXPECT_TRUE(capturer.Capturing_b8p());
        const auto frames = fake.frames();
        EXPECT_EQ(frames[0].head.FrameType_u8, 1) << "the share starts with a key frame";
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].head.Count_u8, i + 1);
            EXPECT_EQ(frames[i].head.PicWidth_u16, 480);
            EXPECT_EQ(frames[i].head.PicHeight_u16, 272);
        }
        const auto rgb = firstPicture(frames, 480, 272);
        ASSERT_FALSE(rgb.empty()) << "the stream does not decode";
        // The middle of each block, scaled to 480 x 270.
        for (int by = 0; by < 4; ++by)
            for (int bx = 0; bx < 4; ++bx) {
                const int x = bx * 120 + 60, y = by * 67 + 33;
                const uint32_t want = blockColour(x * 4, y * 4);
                const uint8_t* p = &rgb[(size_t(y) * 480 + size_t(x)) * 3];
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(int(p[c]), int((want >> (16 - 8 * c)) & 0xFF), 24)
                        << "block " << bx << "," << by << " channel " << c;
            }
    }
    testsupport::useDisplay(nullptr);
}

}  // namespace
}  // namespace sender
