// The panel's camera and input lists as the control server receives them.
#include <gtest/gtest.h>

#include "host/core/tests/command_port_rig.h"
#include "host/panel/tiles/inputer_list_view.h"
#include "host/panel/tiles/video_device_list_view.h"
#include "testsupport/bytes_at.h"
#include "testsupport/qt_app.h"
#include "testsupport/widget_app.h"

using namespace cmdtest;

namespace {

// Counted string written out by hand: u16 byte length with the NUL, UTF-16LE, NUL.
void counted(Bytes& b, std::u16string_view s) {
    const uint16_t length = static_cast<uint16_t>(s.size() * 2 + 2);
    b.push_back(static_cast<uint8_t>(length));
    b.push_back(static_cast<uint8_t>(length >> 8));
    for (char16_t c : s) {
        b.push_back(static_cast<uint8_t>(c));
        b.push_back(static_cast<uint8_t>(c >> 8));
    }
    b.push_back(0);
    b.push_back(0);
}

void head(Bytes& b, uint16_t subType, uint32_t size, int16_t value16, int32_t count) {
    const uint8_t h[24] = {0x57, 0x4B, 32, 0,
                           static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8), 0, 0,
                           0, 1, static_cast<uint8_t>(subType), static_cast<uint8_t>(subType >> 8),
                           1, 0, 0x36, 0x75,  // session 1, sender 30006
                           0x3E, 0x75,        // receiver 30014
                           static_cast<uint8_t>(value16), static_cast<uint8_t>(value16 >> 8),
                           static_cast<uint8_t>(count), 0, 0, 0};
    b.insert(b.end(), h, h + 24);
}

std::optional<Bytes> nextOf(const RawUdp& peer, uint16_t subType) {
    for (int i = 0; i < 20; ++i) {
        auto m = peer.receive(2s);
        if (!m) return std::nullopt;
        if (m->size() >= 24 && testsupport::at<uint16_t>(*m, 10) == subType) return m;
    }
    return std::nullopt;
}

struct ListsToServer : ::testing::Test {
    Rig rig;
    bool loggedIn = true;
    void SetUp() override {
        testsupport::widgetApp();
        ASSERT_TRUE(rig.logIn(rig.server, kComponentControlServer));
    }
    template <class Links>
    Links links() {
        Links l;
        l.controlServerLoggedIn = [this] { return loggedIn && rig.manager->Logined_BXOG_b8p(); };
        l.sendToBXOG = [this](std::span<const uint8_t> m) {
            return rig.manager->SendDataToBXOG(m.data(), static_cast<uint32_t>(m.size()), true);
        };
        return l;
    }
};

TEST_F(ListsToServer, CameraListIsByteExact) {
    panel::TVideoDeviceListView view(nullptr, links<panel::TVideoDeviceListView::Links>());
    view.Do_ItemChange_ToBXOG();
    const auto empty = nextOf(rig.server, 252);
    ASSERT_TRUE(empty);
    Bytes expectedEmpty;
    head(expectedEmpty, 252, 24, 0, 0);
    EXPECT_EQ(*empty, expectedEmpty);

    view.resize(500, 400);
    auto* a = view.Add_ViewItem(200, 160);
    auto* b = view.Add_ViewItem(200, 160);
    a->Camera_r = panel::RCameraTile{0x1122334455667788ULL, 52, 1, 3, 2, u"东门通道", u"192.168.1.64"};
    b->Camera_r = panel::RCameraTile{9, 100, 0, 65535, 255, u"Überwachung", u""};
    view.Do_ItemChange_ToBXOG();
    const auto got = nextOf(rig.server, 252);
    ASSERT_TRUE(got);
    Bytes body;
    for (uint8_t x : {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11, 52, 0, 1, 3, 0, 2}) body.push_back(x);
    counted(body, u"东门通道");
    counted(body, u"192.168.1.64");
    for (uint8_t x : {9, 0, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0xFF, 0xFF, 0xFF}) body.push_back(x);
    counted(body, u"Überwachung");
    counted(body, u"");
    EXPECT_EQ(body.size(), 2 * 22 + 2 * (4 + 12 + 11 + 0));
    Bytes expected;
    head(expected, 252, static_cast<uint32_t>(24 + body.size()), 0, 2);
    expected.insert(expected.end(), body.begin(), body.end());
    EXPECT_EQ(*got, expected);

    loggedIn = false;
    view.Do_ItemChange_ToBXOG();
    EXPECT_FALSE(nextOf(rig.server, 252)) << "nothing while the control server is not logged in";
    for (const auto& t : view.Snapshot()) t->Unlock();
}

TEST_F(ListsToServer, InputListIsByteExactWithTheIdleTimeInItsHead) {
    panel::TInputerListView view(nullptr, links<panel::TInputerListView::Links>());
    view.Do_ItemChange_ToBXOG(0x12345);
    const auto empty = nextOf(rig.server, 204);
    ASSERT_TRUE(empty);
    Bytes expectedEmpty;
    head(expectedEmpty, 204, 24, 0x2345, 0);
    EXPECT_EQ(*empty, expectedEmpty);

    panel::RInputerTile one;
    for (size_t i = 0; i < 24; ++i) one.Head_au8[i] = static_cast<uint8_t>(0xA0 + i);
    one = {one.Head_au8, u"id-1", u"10.0.0.8", u"会议室", u"投影"};
    panel::RInputerTile two{{}, u"", u"alias", u"Café", u""};
    view.Add_ViewItem(730, 130)->Source_r = one;
    view.Add_ViewItem(730, 130)->Source_r = two;
    view.Do_ItemChange_ToBXOG(7);
    const auto got = nextOf(rig.server, 204);
    ASSERT_TRUE(got);
    Bytes body(one.Head_au8.begin(), one.Head_au8.end());
    for (auto s : {u"id-1", u"10.0.0.8", u"会议室", u"投影"}) counted(body, s);
    body.insert(body.end(), 24, 0);
    for (auto s : {u"", u"alias", u"Café", u""}) counted(body, s);
    Bytes expected;
    head(expected, 204, static_cast<uint32_t>(24 + body.size()), 7, 2);
    expected.insert(expected.end(), body.begin(), body.end());
    EXPECT_EQ(*got, expected);
    for (const auto& t : view.Snapshot()) t->Unlock();
}

}  // namespace
