// The real host on a test wall with the real share receiver it starts, and a
// stand-in sending PC that logs in to the receiver, answers its share requests
// and streams pictures of four colour blocks made by the sender's encoder: the
// sharer reaches the control server's input list and DIA.ifm, a play of it
// shows its picture in the viewer, the sender's own wish shows it in the
// active viewer and a second one ends it, a killed receiver is started again,
// and a list that does not read whole changes nothing.
#include <poll.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "common/config/host_names.h"
#include "common/media/encoded_frame_head.h"
#include "common/net/udp_server.h"
#include "host/core/capture/desktop_sharer_store.h"
#include "host/core/tests/host_port_peer.h"
#include "host/core/tests/host_process_rig.h"
#include "host/viewers/face/viewer_info.h"
#include "platform/presence.h"
#include "sharing/protocol/share_protocol.h"
#include "sharing/receiver/tests/encoded_stream.h"
#include "testsupport/loopback.h"
#include "testsupport/test_wall.h"
#include "testsupport/wait.h"
#include "testsupport/x_canvas.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

constexpr uint64_t kSharerId = 77;
constexpr int kWallWidth = 1280, kWallHeight = 720;
constexpr int kPictureWidth = 640, kPictureHeight = 360;

// The control server: logged in on 12421, it gets the host's pushes.
struct ControlServer : HostPortPeer {
    ControlServer() : HostPortPeer(kComponentControlServer, 12421) {}
    void command(uint16_t subType, uint8_t kind, const Bytes& body) {
        auto head = makeHead(kMainCommand, subType, kComponentControlServer, kComponentHost,
                             static_cast<uint32_t>(kMessageHeadSize + body.size()), kVersionServerAndPlayers);
        head.Head_r.Kind_u8 = kind;
        auto m = head.bytes();
        m.insert(m.end(), body.begin(), body.end());
        send(m);
    }
    // The ids of the sources in the next input list (1/204) within the time.
    std::optional<std::vector<std::u16string>> inputList(std::chrono::milliseconds within) {
        std::optional<std::vector<std::u16string>> ids;
        testsupport::waitFor([&] {
            const auto d = receive(100ms);
            if (!d) return false;
            const auto head = RMessageHead_Head::read(*d);
            if (!head || head->MainType_e8 != kMainQuery || head->SubType_e16 != 204) return false;
            common::ByteReader r(std::span<const uint8_t>(*d).subspan(kMessageHeadSize));
            std::vector<std::u16string> got;
            for (int32_t i = 0; i < head->Value_n32; ++i) {
                r.skip(24);
                const auto id = readCountedString(r);
                for (int t = 0; t < 3; ++t) readCountedString(r);
                if (!id || r.failed()) return false;
                got.push_back(*id);
            }
            ids = got;
            return true;
        }, within);
        return ids;
    }
    std::vector<viewers::ViewerInfoEntry> viewers() {
        std::vector<viewers::ViewerInfoEntry> out;
        testsupport::waitFor([&] {
            auto head = makeHead(kMainQuery, 473, kComponentControlServer, kComponentHost, kMessageHeadSize,
                                 kVersionServerAndPlayers);
            head.ACK_b8 = 1;
            send(head.bytes());
            for (;;) {
                const auto d = receive(300ms);
                if (!d) return false;
                auto all = viewers::readAllViewerInfoMessage(*d);
                if (!all || all->viewers.empty()) continue;
                out = all->viewers;
                return true;
            }
        }, 10s);
        return out;
    }
};

