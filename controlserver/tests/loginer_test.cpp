// Logged-in consoles over real TCP: kept lists pushed by their update time to
// ready consoles, heartbeats, relays and the end of a login.
#include <gtest/gtest.h>

#include <set>

#include "controlserver/consoles/loginer_manager.h"
#include "controlserver/tests/console_rig.h"
#include "testsupport/row_name.h"

using namespace csrv;
using namespace csrvtest;

namespace {

constexpr auto kQuiet = 300ms;

// The loop driven by the case, one pass at a time.
LoginerSettings drivenByTheCase() {
    LoginerSettings s;
    s.runThreads = false;
    return s;
}

class Loginers : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(rig_.opened()); }
    // A console with an accepted login.
    std::pair<Console, uint64_t> login(TThread_LoginerManager& m, uint16_t kind = kComponentMultiConsole) {
        Console c = rig_.connect();
        EXPECT_TRUE(c.connector);
        const auto id = c.connector ? m.Add_Loginer(*c.connector, kind, u"admin") : std::nullopt;
        EXPECT_TRUE(id);
        return {std::move(c), id.value_or(0)};
    }
    ConsoleRig rig_;
};

TEST_F(Loginers, ReadyConsoleGetsEachChangedListOnceInItsLatestForm) {
    TThread_LoginerManager m({}, drivenByTheCase());
    auto [console, id] = login(m);
    ASSERT_TRUE(m.KeepHostPush(212, hostList(212, 1)));
    m.LoopPass();
    EXPECT_FALSE(console.stream.readExactly(1, kQuiet)) << "not ready: no pushes";

    ASSERT_TRUE(m.SetReady(id));
    m.LoopPass();
    const auto first = readMessage(console.stream, 2s);
    ASSERT_TRUE(first);
    auto expected = hostList(212, 1);
    const auto head = RMessageHead_Head::read(*first);
    EXPECT_EQ(head->Sender_e16, kComponentControlServer);
    EXPECT_EQ(head->Recevier_e16, kComponentTouchConsole);
    EXPECT_TRUE(std::equal(expected.begin() + 24, expected.end(), first->begin() + 24));

    m.KeepHostPush(212, hostList(212, 2));
    m.KeepHostPush(212, hostList(212, 3));
    m.LoopPass();
    const auto latest = readMessage(console.stream, 2s);
    ASSERT_TRUE(latest);
    EXPECT_EQ(RMessageHead_Head::read(*latest)->Value_n32, 3);
    m.LoopPass();
    EXPECT_FALSE(console.stream.readExactly(1, kQuiet)) << "nothing changed: nothing sent";
}

TEST_F(Loginers, EveryKeptHostListReachesAReadyConsole) {
    TThread_LoginerManager m({}, drivenByTheCase());
    auto [console, id] = login(m);
    m.SetReady(id);
    std::set<uint16_t> pushed;
    for (const auto& row : kKeptLists)
        if (row.hostSubType != 0) {
            ASSERT_TRUE(m.KeepHostPush(row.hostSubType, hostList(row.hostSubType, 7))) << row.name;
            pushed.insert(row.hostSubType);
        }
    EXPECT_FALSE(m.KeepHostPush(213, hostList(213, 7))) << "213 is relayed, not kept";
    m.LoopPass();
    std::set<uint16_t> got;
    while (auto message = readMessage(console.stream, kQuiet)) got.insert(RMessageHead_Head::read(*message)->SubType_e16);
    EXPECT_EQ(got, pushed);
}

TEST_F(Loginers, DepotListsAreEncodedWhenTheirTimeChanges) {
    std::array<double, 5> times{1, 1, 1, 1, 1};
    int encoded = 0;
    TThread_LoginerManager::Links links;
    links.depotUpdateTime = [&](uint8_t type) { return times[type]; };
    links.encodeDepotList = [&](uint8_t type) -> std::optional<DepotList> {
        ++encoded;
        return DepotList{times[type], hostList(210, type)};
    };
    TThread_LoginerManager m(links, drivenByTheCase());
    auto [console, id] = login(m);
    m.SetReady(id);
    m.LoopPass();
    m.LoopPass();
    EXPECT_EQ(encoded, 5);
    times[3] = 2;
    m.LoopPass();
    EXPECT_EQ(encoded, 6);
    int messages = 0;
    while (readMessage(console.stream, kQuiet)) ++messages;
    EXPECT_EQ(messages, 6);
}

struct CycleRow {
    std::string name;
    std::optional<uint8_t> cycleKind;
    int16_t value;
};
class PreviewCasesValue : public ::testing::TestWithParam<CycleRow> {};

