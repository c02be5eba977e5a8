// The case cycler's thread against a main-thread stand-in that takes its
// posts (44031, 44032), with short passes and a clock set by the test.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "common/base/window_messages.h"
#include "host/core/start/host_paths.h"
#include "host/viewers/cases/preview_case_cycler.h"
#include "host/viewers/tests/viewer_rig.h"
#include "testsupport/row_name.h"

namespace viewers {
namespace {

using namespace std::chrono_literals;

PRPreviewCaseInfo makeCase(uint64_t id, bool checked, uint16_t seconds) {
    auto c = std::make_shared<RPreviewCaseInfo>();
    c->Head_r.ID_u64 = id;
    c->Head_r.Checked_b8 = checked;
    c->Head_r.CycleTime_u16 = seconds;
    return c;
}

PRPreviewCaseInfo plannedCase(uint64_t id, int weekday, uint32_t second) {
    auto c = makeCase(id, true, 10);
    c->Head_r.PlanEnabled_ab8[static_cast<size_t>(weekday)] = true;
    c->Head_r.Plans_au32[static_cast<size_t>(weekday)] = second;
    return c;
}

constexpr int kMonday = 1, kTuesday = 2;
constexpr uint32_t at(int h, int m, int s = 0) { return static_cast<uint32_t>(h * 3600 + m * 60 + s); }

// Takes the cycler's posts on the test's thread, as the main form would.
struct CyclerRig {
    explicit CyclerRig(std::vector<PRPreviewCaseInfo> list) : cases(std::move(list)) {
        testing::app();
        receiver.table().route(kMsgShowCase, [this](platform::MessageEvent& m) {
            const auto* r = m.payloadAs<RCaseShowRequest>();
            if (!r) return;
            shows.push_back({r->CaseInfo_pr->Head_r.ID_u64, cycler->cyclingPasses()});
            r->Showing_b8->store(false);
        });
        receiver.table().route(kMsgCaseShown, [this](platform::MessageEvent& m) { marks.push_back(m.lParam()); });
        TThread_PreviewCaseCycler::Links links;
        links.cases = [this] {
            std::lock_guard lock(mutex);
            return cases;
        };
        links.post = [this](int m, int64_t w, int64_t l, std::unique_ptr<platform::MessagePayload> p) {
            return platform::postMessage(&receiver, m, w, l, std::move(p));
        };
        links.sendToBXOG = [this](std::span<const uint8_t> m) { announced.emplace_back(m.begin(), m.end()); };
        links.clock = [this] { return WallClockTime{weekday.load(), second.load()}; };
        CaseCyclerTiming t;
        t.quickPass = 1ms;
        t.cyclingPass = 2ms;
        t.afterRequested = 20ms;
        t.ackStep = 1ms;
        t.afterCycledMin = 1ms;
        cycler = std::make_unique<TThread_PreviewCaseCycler>(links, t);
    }
    bool waitShows(size_t n) {
        return testing::waitDelivering([&] { return shows.size() >= n; }, 10s);
    }
    // Lets the weekly plan run some passes more; what they show is delivered too.
    void runPasses(uint64_t n) {
        const uint64_t until = cycler->cyclingPasses() + n;
        ASSERT_TRUE(testing::waitDelivering([&] { return cycler->cyclingPasses() >= until; }, 10s));
        testing::waitDelivering([] { return false; }, 20ms);
    }
    std::vector<uint64_t> shownIds() const {
        std::vector<uint64_t> out;
        for (const auto& s : shows) out.push_back(s.id);
        return out;
    }

