/*
 * Runs a TThread_ServerDesktopView against fake hosts on real loopback connections and checks
 * which preview streams it opens, closes and opens again. Each fake accepts on its own thread and
 * records the start requests it reads, while the test thread drives the view by calling Pass,
 * mostly inside until. The fakes of a test share one log behind one mutex, and each keeps its
 * connections behind another. A log entry is written before its connection is counted, so a test
 * that has waited for a count can go straight to the log.
 */
#include "console/multi/server_desktop_view.h"

#include <gtest/gtest.h>

#include <atomic>
#include <list>
#include <mutex>
#include <string>
#include <thread>

#include "common/base/message.h"
#include "console/multi/tests/manager_rig.h"
#include "testsupport/loopback.h"

namespace console {
namespace {

using namespace std::chrono_literals;

// A host's preview side: takes every connection and its start request and
// records what opened in one log shared with the other fakes.
struct Event {
    std::string server;
    int16_t stream;  // 0 main, 1 sub
    // Sampled from the other fake when the request was read, before this entry was written; also
    // true when no other fake is set.
    bool otherMainsClosed;
};

class FakeHostPreview {
public:
    FakeHostPreview(std::string name, std::mutex& logMutex, std::vector<Event>& log)
        : name_(std::move(name)), logMutex_(logMutex), log_(log), acceptor_([this] { acceptLoop(); }) {}
    ~FakeHostPreview() {
        // The accept loop tests stop_ between connections, so the join waits for the accept or
        // read in hand to end.
        stop_ = true;
        acceptor_.join();
    }
    uint16_t port() const { return listener_.port(); }
    void setOther(FakeHostPreview* other) { other_ = other; }
    // True when every main connection this fake took has been closed by the console.
    bool mainsClosed() {
        std::lock_guard lock(mutex_);
        // With no main connection taken yet the loop finds nothing and the answer is true. A wait
        // of 0 ms only polls, so the asking thread isn't held up.
        for (auto& c : conns_)
            if (c.stream == 0 && !c.peer.seesClose(0ms)) return false;
        return true;
    }
    // Closed connections stay in conns_, so this counts openings since the start: a stream opened
    // again makes it 2.
    size_t opened(int16_t stream) {
        std::lock_guard lock(mutex_);
        return static_cast<size_t>(
            std::count_if(conns_.begin(), conns_.end(), [&](auto& c) { return c.stream == stream; }));
    }

    // The server ends every connection it holds, as a control server that
    // drops a console does.
    void closeAll() {
        std::lock_guard lock(mutex_);
        for (auto& c : conns_) c.peer.close();
    }

private:
    struct Conn {
        testsupport::PlainStream peer;
        int16_t stream;
    };
    void acceptLoop() {
        while (!stop_) {
            // The short timeout brings the loop back to stop_ when nobody connects.
            auto peer = listener_.accept(100ms);
            if (!peer) continue;
            auto request = peer.readExactly(32, 5s);
            if (!request) continue;
            auto head = RMessageHead_Head::read(*request);
            if (!head || head->SubType_e16 != 801) continue;
            // Asked while this fake holds no lock, since the answer needs the other fake's mutex;
            // two fakes accepting at once can't block each other.
            const bool others = other_ ? other_->mainsClosed() : true;
            {
                std::lock_guard lock(logMutex_);
                log_.push_back({name_, head->Value_n16, others});
            }
            // Counted only after the log has the event, so once opened(0) is 1 the matching entry
            // can be found.
            std::lock_guard lock(mutex_);
            conns_.push_back({std::move(peer), head->Value_n16});
        }
    }