TEST_P(PreviewCasesValue, CarriesTheCycleKindOrMinusOne) {
    TThread_LoginerManager::Links links;
    links.caseCycleKind = [kind = GetParam().cycleKind] { return kind; };
    TThread_LoginerManager m(links, drivenByTheCase());
    EXPECT_FALSE(m.PreviewCasesMessage());
    m.KeepHostPush(202, hostList(202, 4));
    const auto cases = m.PreviewCasesMessage();
    ASSERT_TRUE(cases);
    EXPECT_EQ(RMessageHead_Head::read(*cases)->Value_n16, GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Rows, PreviewCasesValue,
                         ::testing::Values(CycleRow{"Cycling", uint8_t{2}, 2}, CycleRow{"NotCycling", std::nullopt, -1}),
                         testsupport::RowName{});

TEST_F(Loginers, HeartbeatGoesToReadyConsolesEveryEleventhPass) {
    TThread_LoginerManager m({}, drivenByTheCase());
    auto [console, id] = login(m);
    m.SetReady(id);
    for (int i = 0; i < 10; ++i) m.LoopPass();
    EXPECT_FALSE(console.stream.readExactly(1, kQuiet));
    m.LoopPass();
    const auto beat = console.stream.readExactly(24, 2s);
    ASSERT_TRUE(beat);
    const auto head = RMessageHead_Head::read(*beat);
    EXPECT_EQ(head->Head_r.Version_u8, 18);
    EXPECT_EQ(head->Head_r.Size_u32, 24u);
    EXPECT_EQ(head->ACK_b8, 1);
    EXPECT_EQ(head->MainType_e8, kMainSession);
    EXPECT_EQ(head->SubType_e16, 5);
    EXPECT_EQ(head->Sender_e16, kComponentControlServer);
    EXPECT_EQ(head->Recevier_e16, kComponentTouchConsole);
}

TEST_F(Loginers, RelayReachesReadyConsolesOnlyAndNeedsTheSign) {
    TThread_LoginerManager m({}, drivenByTheCase());
    auto [ready, readyId] = login(m);
    auto [waiting, waitingId] = login(m, kComponentTouchConsole);
    m.SetReady(readyId);
    const auto message = hostList(213, 9);
    EXPECT_EQ(m.SendDataToTouchconsole(message), 1);
    EXPECT_EQ(readMessage(ready.stream, 2s), message);
    EXPECT_FALSE(waiting.stream.readExactly(1, kQuiet));
    std::vector<uint8_t> unsigned_(message);
    unsigned_[0] = 0;
    EXPECT_EQ(m.SendDataToTouchconsole(unsigned_), 0);
    EXPECT_EQ(m.SendDataToTouchconsole(unsigned_, false), 1);
}

TEST_F(Loginers, IdsAreRandomUniqueAndFitIn32Bits) {
    TThread_LoginerManager m({}, drivenByTheCase());
    std::set<uint64_t> ids;
    std::vector<Console> consoles;
    for (int i = 0; i < 6; ++i) {
        auto [c, id] = login(m);
        EXPECT_NE(id, 0u);
        EXPECT_EQ(id >> 32, 0u);
        ids.insert(id);
        EXPECT_EQ(m.Find_Loginer(id)->LoginID_u64, id);
        EXPECT_EQ(m.Find_LoginerByConnection(*c.connector), m.Find_Loginer(id));
        consoles.push_back(std::move(c));
    }
    EXPECT_EQ(ids.size(), 6u);
    const uint64_t sorted = *ids.begin();
    EXPECT_FALSE(ids.count(sorted + 1) && ids.count(sorted + 2)) << "ids are not handed out in sequence";
    EXPECT_FALSE(m.Find_Loginer(0));
    EXPECT_TRUE(m.Remove_Loginer(*ids.begin()));
    EXPECT_FALSE(m.Find_Loginer(*ids.begin()));
    EXPECT_EQ(m.LoginerCount_n32p(), 5);
}

TEST_F(Loginers, ClosedConsoleEndsItsLogin) {
    TThread_LoginerManager m({}, drivenByTheCase());
    auto [console, id] = login(m);
    m.SetReady(id);
    console.stream.close();
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            m.LoopPass();
            return m.LoginerCount_n32p() == 0;
        },
        5s));
    EXPECT_FALSE(m.Find_Loginer(id));
}

TEST_F(Loginers, CloseAllLoginerClosesEveryConsole) {
    TThread_LoginerManager m({}, drivenByTheCase());
    auto [a, idA] = login(m);
    auto [b, idB] = login(m);
    m.CloseAllLoginer();
    EXPECT_TRUE(a.stream.seesClose(2s));
    EXPECT_TRUE(b.stream.seesClose(2s));
}

}  // namespace
