#include "console/multi/main_picture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <thread>

#include "common/base/window_messages.h"
#include "console/multi/live_stream.h"
#include "platform/messages.h"
#include "testsupport/qt_app.h"

namespace console {
namespace {

using namespace std::chrono_literals;

// Stands in for the main form: keeps what the message brought and paints
// (here: records the picture's colour) before it clears the flag.
class TestWindow : public QObject {
public:
    explicit TestWindow(TMainPictureHandOver*& handOver) : handOver_(handOver) {}
    bool event(QEvent* e) override {
        if (e->type() != static_cast<QEvent::Type>(kMsgConsoleMainPicture)) return QObject::event(e);
        auto* m = static_cast<platform::MessageEvent*>(e);
        ++messages;
        if (auto* ready = m->payloadAs<RMainPictureReady>()) host = ready->Host;
        painted.push_back(handOver_->Picture().pixelColor(0, 0).red());
        handOver_->Done();
        return true;
    }
    int messages = 0;
    PZRPWInfo host;
    std::vector<int> painted;

private:
    TMainPictureHandOver*& handOver_;
};

QImage pictureOf(int red) {
    std::vector<uint8_t> y(4, static_cast<uint8_t>(red)), c(1, 128);
    return yv12ToBgr888(2, 2, y.data(), 2, c.data(), 1, c.data(), 1);
}

void deliverUntil(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!done() && std::chrono::steady_clock::now() < until) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(5ms);
    }
}

TEST(MainPictureHandOver, AHeldBackWindowGetsOnePostAndTheRestAreDropped) {
    testsupport::coreApp();
    TMainPictureHandOver* handOverRef = nullptr;
    TestWindow window(handOverRef);
    TMainPictureHandOver handOver(&window);
    handOverRef = &handOver;
    auto host = std::make_shared<RZRPWInfo>();

    // The window's loop is held back while a play thread offers 50 pictures.
    std::thread player([&] {
        for (int i = 0; i < 50; ++i) handOver.Offer(pictureOf(10 + i), host);
    });
    player.join();
    EXPECT_EQ(handOver.Posted(), 1u);
    EXPECT_EQ(handOver.Dropped(), 49u);
    EXPECT_TRUE(handOver.Waiting());

    deliverUntil([&] { return window.messages == 1; });
    ASSERT_EQ(window.messages, 1);
    EXPECT_EQ(window.host, host);
    ASSERT_EQ(window.painted.size(), 1u);
    const int firstRed = window.painted[0];
    EXPECT_EQ(firstRed, pictureOf(10).pixelColor(0, 0).red());
    EXPECT_FALSE(handOver.Waiting());

    // After the window cleared the flag the next picture goes over and is drawn.
    std::thread later([&] { EXPECT_TRUE(handOver.Offer(pictureOf(200), host)); });
    later.join();
    deliverUntil([&] { return window.messages == 2; });
    ASSERT_EQ(window.painted.size(), 2u);
    EXPECT_EQ(window.painted[1], pictureOf(200).pixelColor(0, 0).red());
    EXPECT_EQ(handOver.Posted(), 2u);
}

TEST(MainPictureHandOver, APictureThatCannotBeDrawnIsNotPosted) {
    TMainPictureHandOver handOver(nullptr);
    EXPECT_FALSE(handOver.Offer(QImage(), nullptr));
    EXPECT_FALSE(handOver.Waiting());
    EXPECT_EQ(handOver.Posted(), 0u);
}

}  // namespace
}  // namespace console