    std::string name_;
    std::mutex& logMutex_;
    std::vector<Event>& log_;
    FakeHostPreview* other_ = nullptr;
    testsupport::PlainListener listener_;
    std::mutex mutex_;  // guards conns_
    std::list<Conn> conns_;
    std::atomic<bool> stop_{false};
    // Declared last so that the listener, the mutexes and stop_ exist before the thread starts to
    // use them.
    std::thread acceptor_;
};

// Tests the condition before the first step, so one already met costs no step. Steps run on the
// calling thread with 20 ms between them; false means the time ran out.
bool until(const std::function<bool()>& done, const std::function<void()>& step,
           std::chrono::seconds within = 15s) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        step();
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// The port is the fake's, so the view's connections land there. The login id follows from the id:
// 11 gives 0x100B.
PZRPWInfo loggedIn(uint64_t id, uint16_t port) {
    auto h = console_test::host(id, u"127.0.0.1");
    h->Head_r.Port_u16 = port;
    h->LoginID_u64 = 0x1000 + id;
    h->Logined_b8 = true;
    return h;
}

TEST(ServerDesktopView, SwitchingTheCurrentHostClosesTheOldMainBeforeTheNewOneOpens) {
    std::mutex logMutex;
    std::vector<Event> log;
    FakeHostPreview a("a", logMutex, log), b("b", logMutex, log);
    a.setOther(&b);
    b.setOther(&a);
    console_test::ManagerRig rig;
    auto& manager = rig.make();
    auto hostA = loggedIn(11, a.port()), hostB = loggedIn(12, b.port());
    ASSERT_TRUE(manager.AddZRPW(hostA));
    ASSERT_TRUE(manager.AddZRPW(hostB));
    TThread_ServerDesktopView view({&manager, nullptr, nullptr, 0ms});

    manager.SetZRPWInfo_Current_prp(hostA);
    // The current host gets a main and a sub stream, the other host a sub stream alone.
    ASSERT_TRUE(until([&] { return a.opened(0) == 1 && a.opened(1) == 1 && b.opened(1) == 1; }, [&] { view.Pass(); }));
    EXPECT_EQ(b.opened(0), 0u);

    manager.SetZRPWInfo_Current_prp(hostB);
    ASSERT_TRUE(until([&] { return b.opened(0) == 1; }, [&] { view.Pass(); }));
    // The accept threads may still append, so the log is locked while an iterator into it is in
    // use.
    std::lock_guard lock(logMutex);
    const auto mainB = std::find_if(log.begin(), log.end(), [](auto& e) { return e.server == "b" && e.stream == 0; });
    ASSERT_NE(mainB, log.end());
    EXPECT_TRUE(mainB->otherMainsClosed) << "the new main stream opened while the old one was still open";
    EXPECT_EQ(view.ZRPWInfo_Main_prp(), hostB);
    EXPECT_EQ(view.SubCount(), 2u);
}

TEST(ServerDesktopView, AClosedStreamIsReopenedWithinTwoPassesAndALoggedOutHostLosesItsSubStream) {
    std::mutex logMutex;
    std::vector<Event> log;
    console_test::ManagerRig rig;
    auto& manager = rig.make();
    std::unique_ptr<FakeHostPreview> a = std::make_unique<FakeHostPreview>("a", logMutex, log);
    auto hostA = loggedIn(21, a->port());
    ASSERT_TRUE(manager.AddZRPW(hostA));
    manager.SetZRPWInfo_Current_prp(hostA);
    TThread_ServerDesktopView view({&manager, nullptr, nullptr, 0ms});
    ASSERT_TRUE(until([&] { return view.MainOpen() && view.SubCount() == 1; }, [&] { view.Pass(); }));

    // A main stream the server closed is reopened within two passes.
    a->closeAll();
    // The step is empty on purpose: MainOpen has to turn false without a Pass.
    ASSERT_TRUE(until([&] { return !view.MainOpen(); }, [] {}));
    view.Pass();
    view.Pass();
    // The view's side can be open before the fake has read the request, so the count is waited
    // for.
    EXPECT_TRUE(until([&] { return a->opened(0) == 2; }, [] {}));
    EXPECT_TRUE(view.MainOpen());

    hostA->Logined_b8 = false;
    view.Pass();
    EXPECT_EQ(view.SubCount(), 0u);
    hostA->Logined_b8 = true;
    ASSERT_TRUE(until([&] { return a->opened(1) == 2; }, [&] { view.Pass(); }));
}

TEST(ServerDesktopView, AStreamOfAStalledServerIsOpenedAgain) {
    std::mutex logMutex;
    std::vector<Event> log;
    console_test::ManagerRig rig;
    auto& manager = rig.make();
    // Takes the streams and never sends a frame.
    FakeHostPreview a("a", logMutex, log);
    auto hostA = loggedIn(31, a.port());
    ASSERT_TRUE(manager.AddZRPW(hostA));
    manager.SetZRPWInfo_Current_prp(hostA);
    TThread_ServerDesktopView view({&manager, nullptr, nullptr, 0ms});
    ASSERT_TRUE(until([&] { return a.opened(0) == 1 && a.opened(1) == 1; }, [&] { view.Pass(); }));
    // The deadline must outlast the stall timeout itself; the 30 s on top leave room for the
    // reopening.
    const auto within = std::chrono::duration_cast<std::chrono::seconds>(kLiveStreamStallTimeout) + 30s;
    EXPECT_TRUE(until([&] { return a.opened(0) == 2 && a.opened(1) == 2; }, [&] { view.Pass(); }, within));
    EXPECT_FALSE(a.mainsClosed()) << "the new main stream is open";
}

}  // namespace
}  // namespace console
