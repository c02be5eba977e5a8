#include "host/contents/video_device_records.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "testsupport/row_name.h"

namespace {
using namespace contents;

void deviceHead(common::ByteWriter& w, uint64_t id, uint16_t channels, int32_t sign = kVideoDeviceSign) {
    w.i32(sign);
    w.u32(0x0A00A8C0);
    w.u16(554);
    w.u16(52);
    w.u16(channels);
    w.u8(1);  // online in the body: never taken
    w.u8(0);
    w.u64(id);
}

void device(common::ByteWriter& w, uint64_t id, uint16_t channels) {
    deviceHead(w, id, channels);
    for (auto s : {u"门口", u"192.168.0.10", u"255.255.255.0", u"192.168.0.1", u"rtsp://x", u"admin", u"pw"})
        writeCountedString(w, s);
    for (uint16_t c = 0; c < channels; ++c) {
        w.u64(id);
        w.u16(c);
        w.u8(3);
        w.u8(0);
        w.u32(0);
        for (auto s : {u"ch", u"main", u"sub"}) writeCountedString(w, s);
    }
}

std::vector<uint8_t> devices(uint32_t n, uint16_t channels = 1) {
    common::ByteWriter w;
    for (uint32_t i = 0; i < n; ++i) device(w, 100 + i, channels);
    return w.take();
}

void online(common::ByteWriter& w, uint32_t ip, uint16_t urls) {
    w.u32(kVideoDeviceSign);
    w.u16(3);
    w.u16(0);
    w.u32(0);
    w.u16(urls);
    w.u16(80);
    w.u32(ip);
    for (auto s : {u"cam", u"url", u"mask", u"gw", u"00:11"}) writeCountedString(w, s);
    w.u16(urls);
    for (uint16_t u = 0; u < urls; ++u) {
        w.u16(static_cast<uint16_t>(10 + u));
        w.u16(0);
        w.u32(0);
        writeCountedString(w, u"main" + std::u16string(1, static_cast<char16_t>(u'0' + u)));
        writeCountedString(w, u"sub");
    }
}

struct BodyCase {
    const char* name;
    uint32_t count;
    std::vector<uint8_t> body;
    bool decodes;
};
void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.name; }

std::vector<uint8_t> cut(std::vector<uint8_t> b, size_t less) {
    b.resize(b.size() - less);
    return b;
}

std::vector<uint8_t> secondWithoutSign() {
    common::ByteWriter w;
    device(w, 1, 0);
    deviceHead(w, 2, 0, 0x12345678);
    for (int i = 0; i < 7; ++i) writeCountedString(w, u"");
    return w.take();
}

class DeviceBody : public ::testing::TestWithParam<BodyCase> {};

