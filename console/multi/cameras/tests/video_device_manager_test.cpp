// The console's camera lists: the 253 it sends byte for byte, the lists the
// host pushes, the lookups, and the queries as the control server gets them.
#include <gtest/gtest.h>

#include "console/multi/cameras/tests/camera_rig.h"

namespace {

using cameras_test::Bytes;
using cameras_test::hex;
using contents::RVideoDevice;

// Fills the head alone: the strings stay empty and there are no channels until addChannel. The
// device lives on the heap, so its address holds when the pointer is moved into a list.
std::unique_ptr<RVideoDevice> device(uint64_t id, uint32_t ip, uint16_t port, uint16_t kind = 0) {
    auto d = std::make_unique<RVideoDevice>();
    d->Head_r.DeviceID_u64 = id;
    d->Head_r.IPValue_u32 = ip;
    d->Head_r.Port_u16 = port;
    d->Head_r.DeviceKind_e16 = kind;
    return d;
}

// The channel repeats its device's id, because the encoded channel record begins with it, and
// keeps a plain pointer back to the device. The device must therefore outlive the channel and stay
// at its address.
void addChannel(RVideoDevice& d, uint16_t number, uint8_t cameraKind, std::u16string name) {
    auto c = std::make_unique<contents::RVideoDevice_Channel>();
    c->Head_r.DeviceID_u64 = d.Head_r.DeviceID_u64;
    c->Head_r.Channel_u16 = number;
    c->Head_r.CameraKind_u8 = cameraKind;
    c->Name_pc16 = std::move(name);
    c->VideoDevice_pr = &d;
    d.Channels_pr.push_back(std::move(c));
}

contents::VideoDeviceList twoDevices() {
    contents::VideoDeviceList list;
    list.push_back(device(0x0102030405060708ull, 0x0100007F, 80, 3));
    list[0]->Name_pc16 = u"A";
    list[0]->UserName_pc16 = u"u";
    list[0]->Password_pc16 = u"p";
    addChannel(*list[0], 1, 2, u"C");
    list.push_back(device(9, 0, 8000, 50));  // every string empty
    addChannel(*list[1], 4, 0, u"");
    addChannel(*list[1], 5, 1, u"");
    return list;
}

// No callbacks are set, which is enough for encoding, decoding and lookups.
console::TVideoDeviceManager offline() { return console::TVideoDeviceManager({}); }

TEST(ConsoleVideoDevices, TheListWithItsHeadEqualsHandBuiltBytes) {
    const auto devices = offline();
    // A string is a 16-bit byte count and then UTF-16 with its closing zero: "A" is 04 00 41 00 00
    // 00, an empty one 02 00 00 00. The size adds up as 24 for the head, 88 for device 1 (24 + 34
    // of strings + a channel of 30) and 108 for device 2 (24 + 28 + two channels of 28), 220 or DC
    // in all.
    const Bytes expected = hex(
        // head: version 32, Size 220, MainType 1, SubType 253, session 1, 30019 -> 30014, two devices
        "57 4B 20 00 DC 00 00 00  00 01 FD 00 01 00 43 75 3E 75 00 00 02 00 00 00"
        // device 1: sign, IP, port 80, kind 3, one channel, offline, id
        "53 58 57 4B 7F 00 00 01 50 00 03 00 01 00 00 00 08 07 06 05 04 03 02 01"
        "04 00 41 00 00 00  02 00 00 00  02 00 00 00  02 00 00 00  02 00 00 00"
        "04 00 75 00 00 00  04 00 70 00 00 00"
        "08 07 06 05 04 03 02 01 01 00 02 00 00 00 00 00  04 00 43 00 00 00  02 00 00 00  02 00 00 00"
        // device 2: no strings, two channels without names
        "53 58 57 4B 00 00 00 00 40 1F 32 00 02 00 00 00 09 00 00 00 00 00 00 00"
        "02 00 00 00  02 00 00 00  02 00 00 00  02 00 00 00  02 00 00 00  02 00 00 00  02 00 00 00"
        "09 00 00 00 00 00 00 00 04 00 00 00 00 00 00 00  02 00 00 00  02 00 00 00  02 00 00 00"
        "09 00 00 00 00 00 00 00 05 00 01 00 00 00 00 00  02 00 00 00  02 00 00 00  02 00 00 00");
    const Bytes got = devices.EncodeDeviceData_VideoDevice_Local(twoDevices(), true);
    EXPECT_EQ(got, expected);
    // The body alone is the same bytes from offset 24 on. The device count stands in the head at
    // offset 20, so a reader of the body has to be given it separately.
    EXPECT_EQ(devices.EncodeDeviceData_VideoDevice_Local(twoDevices(), false), Bytes(expected.begin() + 24, expected.end()));
}

TEST(ConsoleVideoDevices, AnEmptyListIsAHeadWithCountZeroOrNothing) {
    const auto devices = offline();
    EXPECT_EQ(devices.EncodeDeviceData_VideoDevice_Local({}, true),
              hex("57 4B 20 00 18 00 00 00 00 01 FD 00 01 00 43 75 3E 75 00 00 00 00 00 00"));
    // With no head asked for, an empty list has nothing to write; only the form with the head can
    // say "no devices".
    EXPECT_TRUE(devices.EncodeDeviceData_VideoDevice_Local({}, false).empty());
}

TEST(ConsoleVideoDevices, TheTouchConsoleSignsWithItsOwnSender) {
    const console::TVideoDeviceManager touch({.sender = kComponentTouchConsole});
    const auto m = touch.EncodeDeviceData_VideoDevice_Local({}, true);
    // The sender is at bytes 14 and 15, low byte first; the shift binds tighter than the or. The
    // default sender 30019 shows there as 43 75.
    EXPECT_EQ(m[14] | m[15] << 8, kComponentTouchConsole);
}

// The host's push of a list, as the host's own encoder writes it.
Bytes pushedBody(const contents::VideoDeviceList& list) {
    return contents::EncodeDeviceBody(list, contents::clearPassword, nullptr);
}

TEST(ConsoleVideoDevices, PushedListsReplaceAndNilEmpties) {
    auto devices = offline();
    ASSERT_TRUE(devices.OnDeviceList(2, pushedBody(twoDevices())));
    EXPECT_EQ(devices.DeviceCount(), 2u);
    // A lookup needs the device id and the channel number to fit together. Channel 1 exists, but
    // on the other device, so (9, 1) finds nothing, and neither does the unknown device 7.
    auto* channel = devices.GetCameraInfo(9, 5);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->Head_r.CameraKind_u8, 1);
    // Decoding sets the pointer from a channel back to its device.
    EXPECT_EQ(channel->VideoDevice_pr->Head_r.Port_u16, 8000);
    EXPECT_EQ(devices.GetCameraInfo(9, 1), nullptr);
    EXPECT_EQ(devices.GetCameraInfo(7, 5), nullptr);

