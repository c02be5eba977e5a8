// The clock and weather proxies: their commands byte for byte at a fake
// control server, every command in every state, and the hosts' reports kept
// per host.
#include <gtest/gtest.h>

#include <functional>

#include "common/config/weather_cities.h"
#include "console/multi/settings/tests/clock_weather_rig.h"

using namespace settings_test;
using console::TLEDClocker;
using console::TWeatherShower;

namespace {

Bytes point(int32_t x, int32_t y) { return console::positionBody({x, y}); }

// Both proxies work over the manager and link objects the rig owns and hold no host of their own:
// their commands go to whichever host the manager has as current. Declare a Proxies after its rig,
// so that it is destroyed first.
struct Proxies {
    explicit Proxies(ClockWeatherRig& r) : clock(r.rig.manager.get(), r.rig.links.get()),
                                           weather(r.rig.manager.get(), r.rig.links.get()) {}
    TLEDClocker clock;
    TWeatherShower weather;
    // Brings both proxies to the open state through a host report, not through open commands, so
    // the fake server receives nothing and the next drain holds only the command under test. The
    // city is 北京, so a switch to 深圳 or 上海 is a real change.
    void open(const console::PZRPWInfo& host) {
        clock.UpdateInfo_ByMsg(host, statusMessage(320, true, 9, 1, 2));
        weather.UpdateInfo_ByMsg(host, statusMessage(330, true, 9, 1, 2, u"北京"));
    }
};

// One command and the whole message it must produce. The name is the command's subtype, shown by
// SCOPED_TRACE when a row fails.
struct Fixture {
    const char* name;
    std::function<bool(Proxies&)> act;
    Bytes expected;
};

}  // namespace

// Compares whole messages, head and body, so a value placed in the wrong field fails even when the
// subtype is right. The rows fall in two groups because the proxies refuse most commands while
// closed and refuse to open while open.
TEST(ClockWeatherCommands, AreTheBytesTheHostTakes) {
    ClockWeatherRig r;
    ASSERT_TRUE(r.loggedIn);
    Proxies p(r);
    // 深 U+6DF1, 圳 U+5733.
    const Bytes city = {6, 0, 0xF1, 0x6D, 0x33, 0x57, 0, 0};
    // The values sit at the edges of their fields: 255 must arrive as a positive 16-bit value, and
    // the positions use both ends of the 32-bit range. The lowest is written -2147483647 - 1
    // because 2147483648 does not fit an int.
    const std::vector<Fixture> opened = {
        {"1000", [](Proxies& x) { return x.clock.CloseLEDClocker(); }, expectedCommand(1000)},
        {"1002", [](Proxies& x) { return x.clock.SetLineWide(200); }, expectedCommand(1002, 200)},
        {"1003", [](Proxies& x) { return x.clock.SetColor(0x00C0B0A0); }, expectedCommand(1003, 0, 0x00C0B0A0)},
        {"1004", [](Proxies& x) { return x.clock.SetAlphaBlendValue(255); }, expectedCommand(1004, 255)},
        {"1005", [](Proxies& x) { return x.clock.SetPosition({-5, 2147483647}); },
         expectedCommand(1005, 0, 0, point(-5, 2147483647))},
        {"1050", [](Proxies& x) { return x.weather.CloseShower(); }, expectedCommand(1050)},
        {"1052", [](Proxies& x) { return x.weather.SwitchCity(u"深圳"); }, expectedCommand(1052, 0, 0, city)},
        {"1053", [](Proxies& x) { return x.weather.SetColor(0x123456); }, expectedCommand(1053, 0, 0x123456)},
        {"1054", [](Proxies& x) { return x.weather.SetAlphaBlendValue(128); }, expectedCommand(1054, 128)},
        {"1055", [](Proxies& x) { return x.weather.SetPosition({-2147483647 - 1, 0}); },
         expectedCommand(1055, 0, 0, point(-2147483647 - 1, 0))},
    };
    for (const auto& f : opened) {
        SCOPED_TRACE(f.name);
        // Repeated for every row because rows 1000 and 1050 close their proxy on success. Without
        // it, 1002 would find the clock closed and send nothing.
        p.open(r.host());
        EXPECT_TRUE(f.act(p));
        const auto sent = r.drain();
        // Exactly one command, so a second one sent along with it fails too. An assertion that
        // stops the test is needed here because the next line reads sent[0].
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], f.expected);
    }
    const std::vector<Fixture> closed = {
        {"1001", [](Proxies& x) { return x.clock.OpenLEDClocker(); }, expectedCommand(1001)},
        {"1051", [](Proxies& x) { return x.weather.OpenShower(u"深圳"); }, expectedCommand(1051, 0, 0, city)},
    };
    // Each row first reports both proxies closed, since the open command of the row before has
    // left one of them open.
    for (const auto& f : closed) {
        SCOPED_TRACE(f.name);
        p.clock.UpdateInfo_ByMsg(r.host(), statusMessage(320, false, 0, 0, 0));
        p.weather.UpdateInfo_ByMsg(r.host(), statusMessage(330, false, 0, 0, 0, u"北京"));
        EXPECT_TRUE(f.act(p));
        const auto sent = r.drain();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0], f.expected);
    }
    // The head is 32 bytes and the city body 8: a two-byte count of 6, then two UTF-16 units and a
    // NUL, low byte first. The count covers the NUL but not itself.
    EXPECT_EQ(expectedCommand(1051, 0, 0, city).size(), 40u);
}

