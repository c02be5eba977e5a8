/*
 * Checks that messages posted from a worker thread reach their handler on the Qt main thread, and
 * that a payload is freed exactly once whatever becomes of the message. Payloads count their own
 * destruction in a shared counter, which the posting cases clear before they start. Posted events
 * stay queued until the main thread delivers them inside waitDelivering, and the cases use that
 * gap to look at or destroy the receiver. The remaining cases call the event and table classes
 * directly, without a queue.
 */
#include "platform/messages.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/tests/test_app.h"
#include "testsupport/row_name.h"

using namespace std::chrono_literals;

namespace {

// Atomic because a payload may die on the worker thread, when a post is refused, or on the main
// thread, after delivery.
std::atomic<int> freedPayloads{0};

struct CountedPayload : platform::MessagePayload {
    explicit CountedPayload(int v) : value(v) {}
    ~CountedPayload() override { ++freedPayloads; }
    int value;
};

// Handle, KeepPayload and Throw reach the common checks at the end of the test; the other three
// return from its switch.
enum class Handling { Handle, NoRow, KeepPayload, Throw, TargetGoneFirst, Refused };

struct PostCase {
    const char* name;
    int message;
    Handling handling;
};

class PostedFromWorker : public ::testing::TestWithParam<PostCase> {
protected:
    void SetUp() override {
        platformtest::app();
        freedPayloads = 0;
    }
};

TEST_P(PostedFromWorker, ArrivesOnTheMainThreadAndFreesItsPayloadOnce) {
    const PostCase c = GetParam();
    // Held by pointer so that TargetGoneFirst can destroy it while a message is still queued.
    auto receiver = std::make_unique<platform::MessageReceiver>("test");
    // Also serves as the sign that the handler ran. The handler runs on this thread, inside the
    // wait, so these variables need no lock.
    QThread* handledOn = nullptr;
    int64_t gotW = 0, gotL = 0;
    int gotValue = 0;
    std::unique_ptr<platform::MessagePayload> kept;
    if (c.handling != Handling::NoRow) {
        receiver->table().route(c.message, [&](platform::MessageEvent& e) {
            handledOn = QThread::currentThread();
            gotW = e.wParam();
            gotL = e.lParam();
            if (auto* p = dynamic_cast<CountedPayload*>(e.payload())) gotValue = p->value;
            // Taking the payload moves it out of the event, so the end of the event frees nothing
            // and the count stays 0 until kept is reset.
            if (c.handling == Handling::KeepPayload) kept = e.takePayload();
            // Thrown after the values are recorded, so the checks below hold for this case too:
            // the exception must not leave the delivery, and the payload must still be freed.
            if (c.handling == Handling::Throw) throw std::runtime_error("handler failed");
        });
    }

    bool posted = false;
    std::thread worker([&] {
        // The pair shows narrowing and loss of sign: INT64_MAX cut to 32 bits would come back as
        // -1.
        posted = platform::postMessage(receiver.get(), c.message, -7, INT64_MAX,
                                       std::make_unique<CountedPayload>(42));
    });
    // After the join, posted can be read without a race, and an accepted message is still waiting
    // in the queue.
    worker.join();
    EXPECT_EQ(posted, c.handling != Handling::Refused);

    switch (c.handling) {
    case Handling::Refused:
        EXPECT_EQ(freedPayloads, 1);
        return;
    case Handling::TargetGoneFirst:
        // Qt discards the events still queued for an object that is destroyed, and the payload has
        // to go with its event.
        receiver.reset();
        EXPECT_EQ(freedPayloads, 1);
        return;
    case Handling::NoRow:
        // No handler can report the arrival here, so the table's own counter does.
        ASSERT_TRUE(platformtest::waitDelivering([&] { return receiver->table().unhandled() == 1; }, 2s));
        EXPECT_EQ(freedPayloads, 1);
        return;
    default:
        break;
    }
    ASSERT_TRUE(platformtest::waitDelivering([&] { return handledOn != nullptr; }, 2s));
    EXPECT_EQ(handledOn, platformtest::app().thread());
    EXPECT_EQ(gotW, -7);
    EXPECT_EQ(gotL, INT64_MAX);
    EXPECT_EQ(gotValue, 42);
    // The wait looks at handledOn again only after delivery has returned, so by now the event has
    // given up its payload.
    EXPECT_EQ(freedPayloads, c.handling == Handling::KeepPayload ? 0 : 1);
    kept.reset();
    EXPECT_EQ(freedPayloads, 1);
    EXPECT_EQ(receiver->table().unhandled(), 0u);
}

// Both ends of the user range are accepted and the numbers just outside are refused. The copy-data
// numbers are refused as posts as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, PostedFromWorker,
    ::testing::Values(PostCase{"WallCommand", 2124, Handling::Handle},
                      PostCase{"FirstUserNumber", platform::kFirstMessage, Handling::Handle},
                      PostCase{"LastUserNumber", platform::kLastMessage, Handling::Handle},
                      PostCase{"NoRowForIt", 44029, Handling::NoRow},
                      PostCase{"HandlerKeepsPayload", 3029, Handling::KeepPayload},
                      PostCase{"HandlerThrows", 44053, Handling::Throw},
                      PostCase{"TargetGoneFirst", 2124, Handling::TargetGoneFirst},
                      PostCase{"WindowsCopyDataNumber", 74, Handling::Refused},
                      PostCase{"BelowUserRange", platform::kFirstMessage - 1, Handling::Refused},
                      PostCase{"AboveUserRange", platform::kLastMessage + 1, Handling::Refused},
                      PostCase{"OwnCopyDataNumber", platform::kCopyDataMessage, Handling::Refused}),
    testsupport::RowName());

