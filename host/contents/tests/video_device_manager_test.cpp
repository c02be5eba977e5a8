#include "host/contents/video_device_manager.h"

#include <arpa/inet.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "platform/files.h"
#include "testsupport/bytes_at.h"
#include "testsupport/row_name.h"
#include "testsupport/scratch.h"

namespace {
using namespace contents;
namespace fs = std::filesystem;

struct Sent {
    sockaddr_in to;
    std::vector<uint8_t> bytes;
};

std::unique_ptr<RVideoDevice> makeDevice(uint64_t id, uint32_t ip, std::u16string password, uint16_t channels = 2) {
    auto d = std::make_unique<RVideoDevice>();
    d->Head_r.DeviceID_u64 = id;
    d->Head_r.IPValue_u32 = ip;
    d->Head_r.Port_u16 = 8000;
    d->Head_r.DeviceKind_e16 = 50;
    d->Name_pc16 = u"大门 camera";
    d->Host_pc16 = u"10.0.0." + std::u16string(1, static_cast<char16_t>(u'0' + ip % 10));
    d->Mask_pc16 = u"255.0.0.0";
    d->Gateway_pc16 = u"10.0.0.254";
    d->URL_pc16 = u"rtsp://cam/live";
    d->UserName_pc16 = u"operator";
    d->Password_pc16 = std::move(password);
    for (uint16_t c = 0; c < channels; ++c) {
        auto ch = std::make_unique<RVideoDevice_Channel>();
        ch->Head_r.DeviceID_u64 = id;
        ch->Head_r.Channel_u16 = c;
        ch->Head_r.CameraKind_u8 = 2;
        ch->Name_pc16 = u"通道" + std::u16string(1, static_cast<char16_t>(u'0' + c));
        ch->URL_Main_pc16 = u"rtsp://main";
        ch->URL_Sub_pc16 = u"rtsp://sub";
        ch->VideoDevice_pr = d.get();
        d->Channels_pr.push_back(std::move(ch));
    }
    return d;
}

VideoDeviceList twoDevices() {
    VideoDeviceList list;
    list.push_back(makeDevice(7, 1, u"s3cret-Pass"));
    list.push_back(makeDevice(8, 2, u"другой"));
    return list;
}

sockaddr_in camwatchAt(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

std::vector<uint8_t> utf16le(std::u16string_view s) {
    std::vector<uint8_t> out;
    for (char16_t c : s) {
        out.push_back(static_cast<uint8_t>(c));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    return out;
}

bool contains(const std::vector<uint8_t>& hay, const std::vector<uint8_t>& needle) {
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

struct Cameras : ::testing::Test {
    testsupport::ScratchTree tree;
    fs::path system = tree.path() / "System";
    fs::path file = system / "VDL" / "VDL.ifm";
    fs::path keyFile = tree.path() / "keys" / "secret.key";
    std::vector<Sent> sent, toQFW, toBXOG;
    std::vector<std::pair<int64_t, int64_t>> posts;

    std::unique_ptr<TVideoDeviceManager> make() {
        TVideoDeviceManager::Links links;
        links.sendTo = [this](const sockaddr_in& to, std::span<const uint8_t> m) {
            sent.push_back({to, {m.begin(), m.end()}});
            return static_cast<int32_t>(m.size());
        };
        links.sendToQFW = [this](std::span<const uint8_t> m) {
            toQFW.push_back({{}, {m.begin(), m.end()}});
            return static_cast<int32_t>(m.size());
        };
        links.sendToBXOG = [this](std::span<const uint8_t> m) {
            toBXOG.push_back({{}, {m.begin(), m.end()}});
            return static_cast<int32_t>(m.size());
        };
        links.controlServerLoggedIn = [] { return true; };
        links.postToPanel = [this](int m, int64_t w, int64_t l) {
            if (m == kMsgDeviceStates) posts.emplace_back(w, l);
        };
        return std::make_unique<TVideoDeviceManager>(
            TVideoDeviceManager::Settings{tree.path(), system, keyFile, false}, std::move(links));
    }
    void writeFile(const std::vector<uint8_t>& bytes) {
        fs::create_directories(file.parent_path());
        ASSERT_EQ(platform::replaceFile(file, bytes), 0);
    }
    std::vector<uint8_t> fileBytes() { return platform::readFile(file, 1 << 20).bytes; }
    // Every local device online at camwatchAt(port).
    void allOnline(TVideoDeviceManager& m, uint16_t port) {
        DeviceStateList states;
        for (const auto& d : m.List_VideoDevice_tp()) {
            RDeviceState s;
            for (int i = 0; i < 8; ++i) s.Bytes_au8[i] = static_cast<uint8_t>(d->Head_r.DeviceID_u64 >> (8 * i));
            s.Bytes_au8[8] = 1;
            states.push_back(s);
        }
        m.RefreshOnlineState(states, camwatchAt(port));
    }
};

TEST_F(Cameras, SaveAndReloadKeepEveryStringAndSealThePasswords) {
    auto m = make();
    ASSERT_TRUE(m->Save_VideoDevice(twoDevices()));
    EXPECT_EQ(platform::fileMode(file), 0600);
    const auto bytes = fileBytes();
    EXPECT_FALSE(contains(bytes, utf16le(u"s3cret-Pass")));
    EXPECT_FALSE(contains(bytes, utf16le(u"другой")));
    EXPECT_TRUE(contains(bytes, utf16le(u"operator")));
    EXPECT_EQ(testsupport::at<uint32_t>(bytes, 0), kRecordFileMagic);
    EXPECT_EQ(testsupport::at<uint32_t>(bytes, 4), 2u);
    EXPECT_EQ(testsupport::at<uint32_t>(bytes, 8), bytes.size());

    m->Refresh();
    const auto& list = m->List_VideoDevice_tp();
    ASSERT_EQ(list.size(), 2u);
    const auto expected = twoDevices();
    for (size_t i = 0; i < 2; ++i) {
        const auto& a = *list[i];
        const auto& b = *expected[i];
        EXPECT_EQ(a.Head_r.DeviceID_u64, b.Head_r.DeviceID_u64);
        EXPECT_EQ(a.Head_r.IPValue_u32, b.Head_r.IPValue_u32);
        for (auto field : {&RVideoDevice::Name_pc16, &RVideoDevice::Host_pc16, &RVideoDevice::Mask_pc16,
                           &RVideoDevice::Gateway_pc16, &RVideoDevice::URL_pc16, &RVideoDevice::UserName_pc16,
                           &RVideoDevice::Password_pc16})
            EXPECT_EQ(a.*field, b.*field);
        ASSERT_EQ(a.Channels_pr.size(), 2u);
        for (size_t c = 0; c < 2; ++c) {
            EXPECT_EQ(a.Channels_pr[c]->Name_pc16, b.Channels_pr[c]->Name_pc16);
            EXPECT_EQ(a.Channels_pr[c]->URL_Main_pc16, b.Channels_pr[c]->URL_Main_pc16);
            EXPECT_EQ(a.Channels_pr[c]->URL_Sub_pc16, b.Channels_pr[c]->URL_Sub_pc16);
            EXPECT_EQ(a.Channels_pr[c]->VideoDevice_pr, list[i].get());
        }
    }
    // The console's list carries the password in clear, where its editor needs it.
    const auto message = m->EncodeVideoDeviceList();
    EXPECT_TRUE(contains(message, utf16le(u"s3cret-Pass")));
    EXPECT_EQ(testsupport::at<int32_t>(message, 20), 2);
}

struct BadFile {
    const char* name;
    std::vector<uint8_t> (*make)(std::vector<uint8_t> good);
};
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

class DamagedDeviceFile : public Cameras, public ::testing::WithParamInterface<BadFile> {};

TEST_P(DamagedDeviceFile, IsMovedAsideAndLeavesNoCameras) {
    {
        auto m = make();
        ASSERT_TRUE(m->Save_VideoDevice(twoDevices()));
    }
    writeFile(GetParam().make(fileBytes()));
    auto m = make();
    EXPECT_TRUE(m->List_VideoDevice_tp().empty());
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(fs::exists(fs::path(file.string() + ".bad")));
    EXPECT_EQ(m->Stats().Quarantined, 1u);
}

std::vector<uint8_t> setTotal(std::vector<uint8_t> b, int64_t delta) {
    const uint32_t total = static_cast<uint32_t>(static_cast<int64_t>(b.size()) + delta);
    std::memcpy(b.data() + 8, &total, 4);
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedDeviceFile,
    ::testing::Values(
        BadFile{"sixteen_bytes", [](std::vector<uint8_t> b) { b.resize(16); return setTotal(b, 0); }},
        BadFile{"total_one_more", [](std::vector<uint8_t> b) { return setTotal(b, 1); }},
        BadFile{"total_one_less", [](std::vector<uint8_t> b) { return setTotal(b, -1); }},
        BadFile{"count_zero", [](std::vector<uint8_t> b) { b[4] = 0; return b; }},
        BadFile{"count_three", [](std::vector<uint8_t> b) { b[4] = 3; return b; }},
        BadFile{"wrong_magic", [](std::vector<uint8_t> b) { b[0] ^= 1; return b; }},
        BadFile{"cut_string", [](std::vector<uint8_t> b) { b.pop_back(); return setTotal(b, 0); }}),
    testsupport::RowName{});

TEST_F(Cameras, AnEmptyListDeletesTheFile) {
    auto m = make();
    ASSERT_TRUE(m->Save_VideoDevice(twoDevices()));
    ASSERT_TRUE(m->Save_VideoDevice({}));
    EXPECT_FALSE(fs::exists(file));
    m->Refresh();
    EXPECT_TRUE(m->List_VideoDevice_tp().empty());
}

TEST_F(Cameras, AKeyOthersCanReadSealsNothingAndWritesNoClearPassword) {
    {
        auto m = make();
        ASSERT_TRUE(m->Save_VideoDevice(twoDevices()));
    }
    const auto before = fileBytes();
    ASSERT_EQ(::chmod(keyFile.c_str(), 0644), 0);
    auto m = make();
    // The sealed passwords stay as the file had them.
    ASSERT_EQ(m->List_VideoDevice_tp().size(), 2u);
    EXPECT_TRUE(m->List_VideoDevice_tp()[0]->Password_pc16.empty());
    EXPECT_TRUE(m->Resave());
    EXPECT_EQ(fileBytes(), before);
    EXPECT_FALSE(m->Save_VideoDevice(twoDevices()));
    EXPECT_EQ(fileBytes(), before);
    ASSERT_EQ(::chmod(keyFile.c_str(), 0600), 0);
    m.reset();
    m = make();
    EXPECT_EQ(m->List_VideoDevice_tp()[0]->Password_pc16, u"s3cret-Pass");
}

TEST_F(Cameras, AnEarlierClearPasswordIsReadAndSealedAtTheNextSave) {
    RecordFileWriter w;
    w.records().bytes(EncodeDeviceBody(twoDevices(), clearPassword, nullptr));
    w.countRecord();
    w.countRecord();
    writeFile(w.finish());
    auto m = make();
    ASSERT_EQ(m->List_VideoDevice_tp().size(), 2u);
    EXPECT_EQ(m->List_VideoDevice_tp()[0]->Password_pc16, u"s3cret-Pass");
    ASSERT_TRUE(m->Resave());
    EXPECT_FALSE(contains(fileBytes(), utf16le(u"s3cret-Pass")));
}

TEST_F(Cameras, PreviewHandlesNameTheirChannelAndStopOnce) {
    auto m = make();
    ASSERT_TRUE(m->Save_VideoDevice(twoDevices()));
    m->Refresh();
    auto* channel = m->GetCameraInfo(7, 1);
    ASSERT_TRUE(channel);
    EXPECT_EQ(m->StartPreview(channel, 0x400001, 9), 0u) << "no camwatch address yet";
    allOnline(*m, 5555);
    EXPECT_EQ(posts.size(), 1u);
    EXPECT_EQ(m->StartPreview(channel, 0, 9), 0u) << "no window";
    EXPECT_TRUE(sent.empty());

    const uint32_t handle = m->StartPreview(channel, 0x400001, 9);
    ASSERT_NE(handle, 0u);
    ASSERT_EQ(sent.size(), 1u);
    const auto& start = sent[0].bytes;
    ASSERT_EQ(start.size(), kPreviewMessageSize);
    EXPECT_EQ(ntohs(sent[0].to.sin_port), 5555);
    EXPECT_EQ(testsupport::at<uint16_t>(start, 10), kSubStartPreview);
    EXPECT_EQ(start[9], kMainCommand);
    EXPECT_EQ(testsupport::at<uint16_t>(start, 14), kComponentHost);
    EXPECT_EQ(testsupport::at<uint16_t>(start, 16), kComponentVideoDevice);
    EXPECT_EQ(testsupport::at<uint64_t>(start, 24), 7u);
    EXPECT_EQ(testsupport::at<uint16_t>(start, 32), 1);
    EXPECT_EQ(testsupport::at<uint16_t>(start, 34), 50);
    EXPECT_EQ(testsupport::at<uint32_t>(start, 36), 0x400001u);

    EXPECT_EQ(m->StartPreview(channel, 0x400002, 9), 0u) << "plays already";
    EXPECT_EQ(sent.size(), 1u);
    RVideoDevice_Channel forged = *channel;
    forged.PlayHandle_u32 = 0;
    EXPECT_EQ(m->StartPreview(&forged, 0x400002, 9), 0u) << "not one of the list's";
    EXPECT_EQ(sent.size(), 1u);

    m->StopPreview(handle + 1);
    m->StopPreview(0);
    EXPECT_EQ(sent.size(), 1u) << "unknown handles send nothing";
    m->StopPreview(handle);
    ASSERT_EQ(sent.size(), 3u);
    for (size_t i : {1, 2}) {
        EXPECT_EQ(testsupport::at<uint16_t>(sent[i].bytes, 10), kSubStopPreview);
        EXPECT_EQ(testsupport::at<uint32_t>(sent[i].bytes, 36), 0x400001u);
        EXPECT_EQ(testsupport::at<uint64_t>(sent[i].bytes, 24), 7u);
    }
    EXPECT_EQ(channel->PlayHandle_u32, 0u);
    m->StopPreview(handle);
    EXPECT_EQ(sent.size(), 3u) << "a stopped handle sends nothing";
    EXPECT_NE(m->StartPreview(channel, 0x400001, 9), 0u) << "free to play again";
}

TEST_F(Cameras, AReloadKeepsStatesAndPlayingChannelsThatStillExist) {
    auto m = make();
    ASSERT_TRUE(m->Save_VideoDevice(twoDevices()));
    m->Refresh();
    allOnline(*m, 6000);
    const uint32_t handle = m->StartPreview(m->GetCameraInfo(8, 0), 77, 0);
    ASSERT_NE(handle, 0u);
    // Device 8 moves to another port: no longer the same camera.
    auto changed = twoDevices();
    changed[1]->Head_r.Port_u16 = 8001;
    ASSERT_TRUE(m->Save_VideoDevice(changed));
    m->Refresh();
    EXPECT_EQ(m->List_VideoDevice_tp()[0]->Head_r.Online_b8, 1);
    EXPECT_TRUE(m->List_VideoDevice_tp()[0]->PeerAddrIn_pr);
    EXPECT_EQ(m->List_VideoDevice_tp()[1]->Head_r.Online_b8, 0);
    EXPECT_EQ(m->GetCameraInfo(8, 0)->PlayHandle_u32, handle);
    // The channel is gone at the next reload: its stop reaches camwatch then,
    // and the viewer's later stop sends nothing and touches nothing freed.
    VideoDeviceList one;
    one.push_back(makeDevice(7, 1, u"x"));
    ASSERT_TRUE(m->Save_VideoDevice(one));
    const size_t before = sent.size();
    m->Refresh();
    EXPECT_FALSE(m->GetCameraInfo(8, 0));
    ASSERT_EQ(sent.size(), before + 2);
    EXPECT_EQ(ntohs(sent.back().to.sin_port), 6000);
    EXPECT_EQ(testsupport::at<uint16_t>(sent.back().bytes, 10), kSubStopPreview);
    m->StopPreview(handle);
    EXPECT_EQ(sent.size(), before + 2);
}

TEST_F(Cameras, NewOnlineCamerasAreThoseNoLocalDeviceMatches) {
    auto m = make();
    ASSERT_TRUE(m->Save_VideoDevice(twoDevices()));
    m->Refresh();
    OnlineDeviceList online;
    for (uint32_t ip : {1u, 2u}) {
        auto o = std::make_unique<RVideoDevice_Online>();
        o->Head_r.IPValue_u32 = ip;
        o->Head_r.Port_u16 = 8000;
        online.push_back(std::move(o));
    }
    m->Update_OnlineVideoDevices(online);
    EXPECT_TRUE(online.empty());
    EXPECT_TRUE(m->GetVideoDevice_NewOnline().empty());
    OnlineDeviceList none;
    m->Update_OnlineVideoDevices(none);
    EXPECT_EQ(m->List_OnlineVideoDevice_tp().size(), 2u) << "an empty report changes nothing";
    OnlineDeviceList other;
    other.push_back(std::make_unique<RVideoDevice_Online>());
    other.back()->Head_r.IPValue_u32 = 1;
    other.back()->Head_r.Port_u16 = 80;
    m->Update_OnlineVideoDevices(other);
    ASSERT_EQ(m->GetVideoDevice_NewOnline().size(), 1u);
}

TEST_F(Cameras, AConsoleListReplacesTheCamerasOnlyWhenWhole) {
    auto m = make();
    ASSERT_TRUE(m->Save_VideoDevice(twoDevices()));
    m->Refresh();
    m->OnCamwatchLogin(std::vector<uint8_t>(32, 0), camwatchAt(7000));  // id 0 in the login: unknown
    VideoDeviceList one;
    one.push_back(makeDevice(9, 3, u"new"));
    const auto body = EncodeDeviceBody(one, clearPassword, nullptr);
    auto message = makeHead(kMainQuery, kSubDeviceList, kComponentControlServer, kComponentHost,
                            static_cast<uint32_t>(24 + body.size()))
                       .bytes();
    message[20] = 1;
    message.insert(message.end(), body.begin(), body.end());

    auto cutMessage = message;
    cutMessage.pop_back();
    auto twoAnnounced = message;
    twoAnnounced[20] = 2;
    for (const auto& bad : {cutMessage, twoAnnounced}) {
        EXPECT_FALSE(m->ReplaceFromConsole(bad));
        EXPECT_EQ(m->List_VideoDevice_tp().size(), 2u);
    }
    EXPECT_TRUE(toBXOG.empty());

    ASSERT_TRUE(m->ReplaceFromConsole(message));
    ASSERT_EQ(m->List_VideoDevice_tp().size(), 1u);
    EXPECT_EQ(m->List_VideoDevice_tp()[0]->Password_pc16, u"new");
    EXPECT_TRUE(sent.empty()) << "camwatch's id is unknown";
    ASSERT_EQ(toQFW.size(), 1u);
    EXPECT_EQ(testsupport::at<uint16_t>(toQFW[0].bytes, 10), kSubReloadDevices);
    ASSERT_EQ(toBXOG.size(), 1u);
    EXPECT_EQ(std::vector<uint8_t>(toBXOG[0].bytes.begin() + 20, toBXOG[0].bytes.end()),
              std::vector<uint8_t>(message.begin() + 20, message.end()))
        << "the list goes back as it came";
    EXPECT_EQ(testsupport::at<uint16_t>(toBXOG[0].bytes, 16), kComponentControlServer);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0], std::make_pair(int64_t{0}, int64_t{1}));

    std::vector<uint8_t> login(32, 0);
    login[24] = 42;
    m->OnCamwatchLogin(login, camwatchAt(7001));
    EXPECT_EQ(m->AddrIn_CWP_rp().CWP_ID_u64, 42u);
    m->ReloadFromConsole();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(ntohs(sent[0].to.sin_port), 7001);
    EXPECT_EQ(sent[0].bytes.size(), 24u);
    EXPECT_EQ(testsupport::at<uint16_t>(sent[0].bytes, 16), kComponentVideoDevice);
}

}  // namespace
