/*
 * Checks the host list through a ManagerRig: adding, deleting and looking up records, the messages
 * posted when the current host changes, how long a record lives, and which pushed messages are
 * kept for it. Records are shared pointers, so the list, the current-host slot and a test can hold
 * the same one. Posted messages are queued and get counted only after delivery. Each test makes
 * its own manager, so ids can repeat from test to test.
 */
#include "console/multi/zrpw_manager.h"

#include <gtest/gtest.h>

#include "common/base/message.h"
#include "common/net/tcp_client.h"
#include "console/multi/tests/manager_rig.h"
#include "testsupport/wait.h"

namespace {

using console_test::host;
using console_test::ManagerRig;

// The id alone decides: 7 is refused a second time although the address differs, and the first
// record stays as it was.
TEST(HostList, AKnownIdIsRefusedAndIdZeroAlwaysJoins) {
    ManagerRig rig;
    auto& m = rig.make();
    EXPECT_TRUE(m.AddZRPW(host(7, u"10.0.0.7")));
    EXPECT_FALSE(m.AddZRPW(host(7, u"10.0.0.8")));
    EXPECT_TRUE(m.AddZRPW(host(0, u"10.0.0.9")));
    EXPECT_TRUE(m.AddZRPW(host(0, u"10.0.0.10")));
    const auto list = m.List_ZRPWInfo_tp();
    ASSERT_EQ(list.size(), 3u);
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i]->Index_n32, static_cast<int32_t>(i));
    EXPECT_EQ(m.GetZRPW(7)->Addr_pc16, u"10.0.0.7");
}

TEST(HostList, BothDeletesRenumberAndIgnoreWhatIsNotThere) {
    ManagerRig rig;
    auto& m = rig.make();
    // The id becomes the last digit of the address, so 3 gives 10.0.0.3.
    for (uint64_t id : {1, 2, 3, 4}) m.AddZRPW(host(id, u"10.0.0." + std::u16string(1, u'0' + id)));
    m.DelZRPW_ByID(0);
    m.DelZRPW_ByID(99);
    // Four hosts have the indexes 0 to 3, so -1 and 4 lie just outside at either end.
    m.DelZRPW_ByIndex(-1);
    m.DelZRPW_ByIndex(4);
    EXPECT_EQ(m.List_ZRPWInfo_tp().size(), 4u);
    // Deleting id 2 leaves 1, 3 and 4, and deleting index 0 then takes id 1. Hosts 3 and 4 must
    // move up to indexes 0 and 1.
    m.DelZRPW_ByID(2);
    m.DelZRPW_ByIndex(0);
    const auto list = m.List_ZRPWInfo_tp();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->Head_r.ID_u64, 3u);
    EXPECT_EQ(list[0]->Index_n32, 0);
    EXPECT_EQ(list[1]->Head_r.ID_u64, 4u);
    EXPECT_EQ(list[1]->Index_n32, 1);
}

TEST(HostList, LookupsFindTheFirstMatchOrNone) {
    ManagerRig rig;
    auto& m = rig.make();
    m.AddZRPW(host(5, u"10.0.0.5"));
    m.AddZRPW(host(6, u"10.0.0.6"));
    // The lookup gives the listed record itself and no copy, so GetLoginedZRPW below sees the
    // change.
    m.GetZRPW(6)->LoginID_u64 = 0xABCDEF;
    EXPECT_EQ(m.GetZRPWInfo(1)->Head_r.ID_u64, 6u);
    EXPECT_EQ(m.GetZRPWInfo(2), nullptr);
    EXPECT_EQ(m.GetZRPWInfo(-1), nullptr);
    EXPECT_EQ(m.GetZRPWInfo(std::u16string_view(u"10.0.0.5"))->Head_r.ID_u64, 5u);
    EXPECT_EQ(m.GetZRPWInfo(std::u16string_view(u"10.0.0.")), nullptr) << "the address compares whole";
    EXPECT_EQ(m.GetZRPW(8), nullptr);
    EXPECT_EQ(m.GetLoginedZRPW(0xABCDEF)->Head_r.ID_u64, 6u);
    EXPECT_EQ(m.GetLoginedZRPW(0), nullptr) << "logged-out hosts carry 0";
    // The largest 64-bit id shows that the folder name is written unsigned; as a signed number it
    // would read -1. The empty last part gives the path a trailing separator.
    EXPECT_EQ(m.GetSystemPath(18446744073709551615ull), rig.dir.path() / "System" / "18446744073709551615" / "");
}