    // Copies are the editor's own.
    auto copies = devices.CopyVideoDevices();
    ASSERT_EQ(copies.size(), 2u);
    copies[0]->Password_pc16 = u"changed";
    EXPECT_EQ(devices.CopyVideoDevices()[0]->Password_pc16, u"p");
    // A copied channel points at the copied device. If it still pointed into the manager's list,
    // it would dangle once the next push replaced that list.
    EXPECT_EQ(copies[1]->Channels_pr[0]->VideoDevice_pr, copies[1].get());

    devices.Update_VideoDevices(std::nullopt);
    EXPECT_EQ(devices.DeviceCount(), 0u);
    // Filled again, so that the empty push below has something to clear.
    ASSERT_TRUE(devices.OnDeviceList(2, pushedBody(twoDevices())));
    EXPECT_TRUE(devices.OnDeviceList(0, {}));  // the head alone: the host has no cameras
    EXPECT_EQ(devices.DeviceCount(), 0u);
}

TEST(ConsoleVideoDevices, AListThatIsNotWholeKeepsTheOldOne) {
    auto devices = offline();
    ASSERT_TRUE(devices.OnDeviceList(2, pushedBody(twoDevices())));
    auto body = pushedBody(twoDevices());
    // The count and the body must agree exactly. The body is 196 bytes: a count of 1 leaves the
    // 108 of the second device over, and a count of 3 runs past the end. Negative counts are
    // refused too.
    for (const auto& [count, bytes] : std::vector<std::pair<int32_t, Bytes>>{
             {2, Bytes(body.begin(), body.end() - 1)},  // the last string cut
             {3, body},                                 // a device more than the body holds
             {1, body},                                 // bytes after the devices
             {-1, body},
             {INT32_MIN, body},
         }) {
        EXPECT_FALSE(devices.OnDeviceList(count, bytes)) << count << " in " << bytes.size();
        // The old list is still whole after each refusal, so a body is not taken over device by
        // device while it is read.
        EXPECT_EQ(devices.DeviceCount(), 2u) << count << " in " << bytes.size();
    }
}