    struct Show {
        uint64_t id;
        uint64_t pass;
    };
    platform::MessageReceiver receiver{"test"};
    std::mutex mutex;  // guards cases
    std::vector<PRPreviewCaseInfo> cases;
    std::atomic<int> weekday{kMonday};
    std::atomic<uint32_t> second{0};
    std::vector<Show> shows;
    std::vector<int64_t> marks;
    std::vector<std::vector<uint8_t>> announced;  // written by the test's own calls only
    std::unique_ptr<TThread_PreviewCaseCycler> cycler;
};

TEST(CaseCycle, PlainCycleShowsTheCheckedCasesForTheirPlayTimes) {
    CyclerRig rig({makeCase(10, true, 10), makeCase(11, false, 3), makeCase(12, true, 5)});
    rig.cycler->StartCycle_PreviewCase(kPlainCycle);
    ASSERT_TRUE(rig.waitShows(5));
    rig.cycler->StopCycle_PreviewCase();
    const auto ids = rig.shownIds();
    EXPECT_EQ(std::vector(ids.begin(), ids.begin() + 5), (std::vector<uint64_t>{10, 12, 10, 12, 10}));
    // One pass per second of play time: case 10 stays ten passes, case 12 five.
    EXPECT_EQ(rig.shows[1].pass - rig.shows[0].pass, 10u);
    EXPECT_EQ(rig.shows[2].pass - rig.shows[1].pass, 5u);
    EXPECT_EQ(rig.shows[3].pass - rig.shows[2].pass, 10u);
    EXPECT_EQ(std::vector(rig.marks.begin(), rig.marks.begin() + 3), (std::vector<int64_t>{0, 2, 0}));
    ASSERT_EQ(rig.announced.size(), 2u);
    EXPECT_EQ(rig.announced[0].size(), 26u);
    EXPECT_EQ(rig.announced[0][24], 1);
    EXPECT_EQ(rig.announced[1][24], 0);
    EXPECT_EQ(rig.announced[1][25], kPlainCycle);
}

TEST(CaseCycle, WeeklyPlanShowsEachCaseFromItsTimeOnItsDay) {
    CyclerRig rig({plannedCase(1, kMonday, at(8, 0)), plannedCase(2, kMonday, at(12, 0))});
    rig.second = at(7, 59, 59);
    rig.cycler->StartCycle_PreviewCase(kWeeklyPlan);
    rig.runPasses(20);
    EXPECT_TRUE(rig.shows.empty());
    rig.second = at(8, 0);
    ASSERT_TRUE(rig.waitShows(1));
    rig.runPasses(20);  // a case that is on stays on
    rig.second = at(12, 0);
    ASSERT_TRUE(rig.waitShows(2));
    rig.weekday = kTuesday;
    rig.second = at(13, 0);
    rig.runPasses(20);
    EXPECT_EQ(rig.shownIds(), (std::vector<uint64_t>{1, 2}));
}

struct Due {
    const char* name;
    std::vector<PRPreviewCaseInfo> cases;
    WallClockTime now;
    int32_t expected;
};
class WeeklyPlan : public ::testing::TestWithParam<Due> {};

TEST_P(WeeklyPlan, PicksTheDueCase) {
    EXPECT_EQ(dueWeeklyCase(GetParam().cases, GetParam().now), GetParam().expected);
}

PRPreviewCaseInfo unchecked(PRPreviewCaseInfo c) {
    c->Head_r.Checked_b8 = false;
    return c;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WeeklyPlan,
    ::testing::Values(
        Due{"SameSecondTakesTheLaterCase",
            {plannedCase(1, kMonday, at(9, 0)), plannedCase(2, kMonday, at(9, 0)), plannedCase(3, kMonday, at(8, 0))},
            {kMonday, at(9, 30)}, 1},
        Due{"LatestTimeWins", {plannedCase(1, kMonday, at(9, 0)), plannedCase(2, kMonday, at(8, 0))}, {kMonday, at(10, 0)}, 0},
        Due{"BeforeItsTimeNone", {plannedCase(1, kMonday, at(9, 0))}, {kMonday, at(8, 59, 59)}, -1},
        Due{"MidnightIsDueAtOnce", {plannedCase(1, kMonday, 0)}, {kMonday, 0}, 0},
        Due{"OtherDayNone", {plannedCase(1, kMonday, 0)}, {kTuesday, at(12, 0)}, -1},
        Due{"UncheckedNone", {unchecked(plannedCase(1, kMonday, 0))}, {kMonday, at(12, 0)}, -1},
        Due{"BadWeekdayNone", {plannedCase(1, kMonday, 0)}, {9, at(12, 0)}, -1}),
    testsupport::RowName{});

TEST(CaseCycle, StoredPlanTimePastTheDayIsDueFromMidnight) {
    testsupport::ScratchDir dir;
    const auto file = hostpaths::caseFile(dir.path());
    {
        TVideoPreviewCaseSet set{file};
        set.Refresh();
        auto c = plannedCase(5, kMonday, 90000);
        ASSERT_TRUE(set.AddCaseInfo(*c));
    }
    TVideoPreviewCaseSet set{file};
    set.Refresh();
    ASSERT_EQ(set.CaseInfoList().size(), 1u);
    EXPECT_EQ(set.CaseInfoList()[0]->Head_r.Plans_au32[kMonday], 0u);
    CyclerRig rig(set.CaseInfoList());
    rig.second = 1;
    rig.cycler->StartCycle_PreviewCase(kWeeklyPlan);
    ASSERT_TRUE(rig.waitShows(1));
    EXPECT_EQ(rig.shownIds(), (std::vector<uint64_t>{5}));
}

TEST(CaseCycle, RequestedCaseIsShownWithoutCyclingAndThenCleared) {
    CyclerRig rig({makeCase(1, true, 1), makeCase(2, true, 1)});
    rig.cycler->Set_CurrentPreviewCase(rig.cases[1], 1);
    ASSERT_TRUE(rig.waitShows(1));
    EXPECT_EQ(rig.shownIds(), (std::vector<uint64_t>{2}));
    EXPECT_TRUE(rig.marks.empty());
    EXPECT_EQ(rig.cycler->CycleIndex_n32p(), 1);
    // No cycle runs: nothing follows.
    EXPECT_FALSE(testing::waitDelivering([&] { return rig.shows.size() > 1; }, 100ms));
}

TEST(CaseCycle, PausesHoldTheCycleAndNeverCountBelowZero) {
    CyclerRig rig({makeCase(1, true, 1)});
    rig.cycler->Cycling_Dec_Pause();
    rig.cycler->Cycling_Add_Pause();
    rig.cycler->StartCycle_PreviewCase(kPlainCycle);
    EXPECT_FALSE(testing::waitDelivering([&] { return !rig.shows.empty(); }, 100ms));
    rig.cycler->Cycling_Dec_Pause();
    ASSERT_TRUE(rig.waitShows(1));
}

struct Pause {
    const char* name;
    size_t viewers;
    bool acknowledged;
    std::chrono::milliseconds expected;
};
class PauseAfterACycledCase : public ::testing::TestWithParam<Pause> {};

TEST_P(PauseAfterACycledCase, GrowsWithTheViewers) {
    TThread_PreviewCaseCycler::Links links;
    links.viewerCount = [n = GetParam().viewers] { return n; };
    TThread_PreviewCaseCycler cycler(links);
    EXPECT_EQ(cycler.finishMode({makeCase(1, true, 3), 0, nullptr}, GetParam().acknowledged), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Rows, PauseAfterACycledCase,
                         ::testing::Values(Pause{"TenViewers", 10, true, 300ms}, Pause{"TwoHundredViewers", 200, true, 400ms},
                                           Pause{"NotShownInTime", 200, false, 0ms}),
                         testsupport::RowName{});

}  // namespace
}  // namespace viewers
