// Posting from worker threads to a form's registered handlers on the main thread.
#include <gtest/gtest.h>

#include <QObject>
#include <QThread>

#include <memory>
#include <thread>
#include <tuple>
#include <vector>

#include "players/media/engine/post_message_queue.h"
#include "testsupport/qt_app.h"

namespace mediaengine {
namespace {

using namespace std::chrono_literals;
using Item = std::tuple<int32_t, uint32_t, int32_t>;

// The worker's four posts split into two deliveries and two drops: 100 has no handler on this form
// and the null window matches none, while -100 and 102 must arrive in posting order with their
// extreme values unchanged.
TEST(PostQueue, DeliversInOrderOnMainThreadOnlyToRegisteredPairs) {
    testsupport::coreApp();
    QObject form;
    std::vector<Item> got;
    bool onMain = true;
    RegisterPostHandler(&form, -100, [&](int32_t id, uint32_t w, int32_t l) {
        onMain = onMain && QThread::currentThread() == QCoreApplication::instance()->thread();
        got.emplace_back(id, w, l);
    });
    RegisterPostHandler(&form, 102, [&](int32_t id, uint32_t w, int32_t l) { got.emplace_back(id, w, l); });
    // A second registration of a pair keeps the first handler.
    RegisterPostHandler(&form, 102, [&](int32_t, uint32_t, int32_t) { got.emplace_back(0, 0, 0); });
    // The queue is one instance shared by the whole process, so earlier tests may have left drops
    // in the counter; only its growth from here on is compared.
    const uint64_t droppedBefore = TPostMessageQueue::Instance().Dropped_u64p();
    std::thread worker([&] {
        PostToWindow(&form, -100, 1, -1);
        PostToWindow(&form, 100, 2, 2);  // nobody registered it
        PostToWindow(&form, 102, UINT32_MAX, INT32_MIN);
        PostToWindow(nullptr, -100, 3, 3);
    });
    worker.join();
    // Waiting for the drops as well as the deliveries settles all four items before the list is
    // compared.
    ASSERT_TRUE(testsupport::waitDelivering([&] { return got.size() >= 2 &&
        TPostMessageQueue::Instance().Dropped_u64p() >= droppedBefore + 2; }, 5000ms));
    EXPECT_EQ(got, (std::vector<Item>{{-100, 1, -1}, {102, UINT32_MAX, INT32_MIN}}));
    EXPECT_TRUE(onMain);
    UnregisterPostHandler(&form, -100);
    UnregisterPostHandler(&form, 102);
}

TEST(PostQueue, HandlersEndWithTheirWindowAndAfterUnregister) {
    testsupport::coreApp();
    int calls = 0;
    auto form = std::make_unique<QObject>();
    const QObject* gone = form.get();
    RegisterPostHandler(form.get(), 100, [&](int32_t, uint32_t, int32_t) { ++calls; });
    QObject other;
    RegisterPostHandler(&other, 100, [&](int32_t, uint32_t, int32_t) { ++calls; });
    UnregisterPostHandler(&other, 100);
    const uint64_t droppedBefore = TPostMessageQueue::Instance().Dropped_u64p();
    // Posted while the window still lives, but the window is destroyed before this thread gets to
    // deliver, so the item has to be dropped at delivery. From then on `gone` is only an address.
    PostToWindow(gone, 100, 0, 0);
    form.reset();
    PostToWindow(&other, 100, 0, 0);
    ASSERT_TRUE(testsupport::waitDelivering([&] {
        return TPostMessageQueue::Instance().Dropped_u64p() >= droppedBefore + 2; }, 5000ms));
    EXPECT_EQ(calls, 0);
}

TEST(PostQueue, ThrowingHandlerDoesNotStopLaterItems) {
    testsupport::coreApp();
    QObject form;
    int calls = 0;
    RegisterPostHandler(&form, 100, [&](int32_t, uint32_t w, int32_t) {
        // Counted before the throw, so a count of two shows that the item after the failing one
        // was still delivered.
        ++calls;
        if (w == 1)
            throw std::runtime_error("handler fault");
    });
    PostToWindow(&form, 100, 1, 0);
    PostToWindow(&form, 100, 2, 0);
    EXPECT_TRUE(testsupport::waitDelivering([&] { return calls == 2; }, 5000ms));
    UnregisterPostHandler(&form, 100);
}

}  // namespace
}  // namespace mediaengine