TEST(MessagePosting, ToNoTargetIsRefusedAndFreesThePayload) {
    freedPayloads = 0;
    EXPECT_FALSE(platform::postMessage(nullptr, 2124, 0, 0, std::make_unique<CountedPayload>(1)));
    EXPECT_EQ(freedPayloads, 1);
}

// A wrong type and a missing payload both give a null pointer, so callers need a single test.
TEST(MessageEvent, PayloadAsGivesOnlyTheTypeItHolds) {
    platform::MessageEvent e(2124, 0, 0, platform::makePayload(std::string("datagram")));
    ASSERT_NE(e.payloadAs<std::string>(), nullptr);
    EXPECT_EQ(*e.payloadAs<std::string>(), "datagram");
    EXPECT_EQ(e.payloadAs<int>(), nullptr);
    platform::MessageEvent bare(2124, 0, 0);
    EXPECT_EQ(bare.payloadAs<std::string>(), nullptr);
}

TEST(MessageTable, RowsOfTheTableReachTheirHandlersAndQtEventsPassThrough) {
    int shutDown = 0, swapped = 0;
    platform::MessageTable table("test", {{2024, [&](platform::MessageEvent&) { ++shutDown; }},
                                          {44026, [&](platform::MessageEvent&) { ++swapped; }}});
    // Copy-data cannot be routed by number; its handler is set through routeCopyData instead.
    EXPECT_FALSE(table.route(74, [](platform::MessageEvent&) {}));
    size_t copied = 0;
    table.routeCopyData([&](platform::CopyDataEvent& e) { copied = e.data().size(); });
    platform::MessageEvent shut(2024, -10000, -10000);
    platform::MessageEvent swap(44026, 1, 2);
    platform::CopyDataEvent call(0, std::vector<uint8_t>(76));
    QEvent timer(QEvent::Timer);
    // A freshly registered type belongs to no other event in the process. The table must return
    // false for it and must not count it as unhandled.
    QEvent foreignUserType(static_cast<QEvent::Type>(QEvent::registerEventType()));
    EXPECT_TRUE(table.dispatch(&shut));
    EXPECT_TRUE(table.dispatch(&swap));
    EXPECT_TRUE(table.dispatch(&call));
    EXPECT_FALSE(table.dispatch(&timer));
    EXPECT_FALSE(table.dispatch(&foreignUserType));
    EXPECT_EQ(shutDown, 1);
    EXPECT_EQ(swapped, 1);
    EXPECT_EQ(copied, 76u);
    EXPECT_EQ(table.unhandled(), 0u);
}

}  // namespace
