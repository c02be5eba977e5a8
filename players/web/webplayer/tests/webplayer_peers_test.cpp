// The real webplayer with the local sub-controller and the control server
// present (testsupport's fakes): its registrations, heartbeats and the URL
// answer; and the host watchdog, which ends it when the host's mutex goes.
#include <gtest/gtest.h>

#include "players/web/webplayer/tests/webplayer_rig.h"
#include "testsupport/fake_peers.h"

namespace webtest {
namespace {

using testsupport::FakePeer;

Bytes answer(const Bytes& request, uint16_t subType, size_t size, const Bytes& body, uint8_t mainType = kMainQuery) {
    auto h = *RMessageHead_Head::read(request);
    h.MainType_e8 = mainType;
    h.Recevier_e16 = h.Sender_e16;
    h.Sender_e16 = kComponentSubController;
    h.SubType_e16 = subType;
    h.Head_r.Size_u32 = static_cast<uint32_t>(size);
    Bytes m = h.bytes();
    m.insert(m.end(), body.begin(), body.end());
    m.resize(size);
    return m;
}
std::optional<RMessageHead_Head> headOf(const Bytes& d) { return RMessageHead_Head::read(d); }
std::vector<Bytes> ofType(const FakePeer& p, uint8_t mainType, uint16_t subType) {
    std::vector<Bytes> out;
    for (const auto& d : p.received())
        if (auto h = headOf(d); h && h->MainType_e8 == mainType && h->SubType_e16 == subType) out.push_back(d);
    return out;
}
std::u16string stringAt(const Bytes& d, size_t offset) {
    common::ByteReader r(std::span<const uint8_t>(d).subspan(offset));
    return readCountedString(r).value_or(u"?");
}

struct WebPlayerPeers : ::testing::Test {
    void SetUp() override {
        if (!rig.skip.empty()) GTEST_SKIP() << rig.skip;
        host = std::make_unique<FakeHost>();
        ASSERT_TRUE(host->ok());
    }
    // Keeps the host's side moving (heartbeat answers) while waiting.
    bool waitFor(const std::function<bool()>& c, std::chrono::milliseconds t) {
        return testsupport::waitFor([&] {
            host->next(5ms);
            return c();
        }, t);
    }
    PlayerRig rig;
    std::unique_ptr<FakeHost> host;
    LocalSite site;
};

TEST_F(WebPlayerPeers, RegistersAtBothControllersAndAnswersTheUrlQuery) {
    const uint64_t controlerWindow = rig.canvas->showWindow({700, 400, 400, 260}, 0x202020);
    FakePeer sub(testsupport::fakeSubControllerRole());
    FakePeer server(testsupport::fakeControlServerRole());
    ASSERT_TRUE(sub.ok() && server.ok());
    std::atomic<int> queries{0};
    sub.answerWith([&](const Bytes& d) -> std::vector<Bytes> {
        const auto h = headOf(d);
        if (!h) return {};
        if (h->SubType_e16 == 479) {
            common::ByteWriter w;
            w.u32(static_cast<uint32_t>(controlerWindow));
            w.u32(0);
            w.u64(0x5151);
            return {answer(d, 479, 56, w.take())};
        }
        // Each heartbeat is followed by a URL query, as the sub-controller's console asks.
        if (h->MainType_e8 == kMainForward && queries.fetch_add(1) == 0) return {answer(d, 488, 24, {})};
        return {};
    });
    server.answerWith([](const Bytes& d) -> std::vector<Bytes> {
        const auto h = headOf(d);
        if (!h || h->SubType_e16 != 479 || h->ACK_b8 != 1) return {};
        common::ByteWriter w;
        w.u64(0x6262);
        return {answer(d, 479, 32, w.take())};
    });
    ASSERT_TRUE(rig.start(rig.line(site.url("/red"))));
    ASSERT_TRUE(waitFor([&] { return !ofType(sub, kMainQuery, 479).empty(); }, 20s));
    EXPECT_EQ(stringAt(ofType(sub, kMainQuery, 479)[0], 40), u"qvrBrowser_9");
    ASSERT_TRUE(waitFor([&] { return !ofType(sub, kMainQuery, 488).empty(); }, 20s));
    const Bytes url = ofType(sub, kMainQuery, 488)[0];
    EXPECT_EQ(headOf(url)->Sender_e16, kComponentWebPlayer);
    EXPECT_EQ(stringAt(url, 24), site.url("/red"));
    EXPECT_EQ(url.size(), 26 + 2 * (site.url("/red").size() + 1));
    // The control server heard of the page and gets heartbeats once it gave its id.
    ASSERT_TRUE(waitFor([&] { return !ofType(server, kMainForward, 6004).empty(); }, 20s));
    const auto beat = ofType(server, kMainForward, 6004)[0];
    EXPECT_EQ(beat.size(), 40u);
    EXPECT_EQ(headOf(beat)->Recevier_e16, kComponentControlServer);
    EXPECT_EQ(common::ByteReader(std::span<const uint8_t>(beat).subspan(32)).u64(), kViewer);
    ASSERT_TRUE(waitFor([&] {
        for (const auto& d : ofType(server, kMainQuery, 479))
            if (stringAt(d, 40) == site.url("/red")) return true;
        return false;
    }, 20s));
}

TEST_F(WebPlayerPeers, TheHostsWindowAloneGoingKeepsItTheMutexGoingEndsIt) {
    ASSERT_TRUE(rig.start(rig.line(site.url("/red"))));
    ASSERT_TRUE(host->waitFor(kMainQuery, 290, 20s));
    host->dropWindow();
    EXPECT_FALSE(rig.ended(4500ms));
    host->dropMutex();
    EXPECT_TRUE(rig.ended(5s));
}

}  // namespace
}  // namespace webtest