// A sending PC as the receiver sees it: a login on the control connection,
// heartbeats, answers to the receiver's share requests, and on its data
// connection frames of the blocks picture. Runs on its own thread.
class FakeSender {
public:
    FakeSender() {
        stream_ = receivertest::encodeBlocks(27, kPictureWidth, kPictureHeight, 30);
        thread_ = std::thread([this] { run(); });
    }
    ~FakeSender() {
        stop_ = true;
        thread_.join();
    }
    bool encoded() const { return !stream_.packets.empty() && stream_.key.front(); }
    bool loggedIn() const { return loggedIn_; }
    int shareRequests() const { return requests_; }
    int stopsAsked() const { return stops_; }
    bool streaming() const { return streaming_; }
    // Sent on the control connection by the sender's thread.
    void send(Bytes m) {
        std::lock_guard lock(mutex_);
        outbox_.push_back(std::move(m));
    }
    // The sender's wish to be shown, or no longer (2/811, Kind 0: its id at 24).
    void connectWish() {
        auto head = sharing::makeShareHead(kMainCommand, sharing::kSubSenderToHost, kComponentSharingSender,
                                           kComponentShareReceiver, 32, 0, 1);
        common::ByteWriter w;
        head.writeTo(w);
        w.u64(kSharerId);
        send(w.take());
    }

private:
    void run() {
        while (!stop_ && !loggedIn_) {
            control_ = testsupport::PlainStream::connectTo(sharing::kPortControl, 1s);
            if (!control_) {
                std::this_thread::sleep_for(200ms);
                continue;
            }
            if (!control_.sendAll(sharing::makeLogin(0, kSharerId, 5, u"PC-7", udp_.port()).bytes())) continue;
            const auto accept = control_.readExactly(sharing::kSharerLoginSize, 5s);
            loggedIn_ = accept && sharing::RMessage_SharerLogin::read(*accept) &&
                        sharing::RMessage_SharerLogin::read(*accept)->Head_r.SubType_e16 == sharing::kSubLoginAccepted;
        }
        auto lastHeart = std::chrono::steady_clock::now() - 10s;
        while (!stop_) {
            if (std::chrono::steady_clock::now() - lastHeart > 1s) {
                control_.sendAll(sharing::makeShareHead(kMainForward, sharing::kSubHeartbeat, kComponentSharingSender,
                                                        kComponentShareReceiver, kMessageHeadSize, 0, 1)
                                     .bytes());
                lastHeart = std::chrono::steady_clock::now();
            }
            std::deque<Bytes> out;
            {
                std::lock_guard lock(mutex_);
                out.swap(outbox_);
            }
            for (const Bytes& m : out) control_.sendAll(m);
            pollfd p{control_.fd(), POLLIN, 0};
            if (::poll(&p, 1, 20) == 1) readControl();
            streamFrames();
        }
    }
    void readControl() {
        const auto head = control_.readExactly(kMessageHeadSize, 5s);
        if (!head) return;
        const auto h = RMessageHead_Head::read(*head);
        if (!h || h->Head_r.Size_u32 < kMessageHeadSize) return;
        Bytes m = *head;
        if (h->Head_r.Size_u32 > kMessageHeadSize) {
            const auto rest = control_.readExactly(h->Head_r.Size_u32 - kMessageHeadSize, 5s);
            if (!rest) return;
            m.insert(m.end(), rest->begin(), rest->end());
        }
        const auto c = sharing::RMessage_CastDesktop::read(m);
        if (!c) return;
        if (c->Head_r.SubType_e16 == sharing::kSubShareRequest) {
            ++requests_;
            auto answer = sharing::makeCastAnswer(*c, sharing::kSubShareAccept);
            answer.Info_r.PicWidth_u16 = kPictureWidth;
            answer.Info_r.PicHeight_u16 = kPictureHeight;
            answer.Info_r.FrameRate_u8 = 30;
            control_.sendAll(answer.bytes());
            openData(c->Info_r);
        } else if (c->Head_r.SubType_e16 == sharing::kSubShareStop) {
            ++stops_;
            if (c->Head_r.ACK_b8) control_.sendAll(sharing::makeCastAnswer(*c, sharing::kSubShareStop).bytes());
            data_.close();
            streaming_ = false;
        }
    }
    void openData(const sharing::RCastDesktopInfo& request) {
        data_ = testsupport::PlainStream::connectTo(request.Port_u16, 2s);
        if (!data_) return;
        sharing::RCastDesktopInfo info = request;
        info.Sharer_ID_u64 = kSharerId;
        info.FrameRate_u8 = 30;
        info.PicWidth_u16 = kPictureWidth;
        info.PicHeight_u16 = kPictureHeight;
        data_.sendAll(sharing::makeCastDesktop(sharing::kSubOpenData, kComponentSharingSender, kComponentShareReceiver,
                                               info, 0, 1)
                          .bytes());
        const auto answer = data_.readExactly(sharing::kCastDesktopSize, 5s);
        const auto a = answer ? sharing::RMessage_CastDesktop::read(*answer) : std::nullopt;
        streaming_ = a && a->Head_r.SubType_e16 == sharing::kSubDataAccepted;
        next_ = 0;
    }
    void streamFrames() {
        if (!streaming_ || std::chrono::steady_clock::now() < nextFrame_) return;
        nextFrame_ = std::chrono::steady_clock::now() + 33ms;
        const size_t i = next_++ % stream_.packets.size();
        csrv::REncodedFrameHead head;
        head.FrameType_u8 = stream_.key[i] ? csrv::kFrameTypeKey : csrv::kFrameTypeOther;
        head.Count_u8 = static_cast<uint8_t>(next_);
        head.PicWidth_u16 = kPictureWidth;
        head.PicHeight_u16 = kPictureHeight;
        head.Size_n32 = static_cast<int32_t>(csrv::kFrameHeadSize + stream_.packets[i].size());
        Bytes frame;
        head.writeTo(frame);
        frame.insert(frame.end(), stream_.packets[i].begin(), stream_.packets[i].end());
        if (!data_.sendAll(frame, 2s)) streaming_ = false;
    }

