// The dispatcher of a ready link, fed by a fake host over a real TCP link:
// framing, resynchronisation, the buffer's limit and the dispatch table.
#include <gtest/gtest.h>

#include <thread>

#include "common/base/message.h"
#include "common/base/title_record.h"
#include "common/net/tcp_client.h"
#include "console/multi/host_wire.h"
#include "console/multi/tests/fake_control_server.h"
#include "console/multi/tests/link_rig.h"
#include "testsupport/row_name.h"

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
using console_test::FakeControlServer;
using console_test::LinkRig;

namespace {

// Hand-built messages are pushed over a real login link from the fake control server, and the
// outcome is read back from the posts the rig recorded and from the manager's cache. Each row of
// the table goes through one test: log in, push the chunks, then either see the link drop and log
// in again, or push a marker message and compare what was posted before it. A second test has one
// thread copy a cached message while the link keeps replacing it. Both wait until the console and
// the fake agree on the login, since the fake can push only from then on.
Bytes msg(uint8_t mainType, uint16_t subType, uint32_t size, uint8_t kind = 0, int16_t value16 = 0,
          int32_t value32 = 0) {
    auto head = makeHead(mainType, subType, kComponentControlServer, kComponentMultiConsole, size);
    head.Head_r.Kind_u8 = kind;
    head.Value_n16 = value16;
    head.Value_n32 = value32;
    Bytes m = head.bytes();
    // The filler depends on position and SubType, so shifted or mixed-up bodies compare unequal. A
    // size of 24 or less adds no body.
    for (size_t i = m.size(); i < size; ++i) m.push_back(static_cast<uint8_t>(i * 7 + subType));
    return m;
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// One stream and its expected outcome. Each chunk is pushed separately; current tells whether the
// host is made the current one before it logs in. When closes is set, the other expectations are
// not looked at.
struct StreamRow {
    const char* name;
    bool current;
    std::vector<Bytes> chunks;
    // Messages that are only cached or consumed must be missing here, as the whole list is
    // compared.
    std::vector<uint16_t> posted;  // SubTypes of the 2124 copies, in order
    size_t caseCycling = 0;        // 44051 posted
    bool closes = false;
    std::function<void(const console::RZRPWInfo&, const console::TZRPWManager&)> check = {};
};

// The first row cuts this at byte 50: its first chunk holds 40 + 30 + 50 = 120 bytes, so 250 can
// be posted only after the second chunk is joined to the kept half.
const Bytes kHalfMessage = msg(1, 250, 100);

std::vector<StreamRow> rows() {
    // Size sits in bytes 4 to 7, lowest byte first, giving 0x00400001 = 4194305. Only 24 bytes are
    // ever sent, so the link has to close on the declared size without waiting for a body.
    const Bytes bigSize = [] {
        auto m = msg(1, 214, 24);
        m[4] = 0x01, m[5] = 0x00, m[6] = 0x40, m[7] = 0x00;  // 4 MiB + 1
        return m;
    }();
    const Bytes hugeSize = [] {
        auto m = msg(1, 214, 24);
        m[4] = m[5] = m[6] = m[7] = 0xFF;
        return m;
    }();
    Bytes sizeZero = msg(1, 214, 24);
    // Size 24 occupies just the lowest byte, so clearing that one makes the whole field zero. The
    // link must step over this head and still find the 214 behind it.
    sizeZero[4] = 0;
    Bytes cycling = msg(1, 224, 26);
    // The two body bytes right after the 24-byte head are the cycling flag and the kind. A 224
    // therefore needs 26 bytes, and the row with 25 must be passed over.
    cycling[24] = 1;
    cycling[25] = 3;
    const Bytes viewers = msg(1, 212, 64, 0, 0, 2);
    common::RScrollTitle_Info title;
    title.Act_r.ID_u32 = 7;
    title.Act_r.Area_r = {0, 0, 800, 60};
    title.Name_pc16 = u"news";
    title.Title_pc16 = u"the wall is up";
    const std::vector<common::RScrollTitle_Info> titles = {title};
    const Bytes titleList = common::encodeTitleList(titles, true);
    return {
        {"TwoAndAHalfInOneRead", true,
         {join({msg(1, 214, 40), msg(1, 203, 30), Bytes(kHalfMessage.begin(), kHalfMessage.begin() + 50)}),
          Bytes(kHalfMessage.begin() + 50, kHalfMessage.end())},
         {214, 203, 250}},
        {"JunkBeforeTheSign", true, {join({{1, 2, 0x57, 3, 0x57, 0x4B, 0x20, 0, 10, 0, 0, 0, 9}, msg(1, 214, 30)})}, {214}},
        {"SizeZeroIsJunk", true, {join({sizeZero, msg(1, 214, 30)})}, {214}},
        {"ExactlyTheBuffer", true, {msg(1, 214, console::kHostBufferSize)}, {214}},
        {"OneByteMoreCloses", true, {bigSize}, {}, 0, true},
        {"SizeAllOnesCloses", true, {hugeSize}, {}, 0, true},
        {"SessionMessagesAreConsumed", true, {msg(0, 5, 24)}, {}},
        {"ViewerListOfAnotherHostIsCachedOnly", false, {viewers}, {}, 0, false,
         [viewers](const console::RZRPWInfo& r, const console::TZRPWManager& m) {
             // Nothing is posted for a host that is not current, yet the cache holds the complete
             // message, head included.
             EXPECT_EQ(m.Get_MsgData(212, r.Head_r.ID_u64), std::optional(viewers));
         }},
        {"CaseCyclingOfAnotherHostPosts44051", false, {cycling}, {}, 1, false,
         [](const console::RZRPWInfo& r, const console::TZRPWManager&) {
             EXPECT_TRUE(r.CaseCycling_b8);
             EXPECT_EQ(r.CaseCycleKind_u8.load(), 3);
         }},
        {"ViewerPlayOfTheCurrentHostIsPosted", true, {msg(1, 213, 47)}, {213}},
        {"ViewerPlayOfAnotherHostIsDropped", false, {msg(1, 213, 47)}, {}},
        {"RowsCutShortArePassedOver", true, {join({msg(1, 224, 25), msg(1, 213, 46)})}, {}, 0},
        {"CaseListSetsCycling", true, {msg(1, 202, 30, 0, -1)}, {202}, 0, false,
         [](const console::RZRPWInfo& r, const console::TZRPWManager&) { EXPECT_FALSE(r.CaseCycling_b8); }},
        {"ColoursThenPosted", true, {join({msg(2, 547, 24, 0, 0, 0x111111), msg(2, 547, 24, 1, 0, 0x222222)})},
         {547, 547}, 0, false,
         [](const console::RZRPWInfo& r, const console::TZRPWManager&) {
             // Kind in the head picks the colour: 0 sets the wall's, 1 the viewer's. Both messages
             // are posted as well.
             EXPECT_EQ(r.WallColor_n32.load(), 0x111111);
             EXPECT_EQ(r.ViewerColor_n32.load(), 0x222222);
         }},
        {"TitlesAreMergedNotPosted", true, {titleList}, {}, 0, false,
         [title](const console::RZRPWInfo& r, const console::TZRPWManager& m) {
             EXPECT_EQ(m.ScrollTitles(r), std::vector<common::RScrollTitle_Info>{title});
         }},
        {"ClockAndWeatherAreNotPosted", true, {join({msg(1, 320, 30), msg(1, 330, 30), msg(3, 2300, 28)})},
         {2300}},
    };
}

class HostStream : public ::testing::TestWithParam<StreamRow> {};

TEST_P(HostStream, IsCutAndDispatched) {
    const auto& row = GetParam();
    FakeControlServer fake;
    LinkRig rig(true);
    auto h = console_test::host(0, u"127.0.0.1");
    h->Head_r.Port_u16 = fake.port();
    ASSERT_TRUE(rig.manager->AddZRPW(h));
    if (row.current) rig.manager->SetZRPWInfo_Current_prp(h);
    // The console can be ready before the fake has noted the connection to push on, and a push in
    // that gap returns false, so both sides are awaited.
    ASSERT_TRUE(rig.until([&] { return h->LoginReady_b8.load() && fake.loggedIn(); }));
    for (const auto& chunk : row.chunks) {
        ASSERT_TRUE(fake.push(chunk));
        std::this_thread::sleep_for(50ms);  // lets each chunk be its own read
    }
    if (row.closes) {
        // The second kLoginOk is the login after the drop; the first came from the setup above.
        ASSERT_TRUE(rig.until([&] { return rig.count(console::kLoginOk) == 2; }, 30s));
        EXPECT_EQ(rig.count(console::kLoginDropped), 1u);
        EXPECT_TRUE(rig.hostMessages.empty());
        return;
    }
    // A cached list behind the row shows that the row was handled.
    const Bytes marker = msg(1, 218, 32, 0, 0, 4242);
    // Messages on one link arrive in order, so once the marker is cached everything pushed before
    // it has been handled. That makes it meaningful to check that something was not posted.
    ASSERT_TRUE(fake.push(marker));
    ASSERT_TRUE(rig.until([&] { return rig.manager->Get_MsgData(218, h->Head_r.ID_u64) == marker; }));
    rig.until([] { return true; }, 0ms);
    std::vector<uint16_t> posted;
    for (const auto& m : rig.hostMessages) {
        const auto head = RMessageHead_Head::read(m.Data);
        ASSERT_TRUE(head);
        // Every posted copy must be exactly one message, neither cut short nor running into the
        // next.
        EXPECT_EQ(m.Data.size(), head->Head_r.Size_u32);
        EXPECT_EQ(m.Host, h);
        // The marker may be posted too, so its SubType is kept out of the comparison.
        if (head->SubType_e16 != 218) posted.push_back(head->SubType_e16);
    }
    EXPECT_EQ(posted, row.posted);
    EXPECT_EQ(rig.caseCycling.size(), row.caseCycling);
    // Junk, a zero size and short messages must be survived on the same connection, not cured by a
    // new login.
    EXPECT_EQ(rig.count(console::kLoginDropped), 0u);
    if (row.check) row.check(*h, *rig.manager);
}

INSTANTIATE_TEST_SUITE_P(Streams, HostStream, ::testing::ValuesIn(rows()), testsupport::RowName{});

// The main thread copies a host's cache while the link replaces it.
TEST(HostCache, ReadWhileTheLinkReplacesIt) {
    FakeControlServer fake;
    LinkRig rig(true);
    auto h = console_test::host(0, u"127.0.0.1");
    h->Head_r.Port_u16 = fake.port();
    ASSERT_TRUE(rig.manager->AddZRPW(h));
    ASSERT_TRUE(rig.until([&] { return h->LoginReady_b8.load() && fake.loggedIn(); }));
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!done) {
            // Until the first 212 is cached there is no copy, and the loop just tries again.
            if (auto copy = rig.manager->Get_MsgData(212, h->Head_r.ID_u64)) {
                // Successive messages differ in size, so a copy mixing two of them would disagree
                // with its own head.
                EXPECT_EQ(copy->size(), RMessageHead_Head::read(*copy)->Head_r.Size_u32);
                ++reads;
            }
        }
    });
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(fake.push(msg(1, 212, 1000 + i, 0, 0, i)));
    // Equals the loop's final push, where i = 199 gives 1000 + 199 = 1199 bytes. Seeing it cached
    // means all 200 replacements are done.
    const auto last = msg(1, 212, 1199, 0, 0, 199);
    EXPECT_TRUE(rig.until([&] { return rig.manager->Get_MsgData(212, h->Head_r.ID_u64) == last; }));
    done = true;
    reader.join();
    // Without at least one successful copy the size check would never have run.
    EXPECT_GT(reads.load(), 0);
}

}  // namespace