namespace {

// What the manager offers when a command is given: a logged-in current host, no current host at
// all, or a current host that has been logged out.
enum class Where { Logged, NoCurrent, LoggedOut };
// One command from one starting state. startOpen is applied to the clock and the weather alike,
// and subType is compared only when a command is expected to go out.
struct StateRow {
    const char* name;
    bool startOpen;
    std::function<bool(Proxies&)> act;
    bool sendsWhileLogged;  // in that state, with a logged-in current host
    uint16_t subType;
};

// Built on the first call and shared by the three parameter runs. The rows rely on the state the
// test reports before each one: "weather switch to its city" sends nothing only because that
// report names 北京. The unknown city is refused although the weather is closed and could otherwise
// be opened.
const std::vector<StateRow>& stateRows() {
    static const std::vector<StateRow> rows = {
        {"clock open while closed", false, [](Proxies& x) { return x.clock.OpenLEDClocker(); }, true, 1001},
        {"clock open while open", true, [](Proxies& x) { return x.clock.OpenLEDClocker(); }, false, 1001},
        {"clock close while open", true, [](Proxies& x) { return x.clock.CloseLEDClocker(); }, true, 1000},
        {"clock close while closed", false, [](Proxies& x) { return x.clock.CloseLEDClocker(); }, false, 1000},
        {"clock width while closed", false, [](Proxies& x) { return x.clock.SetLineWide(3); }, false, 1002},
        {"clock width while open", true, [](Proxies& x) { return x.clock.SetLineWide(3); }, true, 1002},
        {"clock colour while closed", false, [](Proxies& x) { return x.clock.SetColor(1); }, false, 1003},
        {"clock colour while open", true, [](Proxies& x) { return x.clock.SetColor(1); }, true, 1003},
        {"clock alpha while closed", false, [](Proxies& x) { return x.clock.SetAlphaBlendValue(7); }, false, 1004},
        {"clock alpha while open", true, [](Proxies& x) { return x.clock.SetAlphaBlendValue(7); }, true, 1004},
        {"clock move while closed", false, [](Proxies& x) { return x.clock.SetPosition({70, 80}); }, false, 1005},
        {"clock move while open", true, [](Proxies& x) { return x.clock.SetPosition({70, 80}); }, true, 1005},
        {"weather open while closed", false, [](Proxies& x) { return x.weather.OpenShower(u"上海"); }, true, 1051},
        {"weather open while open", true, [](Proxies& x) { return x.weather.OpenShower(u"上海"); }, false, 1051},
        {"weather unknown city", false, [](Proxies& x) { return x.weather.OpenShower(u"Atlantis"); }, false, 1051},
        {"weather switch while open", true, [](Proxies& x) { return x.weather.SwitchCity(u"上海"); }, true, 1052},
        {"weather switch to its city", true, [](Proxies& x) { return x.weather.SwitchCity(u"北京"); }, false, 1052},
        {"weather switch while closed", false, [](Proxies& x) { return x.weather.SwitchCity(u"上海"); }, false, 1052},
        {"weather close while open", true, [](Proxies& x) { return x.weather.CloseShower(); }, true, 1050},
        {"weather close while closed", false, [](Proxies& x) { return x.weather.CloseShower(); }, false, 1050},
        {"weather colour while closed", false, [](Proxies& x) { return x.weather.SetColor(1); }, false, 1053},
        {"weather colour while open", true, [](Proxies& x) { return x.weather.SetColor(1); }, true, 1053},
        {"weather alpha while closed", false, [](Proxies& x) { return x.weather.SetAlphaBlendValue(7); }, false, 1054},
        {"weather alpha while open", true, [](Proxies& x) { return x.weather.SetAlphaBlendValue(7); }, true, 1054},
        {"weather move while closed", false, [](Proxies& x) { return x.weather.SetPosition({70, 80}); }, false, 1055},
        {"weather move while open", true, [](Proxies& x) { return x.weather.SetPosition({70, 80}); }, true, 1055},
    };
    return rows;
}

}  // namespace

