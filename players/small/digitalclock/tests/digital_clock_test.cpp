// The clock in this process (offscreen), with a plain socket as the host.
#include "players/small/digitalclock/clock_program.h"

#include <gtest/gtest.h>

#include <climits>

#include "common/base/message.h"
#include "platform/screens.h"
#include "players/small/helperbase/tests/in_process_host.h"
#include "testsupport/qt_app.h"

namespace ledclock {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// Runs a clock against an in-process host. SetUp takes the report that follows the start off the
// queue, so that a later nextReport answers the command sent just before it.
class DigitalClock : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::guiApp();
        helper::HelperArgs args;
        args.opacity = 120;
        args.position = {10, 20};
        args.limit = {0, 0, 1920, 1080};
        ClockLinkOptions options;
        options.hostPort = host_.port();
        options.watchHost = false;
        // Closing only sets a flag here, so the test process lives on to check it.
        options.onClose = [this] { closed_ = true; };
        clock_ = std::make_unique<TDigitalClock>(args, options);
        ASSERT_TRUE(nextReport());
    }
    std::optional<Bytes> nextReport(std::chrono::milliseconds timeout = 3s) {
        return host_.nextReport(kClockStatusSubType, timeout);
    }
    void send(uint16_t subType, int16_t v16, int32_t v32 = 0, const Bytes& body = {}) {
        host_.send(kComponentLedClock, subType, v16, v32, body);
    }

    // Members are destroyed in reverse order: clock_ goes first, while the host whose port it was
    // given and the flag its onClose writes still exist.
    helper::testing::InProcessHost host_;
    bool closed_ = false;
    std::unique_ptr<TDigitalClock> clock_;
};

TEST_F(DigitalClock, TakesTheHostsCommandsAndReportsEach) {
    // From high to low the value holds blue 0x33, green 0x66 and red 0x99, while QColor takes red
    // first.
    send(kSetColour, 0, 0x00336699);
    ASSERT_TRUE(nextReport());
    EXPECT_EQ(clock_->window().colour(), QColor(0x99, 0x66, 0x33)) << "$00BBGGRR";
    // Only the low byte counts, so 0x7f40 gives 0x40. In the 34-byte report the head fills bytes 0
    // to 23, the opened flag is byte 24, the opacity byte 25, and X and Y follow.
    send(kSetOpacity, 0x7f40);
    auto report = nextReport();
    ASSERT_TRUE(report);
    ASSERT_EQ(report->size(), 34u);
    EXPECT_EQ((*report)[25], 0x40);
    send(kSetLineWidth, kMaxLineWidth);
    ASSERT_TRUE(nextReport());
    EXPECT_EQ(clock_->window().lineWidth(), kMaxLineWidth);
    // A refused width is still answered by a report; waiting for it ensures the command was
    // handled before the unchanged width is checked.
    send(kSetLineWidth, kMaxLineWidth + 1);
    ASSERT_TRUE(nextReport());
    EXPECT_EQ(clock_->window().lineWidth(), kMaxLineWidth) << "too wide: refused";
    send(kSetLineWidth, 0);
    ASSERT_TRUE(nextReport());
    EXPECT_EQ(clock_->window().lineWidth(), kMaxLineWidth) << "zero: refused";
    send(kSetLineWidth, kMinLineWidth);
    ASSERT_TRUE(nextReport());
    EXPECT_EQ(clock_->window().lineWidth(), kMinLineWidth);
}

TEST_F(DigitalClock, MovesInsideTheLimitOrToTheDefault) {
    struct Move {
        int32_t x, y;
        int32_t expectX, expectY;
    };
    const int w = clock_->window().width(), h = clock_->window().height();
    const auto desktop = platform::desktopRect();
    // INT_MIN comes back unchanged because only the right and bottom edges are enforced. An X that
    // is not set sends both coordinates to the default place, even though Y is a usable 0.
    for (const Move m : {Move{5, 6, 5, 6}, Move{1900, 1070, 1920 - w, 1080 - h},
                         Move{INT_MIN, INT_MIN, INT_MIN, INT_MIN},
                         Move{helper::kPositionNotSet, 0, desktop.right - w - 16, desktop.top + kDefaultTop}}) {
        common::ByteWriter body;
        body.i32(m.x);
        body.i32(m.y);
        send(kSetPosition, 0, 0, body.take());
        const auto report = nextReport();
        ASSERT_TRUE(report);
        common::ByteReader r(std::span<const uint8_t>(*report).subspan(26));
        EXPECT_EQ(r.i32(), m.expectX) << m.x;
        EXPECT_EQ(r.i32(), m.expectY) << m.y;
    }
    send(kSetPosition, 0, 0, {1, 2, 3, 4});  // cut short: dropped
    EXPECT_FALSE(nextReport(400ms));
    send(kCloseClock, 0);
    EXPECT_TRUE(testsupport::waitFor([&] { return closed_; }, 2s));
}

}  // namespace
}  // namespace ledclock