TEST_P(DeviceBody, DecodesWholeOrNotAtAll) {
    const auto& c = GetParam();
    const auto list = DecodeDeviceData_VideoDevice_Local(c.count, c.body);
    ASSERT_EQ(list.has_value(), c.decodes);
    if (!list) return;
    ASSERT_EQ(list->size(), c.count);
    for (const auto& d : *list) {
        EXPECT_EQ(d->Head_r.Online_b8, 0);
        for (const auto& ch : d->Channels_pr) EXPECT_EQ(ch->VideoDevice_pr, d.get());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceBody,
    ::testing::Values(BodyCase{"two_whole", 2, devices(2, 2), true},
                      BodyCase{"three_announced_two_present", 3, devices(2), false},
                      BodyCase{"none_announced", 0, devices(1), false},
                      BodyCase{"huge_count", UINT32_MAX, devices(2), false},
                      BodyCase{"cut_counted_string", 1, cut(devices(1, 0), 1), false},
                      BodyCase{"cut_channel", 1, cut(devices(1, 1), 9), false},
                      BodyCase{"second_without_sign", 2, secondWithoutSign(), false},
                      BodyCase{"head_only", 1, std::vector<uint8_t>(24, 0), false},
                      BodyCase{"empty", 1, {}, false}),
    testsupport::RowName{});

TEST(DeviceBody, RoundTripsEveryField) {
    auto list = DecodeDeviceData_VideoDevice_Local(2, devices(2, 2));
    ASSERT_TRUE(list);
    const auto again = EncodeDeviceBody(*list, clearPassword, nullptr);
    auto expected = devices(2, 2);
    expected[14] = 0;  // the online flag is run-time state
    expected[expected.size() / 2 + 14] = 0;
    EXPECT_EQ(again, expected);
    const auto& d = *(*list)[1];
    EXPECT_EQ(d.Name_pc16, u"门口");
    EXPECT_EQ(d.Password_pc16, u"pw");
    EXPECT_EQ(d.Head_r.DeviceID_u64, 101u);
    EXPECT_EQ(d.Channels_pr[1]->Head_r.Channel_u16, 1);
    EXPECT_EQ(d.Channels_pr[1]->URL_Sub_pc16, u"sub");
}

TEST(OnlineBody, KeepsChannelUrlsInOrderAndParsesTheNextDevice) {
    common::ByteWriter w;
    online(w, 1, 2);
    online(w, 2, 0);
    const auto body = w.take();
    const auto list = DecodeOnlineDeviceData_FromCWP(2, body);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    const auto& urls = (*list)[0]->ChanelURLs_pr;
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0].Channel_u16, 10);
    EXPECT_EQ(urls[0].URL_Main_pc16, u"main0");
    EXPECT_EQ(urls[1].Channel_u16, 11);
    EXPECT_EQ(urls[1].URL_Main_pc16, u"main1");
    EXPECT_EQ((*list)[1]->Head_r.IPValue_u32, 2u);
    EXPECT_EQ((*list)[1]->MAC_Addr_pc16, u"00:11");
    EXPECT_EQ(EncodeOnlineBody(*list), body);
    EXPECT_FALSE(DecodeOnlineDeviceData_FromCWP(3, body));
    EXPECT_FALSE(DecodeOnlineDeviceData_FromCWP(2, std::span(body).first(body.size() - 1)));
}

struct StateCase {
    const char* name;
    int64_t count;
    size_t bytes;
    bool decodes;
};
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }
class StateBody : public ::testing::TestWithParam<StateCase> {};

TEST_P(StateBody, IsExactlySixteenBytesARecord) {
    const auto& c = GetParam();
    std::vector<uint8_t> body(c.bytes, 0);
    for (size_t i = 0; i < c.bytes; ++i) body[i] = static_cast<uint8_t>(i);
    const auto list = DecodeLocalDeviceStateData_FromCWP(c.count, body);
    ASSERT_EQ(list.has_value(), c.decodes);
    if (!list) return;
    ASSERT_EQ(list->size(), static_cast<size_t>(c.count));
    EXPECT_EQ((*list)[0].DeviceID_u64(), 0x0706050403020100u);
    EXPECT_EQ((*list)[0].Online_b8(), 8);
}

INSTANTIATE_TEST_SUITE_P(Cases, StateBody,
                         ::testing::Values(StateCase{"two", 2, 32, true}, StateCase{"one", 1, 16, true},
                                           StateCase{"two_in_33_bytes", 2, 33, false},
                                           StateCase{"two_in_31_bytes", 2, 31, false},
                                           StateCase{"none", 0, 0, false}, StateCase{"negative", -1, 16, false},
                                           StateCase{"int_max", INT_MAX, 32, false}),
                         testsupport::RowName{});