// Rows are kind, address and port. The head says 4 channels while two URL entries are filled in,
// so the 2 read back further down come from the entries and not from that number.
contents::OnlineDeviceList online(std::initializer_list<std::tuple<uint64_t, uint32_t, uint16_t>> rows) {
    contents::OnlineDeviceList list;
    for (const auto& [kind, ip, port] : rows) {
        auto o = std::make_unique<contents::RVideoDevice_Online>();
        o->Head_r.DeviceKind_e16 = uint16_t(kind);
        o->Head_r.IPValue_u32 = ip;
        o->Head_r.Port_u16 = port;
        o->Head_r.ChannelCount_u16 = 4;
        o->ChanelURLs_pr = {{1, 0, 0, u"rtsp://a", u"rtsp://b"}, {2, 0, 0, u"", u""}};
        list.push_back(std::move(o));
    }
    return list;
}

TEST(ConsoleVideoDevices, AnEmptyOnlineListKeepsTheOldOne) {
    auto devices = offline();
    auto first = online({{0, 0x0100007F, 80}, {3, 0x0200007F, 554}});
    devices.Update_OnlineVideoDevices(first);
    // The update takes the devices out of the caller's list, which is why it is given a named list
    // and leaves it empty.
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(devices.OnlineCount(), 2u);
    contents::OnlineDeviceList none;
    // Unlike the local devices, which an empty push clears, the online ones stay when an empty
    // list arrives.
    devices.Update_OnlineVideoDevices(none);
    EXPECT_EQ(devices.OnlineCount(), 2u);
    EXPECT_FALSE(devices.OnOnlineList(0, {}));
    // Three bytes cannot hold the one device the count promises.
    EXPECT_FALSE(devices.OnOnlineList(1, Bytes(3, 0)));
    EXPECT_EQ(devices.OnlineCount(), 2u);
    // The host's encoder writes every channel URL; all of them are read.
    EXPECT_TRUE(devices.OnOnlineList(1, contents::EncodeOnlineBody(online({{50, 0x0300007F, 8000}}))));
    // A good list replaces the two old devices and is not added to them.
    ASSERT_EQ(devices.OnlineCount(), 1u);
    const auto found = devices.GetVideoDevice_NewOnline();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].ChanelURLs_pr.size(), 2u);
}

// A found device counts as known only if address and port both match a local one; the kind does
// not matter, as device 2 is kind 0 here and is found as kind 3. Of the four rows the second and
// third remain, in their order.
TEST(ConsoleVideoDevices, AnOnlineDeviceMatchingALocalOneByAddressAndPortIsNotNew) {
    auto devices = offline();
    contents::VideoDeviceList local;
    local.push_back(device(1, 0x0100007F, 80));
    local.push_back(device(2, 0x0200007F, 554));
    devices.Update_VideoDevices(std::move(local));
    auto found = online({{0, 0x0100007F, 80},    // same address and port as device 1
                         {0, 0x0100007F, 81},    // same address, another port
                         {0, 0x0300007F, 554},   // same port, another address
                         {3, 0x0200007F, 554}}); // device 2, whatever its kind
    devices.Update_OnlineVideoDevices(found);
    const auto fresh = devices.GetVideoDevice_NewOnline();
    ASSERT_EQ(fresh.size(), 2u);
    EXPECT_EQ(fresh[0].Head_r.Port_u16, 81);
    EXPECT_EQ(fresh[1].Head_r.IPValue_u32, 0x0300007Fu);
}