class ClockWeatherStates : public ::testing::TestWithParam<Where> {};

// Runs every row on one rig, so each pass first restores a logged-in current host and a known open
// or closed state. Only then does it apply the situation under test, give the command and count
// what the server received.
TEST_P(ClockWeatherStates, EachCommandInEachState) {
    ClockWeatherRig r;
    ASSERT_TRUE(r.loggedIn);
    Proxies p(r);
    const Where where = GetParam();
    for (const auto& row : stateRows()) {
        SCOPED_TRACE(row.name);
        // In the NoCurrent run the row before has left the manager without a current host.
        r.rig.manager->SetZRPWInfo_Current_prp(r.host());
        if (!r.host()->Logined_b8) {
            ASSERT_EQ(r.rig.links->Login_BXOG(r.host()), console::kLoginOk);
        }
        // The reported opacity 9 and position 1, 2 differ from the 7 and 70, 80 that the rows set,
        // so a value stored by a refused command shows up in the comparison below.
        p.clock.UpdateInfo_ByMsg(r.host(), statusMessage(320, row.startOpen, 9, 1, 2));
        p.weather.UpdateInfo_ByMsg(r.host(), statusMessage(330, row.startOpen, 9, 1, 2, u"北京"));
        // Discards what the server has received so far. It must come before the logout, because
        // the marker that ends a drain travels over the host's own link.
        r.drain();
        if (where == Where::NoCurrent) r.rig.manager->SetZRPWInfo_Current_prp(nullptr);
        if (where == Where::LoggedOut) r.rig.links->Logout(r.host());
        // Copies of the state, taken after the current host is cleared or logged out, so that an
        // effect of that step is not put down to the command.
        const auto clockBefore = r.host()->ClockerInfo_r;
        const auto weatherBefore = r.host()->ShowerInfo_r;

        const bool sends = where == Where::Logged && row.sendsWhileLogged;
        EXPECT_EQ(row.act(p), sends);
        // The marker needs a link again before the server can be drained. drain leaves out
        // messages of the session main type, so they do not count as commands.
        if (where == Where::LoggedOut) {
            ASSERT_EQ(r.rig.links->Login_BXOG(r.host()), console::kLoginOk);
        }
        const auto sent = r.drain();
        ASSERT_EQ(sent.size(), sends ? 1u : 0u);
        if (sends) {
            EXPECT_EQ(ClockWeatherRig::subType(sent[0]), row.subType);
        }
        // The values are read from the host's record and not through the proxies, since in the
        // NoCurrent run the manager has no current host for them to show.
        if (!sends) {
            // Nothing stored either: not the opacity, position, flag or city.
            EXPECT_EQ(r.host()->ClockerInfo_r.Opened_b8, clockBefore.Opened_b8);
            EXPECT_EQ(r.host()->ClockerInfo_r.AlphaBlend_u8, clockBefore.AlphaBlend_u8);
            EXPECT_EQ(r.host()->ClockerInfo_r.Position_r.X, clockBefore.Position_r.X);
            EXPECT_EQ(r.host()->ShowerInfo_r.Opened_b8, weatherBefore.Opened_b8);
            EXPECT_EQ(r.host()->ShowerInfo_r.Position_r.X, weatherBefore.Position_r.X);
            EXPECT_EQ(r.host()->ShowerInfo_r.City_ac16, weatherBefore.City_ac16);
        }
    }
}

