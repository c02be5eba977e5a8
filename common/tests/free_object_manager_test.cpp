#include "common/base/free_object_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "common/base/message.h"
#include "common/base/window_messages.h"
#include "platform/clock.h"
#include "testsupport/loopback.h"
#include "testsupport/wait.h"
#include "testsupport/row_name.h"

using namespace std::chrono_literals;
using testsupport::waitFor;

namespace {

struct Posted {
    int message;
    intptr_t wParam;
    intptr_t lParam;
};

// Collects what the manager posts to the main form.
class MainFormProbe {
public:
    TThread_FreeObject_Manager::PostToMainForm poster() {
        return [this](int m, intptr_t w, intptr_t l) {
            std::lock_guard lock(mutex_);
            posted_.push_back({m, w, l});
        };
    }
    std::vector<Posted> posted() {
        std::lock_guard lock(mutex_);
        return posted_;
    }
    size_t count(int message) {
        size_t n = 0;
        for (const auto& p : posted()) n += p.message == message;
        return n;
    }

private:
    std::mutex mutex_;
    std::vector<Posted> posted_;
};

// A record that reports its own destruction.
struct Record {
    explicit Record(std::atomic<int>& counter) : destroyed(counter) {}
    ~Record() { ++destroyed; }
    std::atomic<int>& destroyed;
};

TThread_FreeObject_Manager::Settings fastSettings(uint16_t port) {
    TThread_FreeObject_Manager::Settings s;
    s.controlServerPort = port;
    s.passMs = 20;
    s.checkEveryMs = 1000000;  // no control-server checks unless a test asks
    return s;
}

// The manager lives for the process; a test stops it and lets it free itself.
struct Manager {
    explicit Manager(MainFormProbe& probe, TThread_FreeObject_Manager::Settings s)
        : m(new TThread_FreeObject_Manager(probe.poster(), s)) {}
    ~Manager() {
        m->Close();
        waitFor([&] { return TThread::LiveCount() <= liveBefore; }, 3s);
    }
    int liveBefore = TThread::LiveCount();
    TThread_FreeObject_Manager* m;
};

TEST(FreeObjectManager, ReleasesPlainRecordsAfterTheirDelay) {
    MainFormProbe probe;
    Manager manager(probe, fastSettings(1));
    std::atomic<int> destroyed{0};
    std::vector<Record*> now{new Record(destroyed), nullptr, new Record(destroyed)};
    std::vector<Record*> later{new Record(destroyed)};
    manager.m->AddList(std::move(later), TThread_FreeObject_Manager::kFreePlainRecord, true, 10);
    manager.m->AddList(std::move(now), TThread_FreeObject_Manager::kFreePlainRecord, true, 0);
    EXPECT_TRUE(now.empty());
    EXPECT_TRUE(waitFor([&] { return destroyed == 2; }, 1s)) << "a delay of 0 is due in the next pass";
    EXPECT_EQ(manager.m->QueuedCount(), 1u);
    EXPECT_TRUE(waitFor([&] { return destroyed == 3; }, 2s));
}

TEST(FreeObjectManager, ListWithoutFreeItemKeepsItsElements) {
    MainFormProbe probe;
    Manager manager(probe, fastSettings(1));
    std::atomic<int> destroyed{0};
    Record kept(destroyed);
    std::vector<Record*> list{&kept, &kept};
    manager.m->AddList(std::move(list), TThread_FreeObject_Manager::kFreePlainRecord, false, 0);
    ASSERT_TRUE(waitFor([&] { return manager.m->QueuedCount() == 0; }, 1s));
    platform::Sleep(50);
    EXPECT_EQ(destroyed, 0);
}

std::atomic<int> gTeamsReleased{0};
void releaseTeam(void* team) {
    if (team == reinterpret_cast<void*>(0x2)) throw std::runtime_error("broken team");
    ++gTeamsReleased;
}

TEST(FreeObjectManager, RegisteredKindsReleaseEachElementEvenAfterAFailure) {
    TThread_FreeObject_Manager::RegisterListReleaser(TThread_FreeObject_Manager::kFreeCycleTeam, releaseTeam);
    MainFormProbe probe;
    Manager manager(probe, fastSettings(1));
    std::vector<void*> teams{reinterpret_cast<void*>(0x1), reinterpret_cast<void*>(0x2),
                             reinterpret_cast<void*>(0x3)};
    manager.m->AddList(std::move(teams), TThread_FreeObject_Manager::kFreeCycleTeam, true, 0);
    EXPECT_TRUE(waitFor([&] { return gTeamsReleased == 2; }, 1s));
}

struct ItemCase {
    const char* name;
    uint8_t kind;
    bool freeItem;
    bool posted;
    intptr_t lParam;
};
class ItemKinds : public ::testing::TestWithParam<ItemCase> {};

TEST_P(ItemKinds, PostsControlsToTheMainFormOnly) {
    const auto c = GetParam();
    MainFormProbe probe;
    Manager manager(probe, fastSettings(1));
    int item = 0;
    manager.m->AddItem(&item, c.kind, c.freeItem, 0);
    ASSERT_TRUE(waitFor([&] { return manager.m->QueuedCount() == 0; }, 1s));
    platform::Sleep(30);
    const auto posted = probe.posted();
    ASSERT_EQ(posted.size(), c.posted ? 1u : 0u);
    if (c.posted) {
        EXPECT_EQ(posted[0].message, kMsgFreeObject);
        EXPECT_EQ(posted[0].wParam, reinterpret_cast<intptr_t>(&item));
        EXPECT_EQ(posted[0].lParam, c.lParam);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ItemKinds, ::testing::Values(
    ItemCase{"TileFreed", TThread_FreeObject_Manager::kFreeTileItem, true, true, 0},
    ItemCase{"CaseListFreed", TThread_FreeObject_Manager::kFreeCaseListItem, true, true, 1},
    ItemCase{"TileKept", TThread_FreeObject_Manager::kFreeTileItem, false, false, 0},
    ItemCase{"UnknownKind", 7, true, false, 0}), testsupport::RowName());

// Answers every login with a 24-byte refusal, as the control server does.
class FakeControlServer {
public:
    FakeControlServer() : thread_([this] { run(); }) {}
    ~FakeControlServer() {
        stop_ = true;
        thread_.join();
    }
    uint16_t port() const { return listener_.port(); }
    int logins() const { return logins_; }

private:
    void run() {
        while (!stop_) {
            auto peer = listener_.accept(50ms);
            if (!peer) continue;
            const auto login = peer.readExactly(32, 2s);
            if (!login) continue;
            ++logins_;
            peer.sendAll(makeHead(kMainSession, 2, kComponentControlServer, kComponentTouchConsole).bytes());
        }
    }
    testsupport::PlainListener listener_;
    std::atomic<bool> stop_{false};
    std::atomic<int> logins_{0};
    std::thread thread_;
};

TEST(FreeObjectManagerCheck, AnsweringServerIsLeftAlone) {
    FakeControlServer server;
    MainFormProbe probe;
    auto s = fastSettings(server.port());
    s.checkEveryMs = 50;
    s.graceAfterStartMs = 0;
    Manager manager(probe, s);
    ASSERT_TRUE(waitFor([&] { return server.logins() >= 3; }, 5s));
    EXPECT_EQ(probe.count(kMsgRestartControlServer), 0u);
}

TEST(FreeObjectManagerCheck, SilentServerIsRestartedOnlyAfterFailuresInARow) {
    MainFormProbe probe;
    auto s = fastSettings(testsupport::freeTcpPort());
    s.checkEveryMs = 50;
    s.graceAfterStartMs = 0;
    s.failuresBeforeRestart = 3;
    Manager manager(probe, s);
    const uint64_t start = platform::GetTickCount64();
    ASSERT_TRUE(waitFor([&] { return probe.count(kMsgRestartControlServer) == 1; }, 5s));
    EXPECT_GE(platform::GetTickCount64() - start, 3 * 50u) << "restart asked before three failed checks";
}

TEST(FreeObjectManagerCheck, NoRestartWithinTheGraceAfterAStart) {
    MainFormProbe probe;
    auto s = fastSettings(testsupport::freeTcpPort());
    s.checkEveryMs = 30;
    s.graceAfterStartMs = 600;
    s.failuresBeforeRestart = 1;
    Manager manager(probe, s);
    EXPECT_FALSE(waitFor([&] { return probe.count(kMsgRestartControlServer) > 0; }, 400ms));
    EXPECT_TRUE(waitFor([&] { return probe.count(kMsgRestartControlServer) > 0; }, 3s));
    manager.m->NoteControlServerStarted();
    const size_t seen = probe.count(kMsgRestartControlServer);
    EXPECT_FALSE(waitFor([&] { return probe.count(kMsgRestartControlServer) > seen; }, 400ms));
}

}  // namespace
