// The replay of a host's cached lists: copies in the window's order, each
// post owning its own, the caches untouched and a cache replaced while the
// posts wait not reaching them.
#include "console/multi/sources/host_replay.h"

#include <gtest/gtest.h>

#include "common/base/message.h"
#include "common/base/window_messages.h"
#include "console/multi/qdmx_message_manager.h"
#include "console/multi/sources/host_message_dispatch.h"
#include "console/multi/tests/manager_rig.h"

namespace {

std::vector<uint8_t> listMessage(uint16_t subType, uint8_t fill) {
    RMessageHead_Head head = makeHead(kMainQuery, subType, kComponentHost, kComponentControlServer, kMessageHeadSize + 3);
    auto out = head.bytes();
    out.insert(out.end(), {fill, fill, fill});
    return out;
}

struct Replayed {
    uint16_t subType;
    int64_t lParam;
    std::vector<uint8_t> data;
    console::PZRPWInfo host;
};

struct ReplayRig {
    ReplayRig() : recorder("console.test") {
        hosts = &rig.make();
        host = console_test::host(7, u"127.0.0.1");
        hosts->AddZRPW(host);
        // A stand-in for the window: it records every host message it gets.
        recorder.table().route(kMsgConsoleHostMessage, [this](platform::MessageEvent& e) {
            auto* m = e.payloadAs<console::RHostMessage>();
            ASSERT_NE(m, nullptr);
            const auto head = RMessageHead_Head::read(m->Data);
            ASSERT_TRUE(head);
            got.push_back({head->SubType_e16, e.lParam(), m->Data, m->Host});
        });
    }
    console_test::ManagerRig rig;
    console::TZRPWManager* hosts = nullptr;
    console::PZRPWInfo host;
    platform::MessageReceiver recorder;
    std::vector<Replayed> got;
};

TEST(HostReplay, CachedListsArePostedInTheWindowsOrderAndOutliveTheReplay) {
    ReplayRig r;
    // Cached in another order than the replay's, with gaps (203, 252 and 253 absent).
    const std::vector<uint16_t> cached = {218, 212, 208, 207, 206, 204, 250, 202};
    for (uint16_t sub : cached) r.hosts->UpdateMsgData(*r.host, listMessage(sub, uint8_t(sub)));

    EXPECT_EQ(console::ReplayCaches(*r.hosts, r.host, &r.recorder), cached.size());
    // Replaced while the posts wait: the queued copies stay as they were.
    r.hosts->UpdateMsgData(*r.host, listMessage(206, 0xEE));
    QCoreApplication::sendPostedEvents();

    std::vector<uint16_t> order;
    for (const auto& g : r.got) {
        order.push_back(g.subType);
        EXPECT_EQ(g.lParam, console::kReplayLParam);
        EXPECT_EQ(g.host, r.host);
        EXPECT_EQ(g.data, listMessage(g.subType, uint8_t(g.subType))) << g.subType;
    }
    EXPECT_EQ(order, (std::vector<uint16_t>{202, 204, 206, 207, 208, 212, 250, 218}));
    for (uint16_t sub : cached) {
        const auto kept = r.hosts->Get_MsgData(sub, 7);
        ASSERT_TRUE(kept) << sub;
        EXPECT_EQ(*kept, listMessage(sub, sub == 206 ? 0xEE : uint8_t(sub))) << sub;
    }

    // A second replay finds the caches whole.
    r.got.clear();
    EXPECT_EQ(console::ReplayCaches(*r.hosts, r.host, &r.recorder), cached.size());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(r.got.size(), cached.size());
}

TEST(HostReplay, NothingCachedNoHostOrNoWindowPostsNothing) {
    ReplayRig r;
    EXPECT_EQ(console::ReplayCaches(*r.hosts, r.host, &r.recorder), 0u);
    r.hosts->UpdateMsgData(*r.host, listMessage(204, 1));
    EXPECT_EQ(console::ReplayCaches(*r.hosts, nullptr, &r.recorder), 0u);
    EXPECT_EQ(console::ReplayCaches(*r.hosts, r.host, nullptr), 0u);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(r.got.empty());
}

}  // namespace