// The runs are numbered in this order: a failure under /0 is Logged, /1 is NoCurrent and /2 is
// LoggedOut.
INSTANTIATE_TEST_SUITE_P(Hosts, ClockWeatherStates,
                         ::testing::Values(Where::Logged, Where::NoCurrent, Where::LoggedOut));

// No report is fed in here, so what the getters return was stored by the commands themselves. The
// order matters: each proxy must be opened before its other commands are accepted.
TEST(ClockWeatherCommands, ASuccessStoresWhatEachCommandKeeps) {
    ClockWeatherRig r;
    ASSERT_TRUE(r.loggedIn);
    Proxies p(r);
    ASSERT_TRUE(p.clock.OpenLEDClocker());
    EXPECT_TRUE(p.clock.Opened_b8p());
    ASSERT_TRUE(p.clock.SetAlphaBlendValue(77));
    ASSERT_TRUE(p.clock.SetPosition({5, 6}));
    // The clock takes the new opacity as soon as the command is sent; the weather proxy, further
    // down, does not.
    EXPECT_EQ(p.clock.ClockerInfo_rp().AlphaBlend_u8, 77);
    EXPECT_EQ(p.clock.Position_rp().X, 5);
    ASSERT_TRUE(p.weather.OpenShower(u"北京"));
    EXPECT_TRUE(p.weather.Opened_b8p());
    EXPECT_EQ(p.weather.ShowerInfo_rp().City_ac16, u"") << "the city comes with the host's report";
    // Opening did not store a city, so the stored one is still empty and this counts as a change.
    // Unlike opening, a successful switch stores the name at once.
    ASSERT_TRUE(p.weather.SwitchCity(u"上海"));
    EXPECT_EQ(p.weather.ShowerInfo_rp().City_ac16, u"上海");
    ASSERT_TRUE(p.weather.SetAlphaBlendValue(40));
    EXPECT_EQ(p.weather.ShowerInfo_rp().AlphaBlend_u8, 0) << "the opacity changes when the host reports it";
    ASSERT_TRUE(p.weather.SetPosition({8, 9}));
    EXPECT_EQ(p.weather.Position_rp().Y, 9);
    ASSERT_TRUE(p.clock.CloseLEDClocker());
    ASSERT_TRUE(p.weather.CloseShower());
    EXPECT_FALSE(p.clock.Opened_b8p());
    EXPECT_FALSE(p.weather.Opened_b8p());
}

// A send that fails is not the same as a command that is refused. A refused one stores nothing, as
// the state rows show, while here the clock has already taken its new position and opacity when
// the send fails.
TEST(ClockWeatherCommands, AFailedSendKeepsTheClocksPositionButNotTheWeathers) {
    console_test::LinkRig rig;
    // Logged in as far as the record says, but without a link: every send fails.
    auto h = console_test::host(7, u"127.0.0.1");
    // Set by hand so that the proxies get past their login check and the failure comes from the
    // send itself.
    h->Logined_b8 = true;
    ASSERT_TRUE(rig.manager->AddZRPW(h));
    rig.manager->SetZRPWInfo_Current_prp(h);
    TLEDClocker clock(rig.manager.get(), rig.links.get());
    TWeatherShower weather(rig.manager.get(), rig.links.get());
    // The position and opacity commands need an open proxy. The reported 10, 20 and opacity 1 are
    // the values to compare with afterwards.
    clock.UpdateInfo_ByMsg(h, statusMessage(320, true, 1, 10, 20));
    weather.UpdateInfo_ByMsg(h, statusMessage(330, true, 1, 10, 20, u"北京"));

    EXPECT_FALSE(clock.SetPosition({300, 400}));
    EXPECT_EQ(clock.Position_rp().X, 300);
    EXPECT_EQ(clock.Position_rp().Y, 400);
    EXPECT_FALSE(clock.SetAlphaBlendValue(99));
    EXPECT_EQ(clock.ClockerInfo_rp().AlphaBlend_u8, 99);
    EXPECT_FALSE(weather.SetPosition({300, 400}));
    // The weather stores its position and city only after a successful send, so the reported 10
    // and 北京 remain.
    EXPECT_EQ(weather.Position_rp().X, 10);
    EXPECT_FALSE(weather.SwitchCity(u"上海"));
    EXPECT_EQ(weather.ShowerInfo_rp().City_ac16, u"北京");
    EXPECT_FALSE(clock.CloseLEDClocker());
    EXPECT_TRUE(clock.Opened_b8p()) << "a failed close leaves the clock open";
}

