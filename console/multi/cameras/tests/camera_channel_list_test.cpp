// The main window's camera channels filled from the channel list the host's
// panel writes: names, infos, tiles reused, a lying count or a cut string.
#include <gtest/gtest.h>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "console/multi/cameras/camera_channel_list.h"
#include "testsupport/qt_app.h"

namespace {

panel::RCameraTile channel(uint64_t device, uint16_t kind, uint16_t number, std::u16string name, uint8_t online = 0) {
    return panel::RCameraTile{device, kind, online, number, 1, std::move(name), u"192.168.3.9"};
}

// The bytes the host's own camera grid sends for these channels.
std::vector<uint8_t> landedBody(const std::vector<panel::RCameraTile>& channels) {
    panel::TVideoDeviceListView hostGrid;
    for (const auto& c : channels) hostGrid.Add_ViewItem(100, 80)->Camera_r = c;
    return hostGrid.EncodeVideoDeviceList();
}

struct ListRig {
    QApplication& app = testsupport::guiApp();
    console::TVideoDeviceListView list;
    QString name(int i) const { return list.Get_ViewItem(i)->Name_s16p(); }
    QString info(int i) const { return list.Get_ViewItem(i)->Info_s16p(); }
};

TEST(CameraChannelList, LandedEncodingDecodesToTilesWithNamesAndProtocolInfos) {
    ListRig rig;
    const std::vector<panel::RCameraTile> sent{channel(0x1122334455667788ull, 51, 1, u"大门一号", 1),
                                               channel(42, 3, 7, u"Hof Süd")};
    const auto body = landedBody(sent);
    EXPECT_EQ(rig.list.DecodeItemListData(2, body), 2);
    EXPECT_EQ(rig.name(0), QStringLiteral("大门一号"));
    EXPECT_EQ(rig.info(0), QStringLiteral("1 [HIK_H264]"));
    EXPECT_EQ(rig.name(1), QStringLiteral("Hof Süd"));
    EXPECT_EQ(rig.info(1), QStringLiteral("7 [RTSP]"));
    const auto shown = rig.list.Channels();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].DeviceID_u64, 0x1122334455667788ull);
    EXPECT_EQ(shown[0].Online_b8, 1);
    EXPECT_EQ(shown[0].Host_s16, u"192.168.3.9");
    EXPECT_EQ(shown[1].Channel_u16, 7);
    EXPECT_EQ(rig.list.FindItem(42, 7), rig.list.Get_ViewItem(1));
    EXPECT_EQ(rig.list.FindItem(42, 1), nullptr);
}

TEST(CameraChannelList, UnknownKindShowsAnEmptyProtocol) {
    ListRig rig;
    rig.list.DecodeItemListData(1, landedBody({channel(1, 999, 2, u"x")}));
    EXPECT_EQ(rig.info(0), QStringLiteral("2 []"));
}

TEST(CameraChannelList, TilesAreReusedAndTheExtraOnesRemoved) {
    ListRig rig;
    rig.list.DecodeItemListData(3, landedBody({channel(1, 0, 1, u"a"), channel(1, 0, 2, u"b"), channel(2, 0, 1, u"c")}));
    auto* first = rig.list.Get_ViewItem(0);
    EXPECT_EQ(rig.list.DecodeItemListData(1, landedBody({channel(9, 100, 4, u"d")})), 1);
    EXPECT_EQ(rig.list.Get_ViewItem(0), first);
    EXPECT_EQ(rig.name(0), QStringLiteral("d"));
    EXPECT_EQ(rig.info(0), QStringLiteral("4 [DH_DEV]"));
    EXPECT_EQ(rig.list.Get_ViewItem(1), nullptr);
}

struct BadBody {
    const char* name;
    int32_t count;
    std::function<std::vector<uint8_t>(std::vector<uint8_t>)> cut;  // from the body of three channels
    int32_t tiles;
};

class CameraChannelBadBodies : public ::testing::TestWithParam<BadBody> {};

TEST_P(CameraChannelBadBodies, KeepTheWholeChannelsBeforeTheFault) {
    ListRig rig;
    rig.list.DecodeItemListData(1, landedBody({channel(5, 0, 1, u"old")}));
    const auto body = landedBody({channel(1, 0, 1, u"eins"), channel(1, 0, 2, u"zwei"), channel(1, 0, 3, u"drei")});
    EXPECT_EQ(rig.list.DecodeItemListData(GetParam().count, GetParam().cut(body)), GetParam().tiles);
    if (GetParam().tiles > 0) EXPECT_EQ(rig.name(0), QStringLiteral("eins"));
}

// Each channel here: 14 fixed bytes, the name (2 + 10) and the host (2 + 24).
constexpr size_t kChannelBytes = 14 + 12 + 26;

INSTANTIATE_TEST_SUITE_P(
    Rows, CameraChannelBadBodies,
    ::testing::Values(
        BadBody{"whole", 3, [](auto b) { return b; }, 3},
        BadBody{"count_zero_empties", 0, [](auto b) { return b; }, 0},
        BadBody{"count_negative_empties", -1, [](auto b) { return b; }, 0},
        BadBody{"count_above_records", 1000000, [](auto b) { return b; }, 3},
        BadBody{"count_int_max", INT32_MAX, [](auto b) { return b; }, 3},
        BadBody{"count_below_records", 2, [](auto b) { return b; }, 2},
        BadBody{"third_host_cut_by_one_byte", 3, [](auto b) { b.pop_back(); return b; }, 2},
        BadBody{"second_name_past_the_body", 3,
                [](auto b) {
                    // The second name claims more bytes than the whole body.
                    b[kChannelBytes + 14] = 0xFE, b[kChannelBytes + 15] = 0x7F;
                    return b;
                },
                1},
        BadBody{"first_name_odd_length", 3,
                [](auto b) {
                    b[14] = 11;
                    return b;
                },
                0},
        BadBody{"empty_body", 3, [](auto) { return std::vector<uint8_t>{}; }, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CameraChannelList, OnlineMarksFollowTheDevicesOnlyWhereKnown) {
    ListRig rig;
    rig.list.DecodeItemListData(3, landedBody({channel(1, 0, 1, u"a", 0), channel(1, 0, 2, u"b", 1),
                                               channel(2, 0, 1, u"c", 1)}));
    rig.list.RefreshOnline([](uint64_t device, uint16_t) -> std::optional<bool> {
        if (device == 1) return true;
        return std::nullopt;  // device 2 is not in the host's list
    });
    const auto shown = rig.list.Channels();
    EXPECT_EQ(shown[0].Online_b8, 1);
    EXPECT_EQ(shown[1].Online_b8, 1);
    EXPECT_EQ(shown[2].Online_b8, 1);
    rig.list.RefreshOnline([](uint64_t, uint16_t) -> std::optional<bool> { return false; });
    for (const auto& c : rig.list.Channels()) EXPECT_EQ(c.Online_b8, 0);
}

TEST(CameraChannelList, ClearEmptiesAndKeepsTheHostId) {
    ListRig rig;
    rig.list.SetID_ZRPW_u64p(77);
    rig.list.DecodeItemListData(1, landedBody({channel(1, 0, 1, u"a")}));
    rig.list.Clear();
    EXPECT_EQ(rig.list.ItemCount_n32p(), 0);
    EXPECT_EQ(rig.list.ID_ZRPW_u64p(), 77u);
}

}  // namespace
