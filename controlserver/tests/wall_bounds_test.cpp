// The control server's wall as the host tells it over loopback: the host's
// own command port, a scripted host for answers the real one never gives, and
// the whole desktop when nothing answers.
#include "controlserver/wall/wall_bounds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/base/message.h"
#include "controlserver/start/main_form.h"
#include "controlserver/start/main_form_startup.h"
#include "host/core/port/command_port_replies.h"
#include "host/core/tests/command_port_rig.h"
#include "testsupport/loopback.h"
#include "testsupport/qt_app.h"
#include "testsupport/row_name.h"
#include "testsupport/wait.h"

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
using controlserver::TWallBounds;
using controlserver::WallBoundsSettings;

namespace {

// Checks that TWallBounds takes its rectangle and limit flag from the host's answer to a datagram
// query, and falls back to the desktop otherwise. ScriptedHost plays the host on its own thread,
// while links() and settingsFor() supply the surroundings and the timing. Most cases call Align(),
// which has the result in place when it returns; two rely on plain reads to start a query. The
// last two follow a changed rectangle through the wallChanged link, first to a counter and then to
// the main form's timer.
constexpr common::TRect kDesktop{0, 0, 5760, 2160};
// Lies inside the desktop but differs from it, so the rectangle a case reads back tells whether
// the answer or the fallback was used.
constexpr common::TRect kLimit{1920, 0, 3840, 1080};

// Answers every query with what the script gives for it, on its own thread.
class ScriptedHost {
public:
    using Script = std::function<std::vector<Bytes>(const RMessageHead_Head& query)>;

    // The thread starts in the constructor's body, when the socket, mutex and script it uses are
    // already built.
    explicit ScriptedHost(Script script) : script_(std::move(script)) {
        thread_ = std::thread([this] { serve(); });
    }
    // The flag must be set before the join, or serve() would loop on and the join never return. An
    // idle thread notices it within one 50 ms receive.
    ~ScriptedHost() {
        stop_ = true;
        thread_.join();
    }
    uint16_t port() const { return socket_.port(); }
    // Once this returns, later queries get the new script; one being answered at the moment
    // finishes with the old one, since serve() calls the script under the same lock.
    void setScript(Script script) {
        std::lock_guard lock(mutex_);
        script_ = std::move(script);
    }
    // Returns a copy, so a case can look through it while the thread goes on recording.
    std::vector<Bytes> queries() {
        std::lock_guard lock(mutex_);
        return queries_;
    }

private:
    void serve() {
        while (!stop_) {
            sockaddr_in from{};
            const auto query = socket_.receive(50ms, &from);
            if (!query) continue;
            std::vector<Bytes> answers;
            {
                // The script runs with the lock held, so it must not call setScript() or queries()
                // on its own host: the mutex is not recursive. The answers are sent after the lock
                // is released.
                std::lock_guard lock(mutex_);
                // Recorded before anything is sent back, so a case whose Align() got an answer
                // finds the query in queries(). A query without a readable head is recorded too,
                // but gets no answer.
                queries_.push_back(*query);
                if (const auto head = RMessageHead_Head::read(*query)) answers = script_(*head);
            }
            for (const auto& a : answers) socket_.sendTo(from, a);
        }
    }