TEST(ConsoleVideoDevices, OnlineStatesMarkTheirDevicesAndPostTheChange) {
    int posted = 0;
    console::TVideoDeviceManager devices({.postDeviceStates = [&] { ++posted; }});
    ASSERT_TRUE(devices.OnDeviceList(2, pushedBody(twoDevices())));
    EXPECT_EQ(devices.ChannelOnline(9, 4), false);
    contents::DeviceStateList states(2);
    // A state is nine bytes: the device id in eight, low byte first, then 1 for online or 0 for
    // offline.
    states[0].Bytes_au8 = {9, 0, 0, 0, 0, 0, 0, 0, 1};
    states[1].Bytes_au8 = {77, 0, 0, 0, 0, 0, 0, 0, 1};  // no such device
    sockaddr_in peer{};
    peer.sin_port = htons(4321);
    devices.RefreshOnlineState(states, peer);
    // One post for the message, not one per record, and the unknown device 77 does not stop the
    // others.
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(devices.ChannelOnline(9, 4), true);
    // The mark belongs to the device, so both channels of device 9 turn online, while a device the
    // message does not name keeps its mark.
    EXPECT_EQ(devices.ChannelOnline(9, 5), true);
    EXPECT_EQ(devices.ChannelOnline(0x0102030405060708ull, 1), false);
    // A channel that does not exist gives no value, which is different from offline.
    EXPECT_EQ(devices.ChannelOnline(9, 6), std::nullopt);
}

TEST(ConsoleVideoDevices, QueriesAtTheControlServer) {
    cameras_test::LinkedCameras rig;
    ASSERT_TRUE(rig.loggedIn());
    // Reads away what the login itself sent, so that the comparison below starts with the first
    // query.
    rig.sent();
    EXPECT_TRUE(rig.devices.GetVideoDeviceStateList_FromQDMX());
    EXPECT_TRUE(rig.devices.GetOnlineVideoDeviceList_FromQDMX());
    EXPECT_TRUE(rig.devices.Reload_ToQDMX());
    EXPECT_TRUE(rig.devices.SendVideoDevices({}));
    // The SubType is at byte 10, low byte first: E2 01 is 482, E3 01 is 483, 57 03 is 855 and FD
    // 00 is 253. The reload is 32 bytes, eight more than its head; the others are a head alone.
    // The list must match in the order of the calls.
    const std::vector<Bytes> expected{
        hex("57 4B 20 00 18 00 00 00 00 01 E2 01 01 00 43 75 3E 75 00 00 00 00 00 00"),
        hex("57 4B 20 00 18 00 00 00 00 01 E3 01 01 00 43 75 3E 75 00 00 00 00 00 00"),
        hex("57 4B 20 00 20 00 00 00 00 02 57 03 01 00 43 75 3E 75 00 00 00 00 00 00 88 77 66 55 44 33 22 11"),
        hex("57 4B 20 00 18 00 00 00 00 01 FD 00 01 00 43 75 3E 75 00 00 00 00 00 00"),
    };
    EXPECT_EQ(rig.sent(), expected);
}

TEST(ConsoleVideoDevices, NothingGoesWithoutALoggedInCurrentHost) {
    int sends = 0;
    auto host = std::make_shared<console::RZRPWInfo>();
    console::PZRPWInfo current;
    // The callback reads current by reference, so the assignment in the loop reaches the manager
    // without making a new one.
    console::TVideoDeviceManager devices({
        .currentHost = [&] { return current; },
        .send = [&](const console::PZRPWInfo&, std::span<const uint8_t> m) { return ++sends, int64_t(m.size()); },
    });
    // Round 0 has no current host and round 1 a host with Logined_b8 false; all eight calls must
    // fail before anything reaches send.
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(devices.GetVideoDeviceStateList_FromQDMX());
        EXPECT_FALSE(devices.GetOnlineVideoDeviceList_FromQDMX());
        EXPECT_FALSE(devices.Reload_ToQDMX());
        EXPECT_FALSE(devices.SendVideoDevices(twoDevices()));
        current = host;  // then a current host that is logged out
    }
    EXPECT_EQ(sends, 0);
    // The login flag alone opens the way: the same call now goes out once.
    host->Logined_b8 = true;
    EXPECT_TRUE(devices.Reload_ToQDMX());
    EXPECT_EQ(sends, 1);
}

// A send succeeds only if the callback reports the whole length. Here the 220-byte list comes back
// as 219 and counts as failed, although a positive number was returned.
TEST(ConsoleVideoDevices, AShortSendIsAFailure) {
    auto host = std::make_shared<console::RZRPWInfo>();
    host->Logined_b8 = true;
    console::TVideoDeviceManager devices({
        .currentHost = [&] { return host; },
        .send = [&](const console::PZRPWInfo&, std::span<const uint8_t> m) { return int64_t(m.size()) - 1; },
    });
    EXPECT_FALSE(devices.SendVideoDevices(twoDevices()));
}

}  // namespace
