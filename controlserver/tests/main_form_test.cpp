// The hidden main form's timers.
#include <gtest/gtest.h>

#include "controlserver/start/main_form.h"
#include "controlserver/start/main_form_startup.h"
#include "testsupport/qt_app.h"
#include "testsupport/row_name.h"

using namespace csrv;
using namespace std::chrono_literals;

namespace {

struct TickRow {
    std::string name;
    bool linkExists;
    bool loggedIn;
    int ticks;
    int heartbeats;
};
class HeartbeatTicks : public ::testing::TestWithParam<TickRow> {};

TEST_P(HeartbeatTicks, EveryThirdTickWhileLoggedInElseEveryTick) {
    const auto& row = GetParam();
    testsupport::coreApp();
    int beats = 0;
    TMainForm::Links links;
    links.hostLinkExists = [&] { return row.linkExists; };
    links.hostLoggedIn = [&] { return row.loggedIn; };
    links.heartToHost = [&] { ++beats; };
    TMainForm form(links);
    for (int i = 0; i < row.ticks; ++i) form.TimerTimer();
    EXPECT_EQ(beats, row.heartbeats);
}

INSTANTIATE_TEST_SUITE_P(Rows, HeartbeatTicks,
                         ::testing::Values(TickRow{"LoggedIn", true, true, 9, 3},
                                           TickRow{"NotLoggedIn", true, false, 4, 4},
                                           TickRow{"NoHostLinkYet", false, false, 4, 0}),
                         testsupport::RowName{});

TEST(MainForm, StretchTimerRunsTheThreeRemapsOnceInOrder) {
    testsupport::coreApp();
    std::vector<int> order;
    TMainForm::Links links;
    links.stretchMain = [&] { order.push_back(1); };
    links.stretchSub = [&] { order.push_back(2); };
    links.stretchRanges = [&] { order.push_back(3); };
    TMainForm form(links);
    form.ArmStretchDesktopTimer();
    EXPECT_TRUE(form.StretchPending());
    ASSERT_TRUE(testsupport::waitDelivering([&] { return !form.StretchPending(); }, 2s));
    testsupport::waitDelivering([] { return false; }, 50ms);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(MainForm, RestartMarkerAnywhereInTheCommandLine) {
    EXPECT_TRUE(hasRestartMarker({";Restart;"}));
    EXPECT_TRUE(hasRestartMarker({"x", "a;Restart;b"}));
    EXPECT_FALSE(hasRestartMarker({}));
    EXPECT_FALSE(hasRestartMarker({"Restart", ";restart;"}));
}

}  // namespace