    testsupport::PlainDatagramSocket socket_;
    std::mutex mutex_;  // guards script_ and queries_
    Script script_;
    std::vector<Bytes> queries_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The default refresh period of an hour keeps a second query from starting by itself during a
// case, so counts of one query hold. A silent host costs an Align() the 400 ms of the answer
// timeout.
WallBoundsSettings settingsFor(uint16_t port, std::chrono::milliseconds refresh = 1h) {
    WallBoundsSettings s;
    s.hostPort = port;
    s.answerTimeoutMs = 400;
    s.refreshPeriod = refresh;
    return s;
}

// Leaves wallChanged unset; the case that counts remaps adds its own.
TWallBounds::Links links(bool hostWindow = true) {
    TWallBounds::Links l;
    l.hostWindowPresent = [hostWindow] { return hostWindow; };
    l.desktop = [] { return kDesktop; };
    return l;
}

Bytes hostAnswer(const RMessageHead_Head& q, bool shown, const common::TRect& r) {
    return wallLimitAnswer(q, shown, r);
}

TEST(WallBounds, TheHostsOwnCommandPortGivesTheWall) {
    cmdtest::Rig host;  // its limit is cmdtest::kLimit, shown
    ASSERT_TRUE(host.manager->CommandPortActive_b8p());
    TWallBounds bounds(links(), settingsFor(host.manager->Settings().commandPort));
    bounds.Align();
    EXPECT_EQ(bounds.LimitRect_rp(), cmdtest::kLimit);
    EXPECT_TRUE(bounds.LimitShow_b8p());
    // The count shows that the rectangle came from an answer and not from a default.
    EXPECT_EQ(bounds.Stats().Answered, 1u);
}

TEST(WallBounds, TheQueryIsTheServersOwn) {
    ScriptedHost host([](const RMessageHead_Head& q) { return std::vector<Bytes>{hostAnswer(q, true, kLimit)}; });
    TWallBounds bounds(links(), settingsFor(host.port()));
    bounds.Align();
    const auto queries = host.queries();
    ASSERT_EQ(queries.size(), 1u);
    // The query is a bare message head, so the datagram's length and the size field checked below
    // are both 24.
    ASSERT_EQ(queries[0].size(), kMessageHeadSize);
    const auto q = RMessageHead_Head::read(queries[0]);
    ASSERT_TRUE(q);
    EXPECT_EQ(q->Head_r.Version_u8, 18);
    EXPECT_EQ(q->Head_r.Size_u32, 24u);
    EXPECT_EQ(q->ACK_b8, 1);
    EXPECT_EQ(q->MainType_e8, kMainQuery);
    EXPECT_EQ(q->SubType_e16, 471);
    EXPECT_EQ(q->Session_u16, 1);
    EXPECT_EQ(q->Sender_e16, kComponentControlServer);
    EXPECT_EQ(q->Recevier_e16, kComponentHost);
}

// The wrongAnswers count covers answers that arrived and were refused. A silent host sends none,
// so its row expects 0 although the wall falls back to the desktop as well.
struct AnswerRow {
    std::string name;
    ScriptedHost::Script script;
    common::TRect wall;
    bool shown;
    uint64_t wrongAnswers;
};

class HostAnswer : public ::testing::TestWithParam<AnswerRow> {};

TEST_P(HostAnswer, SetsTheWallOrLeavesTheDesktop) {
    const auto& row = GetParam();
    ScriptedHost host(row.script);
    TWallBounds bounds(links(), settingsFor(host.port()));
    bounds.Align();
    EXPECT_EQ(bounds.LimitRect_rp(), row.wall);
    EXPECT_EQ(bounds.LimitShow_b8p(), row.shown);
    EXPECT_EQ(bounds.Stats().WrongAnswer, row.wrongAnswers);
}

// Changes only the length of the datagram; the size field in the head keeps its old value, and
// added bytes are zero.
Bytes resized(Bytes b, size_t size) {
    b.resize(size);
    return b;
}
// The subtype sits at bytes 10 and 11, low byte first: 475 is 0x01DB, stored as DB 01.
Bytes withSubType(Bytes b, uint16_t sub) {
    b[10] = static_cast<uint8_t>(sub);
    b[11] = static_cast<uint8_t>(sub >> 8);
    return b;
}
std::vector<Bytes> just(Bytes b) { return {std::move(b)}; }

// The flag and the rectangle are independent: WholeWallNotLimited still takes the host's
// rectangle. A refused answer changes neither, so those rows expect the desktop and false.
// EmptyRectangle has left and right both at 100, which leaves no width, and is counted as a wrong
// answer despite its correct length.
INSTANTIATE_TEST_SUITE_P(
    Answers, HostAnswer,
    ::testing::Values(
        AnswerRow{"LimitedWall", [](const auto& q) { return just(hostAnswer(q, true, kLimit)); }, kLimit, true, 0},
        AnswerRow{"WholeWallNotLimited", [](const auto& q) { return just(hostAnswer(q, false, kLimit)); }, kLimit,
                  false, 0},
        AnswerRow{"ShortAnswer", [](const auto& q) { return just(resized(hostAnswer(q, true, kLimit), 39)); },
                  kDesktop, false, 1},
        AnswerRow{"LongAnswer", [](const auto& q) { return just(resized(hostAnswer(q, true, kLimit), 44)); },
                  kDesktop, false, 1},
        AnswerRow{"WrongSizeThenRight",
                  [](const auto& q) {
                      // Both answers go out for one query. The 28-byte one is counted as wrong and
                      // the wait goes on to the next. It carries the desktop rectangle, so
                      // accepting it by mistake would show in the result.
                      return std::vector<Bytes>{resized(hostAnswer(q, true, kDesktop), 28),
                                                hostAnswer(q, true, kLimit)};
                  },
                  kLimit, true, 1},
        AnswerRow{"OtherSubType", [](const auto& q) { return just(withSubType(hostAnswer(q, true, kLimit), 475)); },
                  kDesktop, false, 1},
        AnswerRow{"EmptyRectangle",
                  [](const auto& q) { return just(hostAnswer(q, true, common::TRect{100, 100, 100, 900})); },
                  kDesktop, false, 1},
        AnswerRow{"Silent", [](const auto&) { return std::vector<Bytes>{}; }, kDesktop, false, 0}),
    testsupport::RowName{});

TEST(WallBounds, NothingListeningLeavesTheWholeDesktop) {
    TWallBounds bounds(links(), settingsFor(testsupport::freeUdpPort()));
    bounds.Align();
    EXPECT_EQ(bounds.LimitRect_rp(), kDesktop);
    EXPECT_FALSE(bounds.LimitShow_b8p());
    EXPECT_EQ(bounds.Stats().NoAnswer, 1u);
}

TEST(WallBounds, WithoutTheHostsWindowNothingIsAsked) {
    // This host would answer with kLimit if asked, so a desktop result cannot be put down to a
    // silent host.
    ScriptedHost host([](const RMessageHead_Head& q) { return just(hostAnswer(q, true, kLimit)); });
    TWallBounds bounds(links(false), settingsFor(host.port()));
    bounds.Align();
    EXPECT_EQ(bounds.LimitRect_rp(), kDesktop);
    EXPECT_EQ(bounds.Stats().Asked, 0u);
    EXPECT_TRUE(host.queries().empty());
}

TEST(WallBounds, ReadersFollowTheHostAfterTheRefreshPeriod) {
    ScriptedHost host([](const RMessageHead_Head& q) { return just(hostAnswer(q, false, kLimit)); });
    TWallBounds bounds(links(), settingsFor(host.port(), 100ms));
    bounds.Align();
    ASSERT_EQ(bounds.LimitRect_rp(), kLimit);
    constexpr common::TRect kNarrowed{2000, 100, 3000, 900};
    host.setScript([kNarrowed](const RMessageHead_Head& q) { return just(hostAnswer(q, true, kNarrowed)); });
    // No Align() follows the new script: the repeated reads themselves have to notice that the 100
    // ms have passed and start the query. Early reads may still give the old wall, hence the
    // polling.
    EXPECT_TRUE(testsupport::waitFor([&] { return bounds.LimitRect_rp() == kNarrowed; }, 5s));
    EXPECT_TRUE(bounds.LimitShow_b8p());
}

TEST(WallBounds, ReadersAloneStartTheFirstQuery) {
    ScriptedHost host([](const RMessageHead_Head& q) { return just(hostAnswer(q, true, kLimit)); });
    TWallBounds bounds(links(), settingsFor(host.port()));
    EXPECT_TRUE(testsupport::waitFor([&] { return bounds.LimitRect_rp() == kLimit; }, 5s));
    // Many reads may happen before the answer is in, yet they must lead to a single query, and the
    // one-hour refresh period rules out a later one.
    EXPECT_EQ(host.queries().size(), 1u);
}

// The pictures are made for the wall of the first Align; every later change
// of the rectangle (not of the limit flag alone) asks for them to be mapped
// again, once per change, the fall back to the whole desktop included.
struct WallStep {
    std::optional<common::TRect> answer;  // nullopt: the host gives none
    bool shown;
    int remaps;  // asked for so far
};

TEST(WallBounds, AChangedWallAsksForTheRemapOncePerChange) {
    constexpr common::TRect kNarrowed{2000, 100, 3000, 900};
    // The first three steps keep the rectangle and change at most the flag, so the count stays 0.
    // Narrowing makes it 1, the first unanswered step falls back to the desktop and makes it 2,
    // the second finds the desktop already in place, and the return to kLimit makes it 3.
    const WallStep steps[] = {{kLimit, true, 0},    {kLimit, true, 0},    {kLimit, false, 0},
                              {kNarrowed, false, 1}, {std::nullopt, false, 2}, {std::nullopt, false, 2},
                              {kLimit, true, 3}};
    ScriptedHost host([](const RMessageHead_Head&) { return std::vector<Bytes>{}; });
    std::atomic<int> remaps{0};
    auto l = links();
    l.wallChanged = [&] { ++remaps; };
    TWallBounds bounds(l, settingsFor(host.port()));
    for (size_t n = 0; n < std::size(steps); ++n) {
        const auto step = steps[n];
        // The step is captured by value because the host keeps the script after this round's local
        // variable is gone.
        host.setScript([step](const RMessageHead_Head& q) {
            return step.answer ? just(hostAnswer(q, step.shown, *step.answer)) : std::vector<Bytes>{};
        });
        bounds.Align();
        EXPECT_EQ(bounds.LimitRect_rp(), step.answer.value_or(kDesktop)) << "step " << n;
        // Read straight after Align() with no wait, so wallChanged has to be called before Align()
        // returns.
        EXPECT_EQ(remaps, step.remaps) << "step " << n;
    }
}

// The server's own links: a changed wall arms the main form's stretch timer,
// which maps the pictures again once; a change before the form exists (the
// first answers come before it is made) is let go.
TEST(WallBounds, TheServersLinksRemapThroughTheMainFormsStretchTimer) {
    // The stretch timer fires only while Qt events are delivered, which needs the application
    // object.
    testsupport::coreApp();
    constexpr common::TRect kNarrowed{2000, 100, 3000, 900};
    const auto answering = [](common::TRect r) {
        return [r](const RMessageHead_Head& q) { return std::vector<Bytes>{hostAnswer(q, true, r)}; };
    };
    ScriptedHost host(answering(kLimit));
    // Still null when the links are built from it; they must see the form that is assigned later.
    // Declared before bounds, it also outlives it.
    std::unique_ptr<csrv::TMainForm> form;
    auto l = csrv::serverWallLinks(form);
    // Only the surroundings are replaced; wallChanged stays the server's own, as it is the link
    // under test.
    l.hostWindowPresent = [] { return true; };  // no host window in this test
    l.desktop = [] { return kDesktop; };
    TWallBounds bounds(l, settingsFor(host.port()));
    bounds.Align();
    host.setScript(answering(kNarrowed));
    // The wall changes while there is no form. This must neither fail nor be remembered: the final
    // count of 1 belongs to the later change alone.
    bounds.Align();
    ASSERT_EQ(bounds.LimitRect_rp(), kNarrowed);

    int remaps = 0;
    csrv::TMainForm::Links formLinks;
    formLinks.stretchMain = [&] { ++remaps; };
    form = std::make_unique<csrv::TMainForm>(formLinks);
    host.setScript(answering(kLimit));
    bounds.Align();
    // Align() only arms the timer; the remap itself runs once events are delivered below.
    EXPECT_TRUE(form->StretchPending());
    ASSERT_TRUE(testsupport::waitDelivering([&] { return remaps == 1; }, 2s));
    bounds.Align();  // the same wall again
    // The condition is never true, so events are delivered for the full 100 ms and a wrongly armed
    // second remap would have time to show.
    testsupport::waitDelivering([] { return false; }, 100ms);
    EXPECT_EQ(remaps, 1);
    EXPECT_FALSE(form->StretchPending());
}

}  // namespace