TEST(ProtocolTable, MapsEveryRowAndRefusesTheRest) {
    struct Row {
        int32_t index;
        std::u16string_view name;
        std::vector<uint16_t> kinds;
    };
    const Row rows[] = {{0, u"ONVIF_G711A", {0}},      {1, u"ONVIF_G711U", {1}}, {2, u"ONVIF_Ex", {2}},
                        {3, u"RTSP", {3}},             {4, u"HIK_H264", {50, 51, 52}},
                        {5, u"HIK_H265", {53, 54}},    {6, u"DH_DEV", {100}},    {7, u"HIK_DEV_Old", {101}}};
    for (const Row& r : rows) {
        EXPECT_EQ(GetProtocolName_ByProtocolIndex(r.index), r.name);
        EXPECT_EQ(GetProtocolIndex_ByProtocolName(r.name), r.index);
        EXPECT_EQ(GetDeviceKind_ByProtocolIndex(r.index), r.kinds[0]);
        EXPECT_EQ(GetDeviceKind_ByProtocolName(r.name), r.kinds[0]);
        for (uint16_t k : r.kinds) {
            EXPECT_EQ(GetProtocolIndex_ByDeviceKind(k), r.index) << k;
            EXPECT_EQ(GetProtocolName_ByDeviceKind(k), r.name) << k;
        }
    }
    for (int32_t index : {8, -1, INT_MAX, INT_MIN}) {
        EXPECT_EQ(GetProtocolName_ByProtocolIndex(index), u"") << index;
        EXPECT_EQ(GetDeviceKind_ByProtocolIndex(index), kUnknownDeviceKind) << index;
    }
    for (uint16_t kind : {4, 49, 55, 99, 102, 32767, 65535}) {
        EXPECT_EQ(GetProtocolName_ByDeviceKind(kind), u"") << kind;
        EXPECT_EQ(GetProtocolIndex_ByDeviceKind(kind), -1) << kind;
    }
    for (std::u16string_view name : {u"rtsp", u"", u"HIK_H264 ", u"unknown"}) {
        EXPECT_EQ(GetProtocolIndex_ByProtocolName(name), -1);
        EXPECT_EQ(GetDeviceKind_ByProtocolName(name), kUnknownDeviceKind);
    }
}

TEST(CopyVideoDevice, CopiesDeeplyWithoutTheCamwatchAddress) {
    auto list = DecodeDeviceData_VideoDevice_Local(1, devices(1, 2));
    ASSERT_TRUE(list);
    auto& d = *(*list)[0];
    d.PeerAddrIn_pr = sockaddr_in{};
    // Every field unlike its default, so a field left out shows. The heads
    // have no padding, so their bytes compare.
    static_assert(sizeof(RVideoDevice_Head) == kVideoDeviceHeadSize);
    static_assert(sizeof(RVideoDevice_Channel_Head) == kChannelHeadSize);
    d.Head_r.Online_b8 = 1;
    d.Head_r.Idle_u8 = 7;
    d.Closed_b8 = true;
    d.TimeOut_u8 = 9;
    d.Idle_u16 = 0x1234;
    d.Password_pc16 = u"clear";
    d.SealedPassword_ = u"sealed-under-another-key";
    const auto copy = CopyVideoDevice(&d);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->PeerAddrIn_pr);
    EXPECT_EQ(std::memcmp(&copy->Head_r, &d.Head_r, sizeof d.Head_r), 0);
    EXPECT_EQ(copy->Closed_b8, true);
    EXPECT_EQ(copy->TimeOut_u8, 9);
    EXPECT_EQ(copy->Idle_u16, 0x1234);
    EXPECT_EQ(copy->Name_pc16, d.Name_pc16);
    EXPECT_EQ(copy->Host_pc16, d.Host_pc16);
    EXPECT_EQ(copy->Mask_pc16, d.Mask_pc16);
    EXPECT_EQ(copy->Gateway_pc16, d.Gateway_pc16);
    EXPECT_EQ(copy->URL_pc16, d.URL_pc16);
    EXPECT_EQ(copy->UserName_pc16, d.UserName_pc16);
    EXPECT_EQ(copy->Password_pc16, u"clear");
    EXPECT_EQ(copy->SealedPassword_, u"sealed-under-another-key");
    ASSERT_EQ(copy->Channels_pr.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const auto &from = *d.Channels_pr[i], &to = *copy->Channels_pr[i];
        EXPECT_NE(&to, &from);
        EXPECT_EQ(to.VideoDevice_pr, copy.get());
        EXPECT_EQ(std::memcmp(&to.Head_r, &from.Head_r, sizeof from.Head_r), 0);
        EXPECT_EQ(to.Name_pc16, from.Name_pc16);
        EXPECT_EQ(to.URL_Main_pc16, from.URL_Main_pc16);
        EXPECT_EQ(to.URL_Sub_pc16, from.URL_Sub_pc16);
    }
    d.Head_r.Sign_n32 = 0;
    EXPECT_FALSE(CopyVideoDevice(&d));
    EXPECT_FALSE(CopyVideoDevice(nullptr));
}

}  // namespace