    receivertest::EncodedStream stream_;
    testsupport::PlainDatagramSocket udp_;
    testsupport::PlainStream control_, data_;
    std::mutex mutex_;
    std::deque<Bytes> outbox_;
    std::atomic<bool> stop_{false}, loggedIn_{false}, streaming_{false};
    std::atomic<int> requests_{0}, stops_{0};
    size_t next_ = 0;
    std::chrono::steady_clock::time_point nextFrame_{};
    std::thread thread_;
};

bool near(uint32_t pixel, receivertest::Rgb c) {
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return std::abs(r - c.r) < 48 && std::abs(g - c.g) < 48 && std::abs(b - c.b) < 48;
}

class ShareReceiverProcess : public HostProcessTest {
protected:
    void SetUp() override {
        HostProcessTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(std::filesystem::exists(tree_.path() / kShareReceiverProgram)) << "the staged tree has no receiver";
        server_.emplace();
        wall_.emplace(1, 1, kWallWidth, kWallHeight);
        if (!wall_->started()) GTEST_SKIP() << wall_->failure();
        ::setenv("DISPLAY", wall_->display().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        startHost();
        ::unsetenv("DISPLAY");
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ASSERT_TRUE(testsupport::waitFor([] { return platform::isWindowPresent(kHostWindowCaption); }, 20s));
        ASSERT_TRUE(server_->login());
        ASSERT_TRUE(testsupport::waitFor([] { return platform::isWindowPresent(kShareReceiverWindowCaption); }, 20s))
            << "the host starts its share receiver";
    }
    // Waits for an input list that holds the sharer (or not).
    bool listed(bool present, std::chrono::milliseconds within = 20s) {
        return testsupport::waitFor([&] {
            const auto ids = server_->inputList(500ms);
            return ids && (std::find(ids->begin(), ids->end(), u"77") != ids->end()) == present;
        }, within);
    }
    // The screen's pixels at the quadrants' centres of the viewer.
    bool showsBlocks(const viewers::RWindowViwerInfo& v) {
        testsupport::XCanvas canvas{wall_->display()};
        if (!canvas.opened()) return false;
        const int left = static_cast<int>(v.FRect_Bounds_r.Left_f64 * kWallWidth);
        const int top = static_cast<int>(v.FRect_Bounds_r.Top_f64 * kWallHeight);
        const int width = static_cast<int>((v.FRect_Bounds_r.Right_f64 - v.FRect_Bounds_r.Left_f64) * kWallWidth);
        const int height = static_cast<int>((v.FRect_Bounds_r.Bottom_f64 - v.FRect_Bounds_r.Top_f64) * kWallHeight);
        return testsupport::waitFor([&] {
            const auto screen = canvas.readScreen({left, top, width, height});
            if (screen.size() != size_t(width) * height) return false;
            for (int q = 0; q < 4; ++q) {
                const int x = (q % 2) * width / 2 + width / 4, y = (q / 2) * height / 2 + height / 4;
                if (!near(screen[size_t(y) * width + x], receivertest::kQuadrants[q])) return false;
            }
            return true;
        }, 20s);
    }
    std::optional<viewers::RWindowViwerInfo> viewer(uint64_t id) {
        for (const auto& e : server_->viewers())
            if (e.info.ID_u64 == id) return e.info;
        return std::nullopt;
    }
    bool plays(uint64_t id, bool playing) {
        return testsupport::waitFor([&] {
            const auto v = viewer(id);
            return v && (v->Playing_b8 && v->PlayKind_Main_u8 == 4) == playing;
        }, 20s);
    }

    std::optional<testsupport::TestWall> wall_;
    std::optional<ControlServer> server_;  // opened inside the test's own network
};

TEST_F(ShareReceiverProcess, TheSharerIsListedPlaysIntoTheViewerAndFollowsItsOwnWish) {
    FakeSender sender;
    ASSERT_TRUE(sender.encoded());
    ASSERT_TRUE(testsupport::waitFor([&] { return sender.loggedIn(); }, 20s)) << "the receiver takes the login";
    ASSERT_TRUE(listed(true)) << "the host pushes the receiver's sharer to the control server";
    TDesktopSharerStore store(tree_.path() / "System/DIA/DIA.ifm");
    ASSERT_TRUE(testsupport::waitFor([&] { return store.Load() && store.Find(u"77"); }, 10s));
    EXPECT_EQ(store.Find(u"77")->Name_pc16, u"PC-7");

    const auto all = server_->viewers();
    ASSERT_FALSE(all.empty());
    const uint64_t id = all[0].info.ID_u64;
    common::ByteWriter play;
    play.u64(id);
    writeCountedString(play, u"77");
    server_->command(519, 4, play.take());
    ASSERT_TRUE(testsupport::waitFor([&] { return sender.streaming(); }, 20s)) << "the receiver asks for the stream";
    ASSERT_TRUE(plays(id, true));
    EXPECT_TRUE(showsBlocks(*viewer(id))) << "the sender's picture in the viewer's window";

    // The viewer shows it already: the sender's wish ends it.
    sender.connectWish();
    ASSERT_TRUE(plays(id, false));
    ASSERT_TRUE(testsupport::waitFor([&] { return !sender.streaming(); }, 20s));

    // Now the wish shows it in the active viewer, and a second one ends it.
    common::ByteWriter activate;
    activate.u64(id);
    server_->command(501, 0, activate.take());
    const int asked = sender.shareRequests();
    sender.connectWish();
    ASSERT_TRUE(plays(id, true));
    ASSERT_TRUE(testsupport::waitFor([&] { return sender.streaming() && sender.shareRequests() > asked; }, 20s));
    EXPECT_TRUE(showsBlocks(*viewer(id)));
    sender.connectWish();
    EXPECT_TRUE(plays(id, false));
    EXPECT_TRUE(testsupport::waitFor([&] { return !sender.streaming(); }, 20s));

    // Played again: the receiver's query names the active viewer and its
    // window, and an end of the share for that window stops the viewer.
    common::ByteWriter again;
    again.u64(id);
    writeCountedString(again, u"77");
    server_->command(519, 4, again.take());
    ASSERT_TRUE(plays(id, true));
    testsupport::PlainDatagramSocket receiverSide;
    std::optional<sharing::RMessage_ViewerAnswer> answer;
    ASSERT_TRUE(testsupport::waitFor([&] {
        receiverSide.sendTo(testsupport::loopbackAddress(36963), sharing::makeViewerQuery());
        const auto got = receiverSide.receive(500ms);
        if (got) answer = sharing::RMessage_ViewerAnswer::read(*got);
        return answer.has_value();
    }, 10s));
    EXPECT_EQ(answer->ViewerID_u64, id);
    ASSERT_NE(answer->ViewerWindow_u64, 0u);
    common::ByteWriter ended;
    makeHead(kMainCommand, 804, kComponentSharingSender, kComponentHost, 0).writeTo(ended);
    ended.u64(0);
    ended.u32(static_cast<uint32_t>(answer->ViewerWindow_u64));
    ended.u32(0);
    writeCountedString(ended, u"77");
    Bytes endedBytes = ended.take();
    endedBytes[4] = static_cast<uint8_t>(endedBytes.size());
    ASSERT_TRUE(receiverSide.sendTo(testsupport::loopbackAddress(36963), endedBytes));
    EXPECT_TRUE(plays(id, false)) << "the end of the share stops the viewer";
}

TEST_F(ShareReceiverProcess, AKilledReceiverIsStartedAgainAndABadListChangesNothing) {
    FakeSender sender;
    ASSERT_TRUE(testsupport::waitFor([&] { return sender.loggedIn(); }, 20s));
    ASSERT_TRUE(listed(true));

    // A list that does not read whole, as from the receiver: the count says two.
    auto bad = sharing::makeSharerList({{78, false, 0, u"PC-8"}}).bytes();
    bad[20] = 2;
    testsupport::PlainDatagramSocket fake;
    ASSERT_TRUE(fake.sendTo(testsupport::loopbackAddress(36963), bad));
    // Each login takes the lists afresh: the sharer is still there, nothing else.
    ASSERT_TRUE(server_->login());
    const auto ids = server_->inputList(10s);
    ASSERT_TRUE(ids);
    EXPECT_EQ(*ids, std::vector<std::u16string>{u"77"});

    const auto first = platform::windowOwnerPid(kShareReceiverWindowCaption);
    ASSERT_TRUE(first);
    ASSERT_TRUE(platform::endProcess(*first, 5s));
    EXPECT_TRUE(testsupport::waitFor([&] {
        const auto again = platform::windowOwnerPid(kShareReceiverWindowCaption);
        return again && *again != *first;
    }, 30s)) << "the host starts its receiver again";
}

}  // namespace