TEST(HostList, TheCurrentHostPostsBothMessages) {
    ManagerRig rig;
    auto& m = rig.make();
    auto h = host(5, u"10.0.0.5");
    m.AddZRPW(h);
    m.SetZRPWInfo_Current_prp(h);
    EXPECT_EQ(m.ZRPWInfo_Current_prp(), h);
    // Clearing the slot posts the pair as well, which makes the four messages expected below.
    m.SetZRPWInfo_Current_prp(nullptr);
    const auto& posted = rig.deliver();
    ASSERT_EQ(posted.size(), 4u);
    for (size_t i = 0; i < posted.size(); ++i) {
        EXPECT_EQ(posted[i].message, i % 2 ? 2127 : 2126);
        EXPECT_EQ(posted[i].wParam, 0);
        EXPECT_EQ(posted[i].lParam, 0);
    }
    EXPECT_EQ(m.ZRPWInfo_Current_prp(), nullptr);
    platform::MessageReceiver later("console.test");
    int seen = 0;
    later.table().route(2126, [&](platform::MessageEvent&) { ++seen; });
    later.table().route(2127, [&](platform::MessageEvent&) { ++seen; });
    m.SetMainForm(&later);
    m.SetZRPWInfo_Current_prp(h);
    // Posted events wait in the queue until they are sent; without this call the counter would
    // still be 0.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(seen, 2) << "the form given later takes them";
    // The first form's count stays at 4, so the new pair went to the later form alone.
    EXPECT_EQ(rig.deliver().size(), 4u);
}

TEST(HostRecord, LivesWhileHeldAndFreesItsLinksWithTheLastHolder) {
    ManagerRig rig;
    auto& m = rig.make();
    // Other connections may be alive already, so the test compares with this count and not with
    // zero.
    const int before = TClientSocket_TCP::LiveCount();
    std::weak_ptr<console::RZRPWInfo> watch;
    {
        // The test's own pointer ends with this block. After it the list and the current-host slot
        // are the two holders left.
        auto h = host(5, u"10.0.0.5");
        h->ClientSocket_t = new TClientSocket_TCP(0);
        h->SubStream_r.ClientSocket_t = new TClientSocket_TCP(0);
        watch = h;
        m.AddZRPW(h);
        m.SetZRPWInfo_Current_prp(h);
    }
    m.DelZRPW_ByID(5);
    EXPECT_FALSE(watch.expired()) << "the current-host slot still holds it";
    EXPECT_EQ(TClientSocket_TCP::LiveCount(), before + 2);
    m.SetZRPWInfo_Current_prp(nullptr);
    EXPECT_TRUE(watch.expired());
    // The count may fall some time after the record has gone, so it is waited for.
    EXPECT_TRUE(testsupport::waitFor([&] { return TClientSocket_TCP::LiveCount() == before; }, std::chrono::seconds(20)))
        << "the record's connections outlived it";
}

// The head claims size, while bytes is how long the message really is. Setting them apart makes
// messages with trailing data (30 and 50) or with too little (31 and 30).
std::vector<uint8_t> pushed(uint8_t mainType, uint16_t subType, uint32_t size, size_t bytes, uint8_t fill) {
    auto head = makeHead(mainType, subType, kComponentControlServer, kComponentMultiConsole, size);
    auto out = head.bytes();
    out.resize(bytes, fill);
    return out;
}

TEST(HostCaches, EveryKeptKindHoldsExactlyItsLastMessage) {
    ManagerRig rig;
    auto& m = rig.make();
    auto h = host(5, u"10.0.0.5");
    m.AddZRPW(h);
    for (uint16_t sub : console::kMsgDataSubTypes) {
        const auto first = pushed(kMainQuery, sub, 40, 40, 1);
        m.UpdateMsgData(*h, first);
        // Trailing bytes beyond Size belong to the next message, not this one.
        const auto second = pushed(kMainQuery, sub, 30, 50, static_cast<uint8_t>(sub));
        m.UpdateMsgData(*h, second);
        const auto got = m.Get_MsgData(sub, 5);
        ASSERT_TRUE(got) << sub;
        // First 40 bytes were kept, then 30 of the 50 given: neither the older message's tail nor
        // the 20 trailing bytes may remain.
        EXPECT_EQ(*got, std::vector<uint8_t>(second.begin(), second.begin() + 30)) << sub;
    }
    EXPECT_FALSE(m.Get_MsgData(202, 6)) << "no such host";
}

struct Refused {
    const char* name;
    std::vector<uint8_t> message;
};

TEST(HostCaches, OtherKindsAndBrokenMessagesChangeNothing) {
    ManagerRig rig;
    auto& m = rig.make();
    auto h = host(5, u"10.0.0.5");
    m.AddZRPW(h);
    auto wrongSign = pushed(kMainQuery, 202, 30, 30, 0);
    // One flipped bit in the first byte spoils an otherwise good message.
    wrongSign[0] ^= 1;
    const Refused rows[] = {
        {"a kind not kept", pushed(kMainQuery, 205, 30, 30, 0)},
        {"a command of a kept number", pushed(kMainCommand, 202, 30, 30, 0)},
        {"a size past the data", pushed(kMainQuery, 202, 31, 30, 0)},
        {"a size below the head", pushed(kMainQuery, 202, 23, 30, 0)},
        {"a wrong sign", wrongSign},
        {"a cut head", std::vector<uint8_t>(10, 0)},
    };
    // The rows share one host, so a message kept by mistake would show in the rows after it as
    // well.
    for (const auto& row : rows) {
        m.UpdateMsgData(*h, row.message);
        EXPECT_FALSE(m.Get_MsgData(202, 5)) << row.name;
        EXPECT_FALSE(m.Get_MsgData(205, 5)) << row.name;
    }
}

}  // namespace