// A report is taken whole or not at all: one that ends too early must leave the flag, opacity,
// position and city of the last good one.
TEST(ClockWeatherReports, TheCityIsCutAt63AndOneRunningPastTheMessageChangesNothing) {
    console_test::LinkRig rig;
    auto h = console_test::host(7, u"127.0.0.1");
    // Reading a report sends nothing, so no links are needed. The host is not added to the manager
    // either: the report goes into the record passed with it.
    TWeatherShower weather(rig.manager.get(), nullptr);
    const std::u16string seventy(70, u'城');
    weather.UpdateInfo_ByMsg(h, statusMessage(330, true, 200, -3, 4, seventy));
    EXPECT_EQ(h->ShowerInfo_r.City_ac16, seventy.substr(0, 63));
    EXPECT_TRUE(h->ShowerInfo_r.Opened_b8);
    EXPECT_EQ(h->ShowerInfo_r.AlphaBlend_u8, 200);
    EXPECT_EQ(h->ShowerInfo_r.Position_r.X, -3);

    // The NUL cut off: the name runs to the end of the message.
    auto cut = statusMessage(330, false, 1, 1, 1, u"上海");
    // Takes away the two bytes of the NUL while the count in front of the name still includes
    // them, so the count reaches past the end of the message.
    cut.resize(cut.size() - 2);
    // Offset 4 holds the message's length, low byte first. The message is far shorter than 256
    // bytes, so one byte is enough. With the length corrected, the name is the only thing wrong
    // with the report.
    cut[4] = static_cast<uint8_t>(cut.size());
    weather.UpdateInfo_ByMsg(h, cut);
    // The cut report said closed, so a flag that is still true shows that the fields before the
    // name were not applied either.
    EXPECT_TRUE(h->ShowerInfo_r.Opened_b8);
    EXPECT_EQ(h->ShowerInfo_r.City_ac16, seventy.substr(0, 63));
    // A head and no more, and a 320 one byte short.
    const auto whole = statusMessage(330, false, 1, 1, 1);
    // 34 bytes hold the 32-byte head, the open flag and the opacity, but no position.
    weather.UpdateInfo_ByMsg(h, Bytes(whole.begin(), whole.begin() + 34));
    EXPECT_TRUE(h->ShowerInfo_r.Opened_b8);
    TLEDClocker clock(rig.manager.get(), nullptr);
    auto shortClock = statusMessage(320, true, 1, 1, 1);
    // Loses the last byte of the vertical position. The record has had no clock report yet, so an
    // applied one would show as open.
    shortClock.pop_back();
    clock.UpdateInfo_ByMsg(h, shortClock);
    EXPECT_FALSE(h->ClockerInfo_r.Opened_b8);
    // The same report in full is accepted, which shows that the missing byte was the reason for
    // the refusal above.
    clock.UpdateInfo_ByMsg(h, statusMessage(320, true, 1, 1, 1));
    EXPECT_TRUE(h->ClockerInfo_r.Opened_b8);
}

// Host 0 is current, because the rig selects the first one. Each report goes into the record of
// the host it came from, and the getters read the record of whichever host is current when they
// are called.
TEST(ClockWeatherReports, AReportOfAnotherHostIsKeptForItAndShownOnceItIsCurrent) {
    ClockWeatherRig r(2);
    ASSERT_TRUE(r.loggedIn);
    Proxies p(r);
    p.clock.UpdateInfo_ByMsg(r.host(0), statusMessage(320, false, 10, 1, 1));
    p.clock.UpdateInfo_ByMsg(r.host(1), statusMessage(320, true, 20, 2, 2));
    EXPECT_FALSE(p.clock.Opened_b8p());
    EXPECT_EQ(p.clock.ClockerInfo_rp().AlphaBlend_u8, 10);
    // The current host's clock is closed, so it can be opened; the other's open one does not block it.
    EXPECT_TRUE(p.clock.OpenLEDClocker());
    ASSERT_EQ(r.drain(0).size(), 1u);
    EXPECT_TRUE(r.drain(1).empty());
    // No new report follows the switch: opacity 20 and position 2 were stored while host 0 was
    // still current.
    r.rig.manager->SetZRPWInfo_Current_prp(r.host(1));
    EXPECT_EQ(p.clock.ClockerInfo_rp().AlphaBlend_u8, 20);
    EXPECT_EQ(p.clock.Position_rp().X, 2);
}

TEST(ClockWeatherReports, ArriveFromTheLinkAndReachTheForm) {
    ClockWeatherRig r;
    ASSERT_TRUE(r.loggedIn);
    Proxies p(r);
    // Sorts the reports by subtype, 320 to the clock and 330 to the weather. A message too short
    // to hold a head gives no value from read and is dropped.
    r.rig.links->SetClockWeatherSink([&p](const console::PZRPWInfo& host, std::span<const uint8_t> m) {
        const auto h = RMessageHead_Head::read(m);
        if (h && h->SubType_e16 == 320) p.clock.UpdateInfo_ByMsg(host, m);
        if (h && h->SubType_e16 == 330) p.weather.UpdateInfo_ByMsg(host, m);
    });
    platform::MessageReceiver form("settings.test");
    std::vector<int64_t> posted;
    // lParam tells the form which of the two states changed, and wParam is always 0 here.
    form.table().route(console::kMsgClockWeatherState, [&](platform::MessageEvent& e) {
        EXPECT_EQ(e.wParam(), 0);
        posted.push_back(e.lParam());
    });
    p.clock.SetSettingsForm(&form);
    p.weather.SetSettingsForm(&form);
    ASSERT_TRUE(r.rig.links->LoginerReady_BXOG(r.host()));
    ASSERT_TRUE(r.fake().push(statusMessage(320, true, 33, 100, 200)));
    ASSERT_TRUE(r.fake().push(statusMessage(330, true, 44, 300, 400, u"广州")));
    ASSERT_TRUE(r.rig.until([&] { return posted.size() >= 2; }));
    // Also checks the order: the notifications arrive in the order the reports were pushed, one
    // for each.
    EXPECT_EQ(posted, (std::vector<int64_t>{console::kClockState, console::kWeatherState}));
    EXPECT_EQ(p.clock.Position_rp().Y, 200);
    EXPECT_EQ(p.weather.ShowerInfo_rp().City_ac16, u"广州");
    EXPECT_TRUE(r.rig.hostMessages.empty()) << "the reports are not host messages for the window";
    // The form and the proxies are destroyed before the rig, whose links would otherwise keep a
    // sink that refers to a proxy already gone.
    p.clock.SetSettingsForm(nullptr);
    p.weather.SetSettingsForm(nullptr);
    r.rig.links->SetClockWeatherSink({});
}

// The list needs neither a manager nor links. It has one entry fewer than the common table but
// must keep that table's order.
TEST(WeatherCities, AreThePanelsEachOnceInItsOrder) {
    TWeatherShower weather(nullptr, nullptr);
    const auto& list = weather.List_Citys_tp();
    ASSERT_EQ(list.size(), 346u);
    const auto& all = common::weatherCities();
    ASSERT_EQ(all.size(), 347u);
    EXPECT_EQ(list.front(), u"北京");
    EXPECT_EQ(list.back(), u"高雄");
    EXPECT_EQ(std::count(list.begin(), list.end(), u"锡林浩特"), 1);
    EXPECT_EQ(weather.IndexOfCity(u"深圳"), 267);
    // Only a whole name matches; the first character of 深圳 alone is not found.
    EXPECT_EQ(weather.IndexOfCity(u"深"), -1);
    size_t j = 0;
    // j only moves forward, so every city must stand at or after the place of the one before it. A
    // city that stands earlier in the table sends j to the end and fails the assertion.
    for (const auto& city : list) {
        while (j < all.size() && all[j] != city) ++j;
        ASSERT_LT(j, all.size()) << "out of the panel's order";
    }
}
