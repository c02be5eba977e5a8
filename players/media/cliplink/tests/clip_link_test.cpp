// The link threads against the fake peers in a network of their own, with a
// stand-in form that records what the threads post to it.
#include <gtest/gtest.h>

#include <bit>
#include <mutex>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "common/base/window_messages.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "players/media/cliplink/clip_link.h"
#include "testsupport/bytes_at.h"
#include "testsupport/fake_peers.h"
#include "testsupport/loopback.h"
#include "testsupport/private_network.h"
#include "testsupport/qt_app.h"

namespace cliplink {
namespace {

using namespace std::chrono_literals;
using testsupport::at;
using testsupport::FakePeer;
using Bytes = std::vector<uint8_t>;

constexpr const char* kOutsideAddress = "10.200.0.1";  // the private network's veth end

// Records the link's posts as the player's form would take them.
class StandInForm {
public:
    // The link's threads post, but a post is recorded only when the test's thread delivers events,
    // as waitForPosts does. That is why the vector needs no lock, and why a test must keep
    // delivering to see new posts.
    StandInForm() : receiver_("clip-form") {
        for (int m : {kMsgClipQuit, kMsgClipController, kMsgClipPlay})
            receiver_.table().route(m, [this](platform::MessageEvent& e) {
                posts.push_back({e.message(), static_cast<uint32_t>(e.wParam()), static_cast<int32_t>(e.lParam())});
            });
    }
    QObject* object() { return &receiver_; }
    // True once at least n posts are in; more may have come with them, so tests compare the whole
    // list afterwards.
    bool waitForPosts(size_t n, std::chrono::milliseconds timeout) {
        return testsupport::waitDelivering([&] { return posts.size() >= n; }, timeout);
    }
    size_t count(int message) const {
        return static_cast<size_t>(std::count_if(posts.begin(), posts.end(),
                                                 [&](const ClipPost& p) { return p.message == message; }));
    }
    std::vector<ClipPost> posts;

private:
    platform::MessageReceiver receiver_;
};

// Gives 0 for a datagram too short to hold the 24-byte head, which matches none of the subtypes
// these tests look for.
uint16_t subTypeOf(const Bytes& b) { return b.size() >= 24 ? at<uint16_t>(b, 10) : 0; }

// Keeps arrival order and drops what is not asked for: from 6004, 478, 214 with keep {478, 214}
// comes {478, 214}. Heartbeats run on their own clock and would otherwise disturb the expected
// sequences.
std::vector<uint16_t> subTypes(const std::vector<Bytes>& datagrams, std::initializer_list<uint16_t> keep) {
    std::vector<uint16_t> out;
    for (const auto& d : datagrams)
        for (uint16_t k : keep)
            if (subTypeOf(d) == k) out.push_back(k);
    return out;
}

// The size in the head takes in the body, so a 610 with an 8-byte target says 32. The default
// sender 30006 is the host; tests pass 30007 to speak as the sub-controller.
Bytes command(uint16_t subType, int16_t value16 = 0, uint8_t kind = 0, Bytes body = {}, uint16_t sender = 30006) {
    RMessageHead_Head head = makeHead(kMainCommand, subType, sender, kComponentMediaPlayer,
                                      static_cast<uint32_t>(24 + body.size()), 18);
    head.Head_r.Kind_u8 = kind;
    head.Value_n16 = value16;
    auto b = head.bytes();
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// The head states the same size as the datagram really has, so an answer of 63 or 65 bytes is
// wrong in its length and not by contradicting itself.
Bytes subControllerAnswer(uint64_t playHandle, uint64_t id, size_t size = 64) {
    Bytes a = makeHead(kMainQuery, 478, kComponentSubController, kComponentMediaPlayer, static_cast<uint32_t>(size),
                       18)
                  .bytes();
    a.resize(size, 0);
    // The second id ends at byte 48; a shorter answer, such as one of 24 bytes, goes out without
    // ids.
    if (size >= 48) {
        std::memcpy(a.data() + 24, &playHandle, 8);
        std::memcpy(a.data() + 40, &id, 8);
    }
    return a;
}

// A bare head: the tests send 0 to accept a status and -1 to refuse it.
Bytes statusAck(int16_t value16) {
    auto head = makeHead(kMainQuery, 214, kComponentSubController, kComponentMediaPlayer, 24, 18);
    head.Value_n16 = value16;
    return head.bytes();
}

class Link : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
        testsupport::coreApp();
        // The fake host must be up before a link starts, because the link quits when the host's
        // window or mutex is gone.
        host_ = std::make_unique<FakePeer>(testsupport::fakeHostRole());
        ASSERT_TRUE(host_->ok());
    }
    ClipLinkSetup setup() {
        ClipLinkSetup s;
        s.form = form_.object();
        s.formWindow = 0x3a00007;
        s.viewerId = 4242;
        // Needs all 64 bits, so the heartbeat test would notice a value cut to 32 on the way.
        s.userData = 0xfffffffffffffff9ull;
        s.volume = 60;
        s.mediaFile = u"/d/clip.mp4";
        // Records the call instead of ending the process, so the test lives on to check it.
        s.terminate = [this] { terminated_ = true; };
        return s;
    }
    // The state must be filled in before this call where a test depends on it, since the link's
    // threads read it from here on.
    void start(ClipLinkSetup s) {
        link_ = std::make_unique<TClipLink>(state_, std::move(s));
        link_->StartInterflow();
        link_->StartReceiveMsgHeart();
    }
    // The link goes first, while the form, state and flag it refers to still exist. Left to member
    // destruction, terminated_ would go before it.
    void TearDown() override { link_.reset(); }

    StandInForm form_;
    TClipFormState state_;
    std::unique_ptr<FakePeer> host_;
    std::unique_ptr<TClipLink> link_;
    std::atomic<bool> terminated_{false};
};

TEST_F(Link, OnlyTheHostGetsAHeartbeatEveryFiveSeconds) {
    start(setup());
    ASSERT_TRUE(host_->waitForDatagrams(1, 2s));
    // Read after the first heartbeat was noticed, so the measured gap can come out a little under
    // five seconds; the bound of 4900 ms leaves room for that. The 7 s wait is the upper bound.
    const uint64_t first = platform::GetTickCount64();
    ASSERT_TRUE(host_->waitForDatagrams(2, 7s));
    const uint64_t gap = platform::GetTickCount64() - first;
    EXPECT_GE(gap, 4900u);
    const auto got = host_->received();
    // No other peer runs here, so exactly two datagrams also shows that the host is sent nothing
    // but heartbeats.
    ASSERT_EQ(got.size(), 2u) << "no status, registration or anything else";
    for (const auto& b : got) {
        ASSERT_EQ(b.size(), 56u);
        EXPECT_EQ(subTypeOf(b), 6004);
        EXPECT_EQ(at<uint16_t>(b, 16), 30006);
        EXPECT_EQ(at<int16_t>(b, 18), 60);
        EXPECT_EQ(at<uint64_t>(b, 24), 0x3a00007u);
        EXPECT_EQ(at<uint64_t>(b, 32), 0xfffffffffffffff9ull);
        EXPECT_EQ(at<uint64_t>(b, 48), 4242u);
    }
    EXPECT_TRUE(form_.posts.empty());
}

// A sub-controller that registers the player but never acknowledges a status:
// the third silent cycle in a row takes the registration back.
TEST_F(Link, SilentSubControllerRegistersAgainEveryThirdCycle) {
    FakePeer sub(testsupport::fakeSubControllerRole());
    ASSERT_TRUE(sub.ok());
    sub.answerWith([](const Bytes& d) -> std::vector<Bytes> {
        if (subTypeOf(d) == 478) return {subControllerAnswer(0x77, 0x99)};
        return {};
    });
    start(setup());
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return subTypes(sub.received(), {478}).size() >= 3; }, 20s));
    const auto order = subTypes(sub.received(), {478, 214});
    // Three unanswered statuses follow each registration before the next one. The third 478 closes
    // the second round, which shows that the count of silent cycles starts anew.
    const std::vector<uint16_t> expected{478, 214, 214, 214, 478, 214, 214, 214, 478};
    ASSERT_GE(order.size(), expected.size());
    EXPECT_EQ(std::vector<uint16_t>(order.begin(), order.begin() + expected.size()), expected);
    const auto all = sub.received();
    const auto status = std::find_if(all.begin(), all.end(), [](const Bytes& b) { return subTypeOf(b) == 214; });
    ASSERT_NE(status, all.end());
    EXPECT_EQ(status->size(), 66u);
    EXPECT_EQ((*status)[8], 1) << "the sub-controller's copy asks for an answer";
}

TEST_F(Link, NegativeAcknowledgementRegistersAgainAtOnce) {
    FakePeer sub(testsupport::fakeSubControllerRole());
    ASSERT_TRUE(sub.ok());
    sub.answerWith([](const Bytes& d) -> std::vector<Bytes> {
        if (subTypeOf(d) == 478) return {subControllerAnswer(0x77, 0x99)};
        // A value of -1 refuses the status, so one is enough to register again, where silence
        // takes three cycles.
        if (subTypeOf(d) == 214) return {statusAck(-1)};
        return {};
    });
    start(setup());
    ASSERT_TRUE(testsupport::waitFor([&] { return subTypes(sub.received(), {478}).size() >= 3; }, 10s));
    const auto order = subTypes(sub.received(), {478, 214});
    const std::vector<uint16_t> expected{478, 214, 478, 214, 478};
    EXPECT_EQ(std::vector<uint16_t>(order.begin(), order.begin() + 5), expected);
}

TEST_F(Link, AcknowledgedStatusKeepsTheRegistration) {
    FakePeer sub(testsupport::fakeSubControllerRole());
    ASSERT_TRUE(sub.ok());
    sub.answerWith([](const Bytes& d) -> std::vector<Bytes> {
        if (subTypeOf(d) == 478) return {subControllerAnswer(0x77, 0x99)};
        if (subTypeOf(d) == 214) return {statusAck(0)};
        return {};
    });
    // Set before the start so that the first status already carries them; the test reads that one
    // back at offsets 40 and 60.
    state_.durationMs = 3723000;
    state_.state = 1;
    start(setup());
    // Five statuses are more than the three silent cycles that would bring a new registration, so
    // a single 478 shows that the answers count.
    ASSERT_TRUE(testsupport::waitFor([&] { return subTypes(sub.received(), {214}).size() >= 5; }, 10s));
    EXPECT_EQ(subTypes(sub.received(), {478}).size(), 1u);
    const auto all = sub.received();
    const auto status = std::find_if(all.begin(), all.end(), [](const Bytes& b) { return subTypeOf(b) == 214; });
    ASSERT_EQ(status->size(), 66u);
    EXPECT_EQ(at<int64_t>(*status, 40), 3723000);
    EXPECT_EQ(at<float>(*status, 56), 1.0f);
    EXPECT_EQ(at<int32_t>(*status, 60), 1);
    EXPECT_EQ(link_->ControlerID_QFW_u64m.load(), 0x99u);
    EXPECT_EQ(link_->ControlerPlayHandle_QFW_u64m.load(), 0x77u);
}

// The name becomes the end of the test's name; size is the length of the whole answer, head
// included.
struct RefusalRow {
    const char* name;
    size_t size;
};
class RegistrationRefusal : public Link, public ::testing::WithParamInterface<RefusalRow> {};

// An answer one byte short or long is a refusal: no status goes out, and the
// next cycle registers again.
TEST_P(RegistrationRefusal, SendsNoStatusAndRegistersAgain) {
    FakePeer sub(testsupport::fakeSubControllerRole());
    ASSERT_TRUE(sub.ok());
    const size_t size = GetParam().size;
    sub.answerWith([size](const Bytes& d) -> std::vector<Bytes> {
        if (subTypeOf(d) == 478) return {subControllerAnswer(0x77, 0x99, size)};
        return {};
    });
    start(setup());
    ASSERT_TRUE(testsupport::waitFor([&] { return subTypes(sub.received(), {478}).size() >= 3; }, 10s));
    // The sub-controller gets no heartbeat either: a refused answer leaves it unregistered, and
    // the id stays 0.
    EXPECT_TRUE(subTypes(sub.received(), {214, 6004}).empty());
    EXPECT_EQ(link_->ControlerID_QFW_u64m.load(), 0u);
}
INSTANTIATE_TEST_SUITE_P(Lengths, RegistrationRefusal,
                         ::testing::Values(RefusalRow{"OneShort", 63}, RefusalRow{"OneLong", 65},
                                           RefusalRow{"HeadOnly", 24}),
                         [](const auto& info) { return std::string(info.param.name); });

// The host's commands reach the form over real sockets; the test's own socket
// plays the host's port, the fake host holds its window and mutex.
class HostCommands : public Link {
protected:
    void SetUp() override {
        Link::SetUp();
        // A skip or fatal failure in the base returns from the base's SetUp alone, so it has to be
        // asked for here; otherwise a link would start without its network or host.
        if (IsSkipped() || HasFatalFailure()) return;
        auto s = setup();
        // Made inside the private network, where the link sends.
        hostPortOwner_ = std::make_unique<testsupport::PlainDatagramSocket>();
        // Turns the link's host traffic to the test's socket, while the fake host still satisfies
        // the checks on window and mutex.
        s.ports.host = hostPort_().port();
        start(std::move(s));
        // The first heartbeat tells where the player listens; commands are sent back to that
        // address.
        const auto beat = hostPort_().receive(3s, &player_);
        ASSERT_TRUE(beat);
        ASSERT_EQ(beat->size(), 56u);
    }
    void send(const Bytes& b) { ASSERT_TRUE(hostPort_().sendTo(player_, b)); }
    // A good command after a bad one: once it is there, the bad one would have been too.
    void expectOnlyTheMarker() {
        // A 603 with a non-zero value posts a controller message with 1. The whole list is
        // compared, so a post from the earlier command would fail the test.
        send(command(603, 1));
        ASSERT_TRUE(form_.waitForPosts(1, 2s));
        EXPECT_EQ(form_.posts, (std::vector<ClipPost>{{kMsgClipController, 0, 1}}));
    }
    testsupport::PlainDatagramSocket& hostPort_() { return *hostPortOwner_; }
    std::unique_ptr<testsupport::PlainDatagramSocket> hostPortOwner_;
    sockaddr_in player_{};
};

TEST_F(HostCommands, HideShowAndVolume) {
    // Volume commands from the host are ignored while no sound is open, so without this the two
    // 615s would post nothing.
    state_.audioOpen = true;
    send(command(602));
    // Any non-zero value counts as show: 5 posts 1, while 0 posts 2. For the 615s below, kind 0
    // posts -1 and kind 1 posts 0, each with the volume 30.
    send(command(603, 5));
    send(command(603, 0));
    send(command(615, 30, 0));
    send(command(615, 30, 1));
    ASSERT_TRUE(form_.waitForPosts(5, 3s));
    EXPECT_EQ(form_.posts, (std::vector<ClipPost>{{kMsgClipController, 0, 0},
                                                  {kMsgClipController, 0, 1},
                                                  {kMsgClipController, 0, 2},
                                                  {kMsgClipPlay, 30, -1},
                                                  {kMsgClipPlay, 30, 0}}));
}

TEST_F(HostCommands, VolumeIgnoredWithoutSound) {
    send(command(615, 30, 0));
    expectOnlyTheMarker();
}

TEST_F(HostCommands, UnsignedCommandChangesNothing) {
    auto b = command(602);
    // Changes the low byte of the mark from 0x57 to 0x58; the rest stays a valid 602.
    b[0] = 0x58;
    send(b);
    expectOnlyTheMarker();
    EXPECT_EQ(link_->dropped(), 1u);
}

TEST_F(HostCommands, CommandFromOutsideLoopbackChangesNothing) {
    testsupport::PlainDatagramSocket outside(kOutsideAddress);
    // A well-formed quit, so its source address is the sole reason to refuse it.
    const auto b = command(600);
    ASSERT_TRUE(outside.sendTo(player_, b));
    // Two sockets give no order between their datagrams, so the drop is awaited before the marker
    // is sent from the other one.
    ASSERT_TRUE(testsupport::waitFor([&] { return link_->dropped() == 1; }, 2s));
    expectOnlyTheMarker();
}

TEST_F(HostCommands, QuitIsTheLastThingRead) {
    send(command(600));
    ASSERT_TRUE(form_.waitForPosts(1, 2s));
    send(command(602));
    // The heartbeat stops too: none comes within the next 5 s.
    EXPECT_FALSE(hostPort_().receive(6s));
    // Delivers whatever the 602 might have posted; without it the list could look right just
    // because nothing was delivered.
    QCoreApplication::processEvents();
    EXPECT_EQ(form_.posts, (std::vector<ClipPost>{{kMsgClipQuit, 0, 0}}));
}

TEST_F(HostCommands, VolumeReportGoesToTheHostsPort) {
    link_->SendVolumeValueToQDMX(true, 35);
    std::optional<Bytes> got;
    // Heartbeats of 56 bytes arrive at the same port, so up to three datagrams are read to find
    // the one of 33.
    for (int i = 0; i < 3 && (!got || got->size() != 33); ++i) got = hostPort_().receive(2s);
    ASSERT_TRUE(got);
    ASSERT_EQ(got->size(), 33u);
    EXPECT_EQ((*got)[3], 1);
    EXPECT_EQ(at<uint64_t>(*got, 24), 4242u);
    EXPECT_EQ((*got)[32], 35);
}

// The sub-controller answers its heartbeat with its commands, as to any sender.
TEST_F(Link, SubControllerCommandsReachTheForm) {
    FakePeer sub(testsupport::fakeSubControllerRole());
    ASSERT_TRUE(sub.ok());
    common::ByteWriter target, speed;
    target.i64(777000);
    // The speed travels as the bits of a float, and the form gets those same bits as the post's
    // first parameter.
    speed.u32(std::bit_cast<uint32_t>(2.0f));
    const std::vector<Bytes> commands{command(610, 0, 0, target.take(), 30007),
                                      command(611, 0, 0, speed.take(), 30007), command(612, 0, 0, {}, 30007),
                                      command(614, 0, 0, {}, 30007), command(615, 300, 1, {}, 30007),
                                      command(602, 0, 0, {}, 30007)};
    sub.answerWith([&](const Bytes& d) -> std::vector<Bytes> {
        if (subTypeOf(d) == 478) return {subControllerAnswer(0x77, 0x99)};
        if (subTypeOf(d) == 214) return {statusAck(0)};
        if (subTypeOf(d) == 6004) return commands;
        return {};
    });
    // With a seek pending, the 610 just stores its target and posts nothing of its own.
    state_.seekPending = true;
    start(setup());
    ASSERT_TRUE(form_.waitForPosts(4, 5s));
    // Six commands make four posts: the 610 is stored and the 602 from this sender posts nothing.
    // The extra 300 ms lets a stray post show before the lists are compared.
    testsupport::waitDelivering([] { return false; }, 300ms);
    EXPECT_EQ(state_.ToPosition_n64m.load(), 777000) << "a pending seek picks the target up";
    // The volume of 300 arrives as 100, the upper limit.
    EXPECT_EQ(form_.posts, (std::vector<ClipPost>{{kMsgClipPlay, std::bit_cast<uint32_t>(2.0f), 3},
                                                  {kMsgClipPlay, 0, 1},
                                                  {kMsgClipPlay, 0, 2},
                                                  {kMsgClipPlay, 100, 0}}));
}

TEST_F(Link, QuitNoticeGoesToTheRegisteredPeers) {
    FakePeer sub(testsupport::fakeSubControllerRole());
    ASSERT_TRUE(sub.ok());
    sub.answerWith([](const Bytes& d) -> std::vector<Bytes> {
        if (subTypeOf(d) == 478) return {subControllerAnswer(0x77, 0x99)};
        if (subTypeOf(d) == 214) return {statusAck(0)};
        return {};
    });
    start(setup());
    // A heartbeat reaches the sub-controller after its registration is answered, so from here on
    // the link has a peer to notify and an id to send.
    ASSERT_TRUE(testsupport::waitFor([&] { return !subTypes(sub.received(), {6004}).empty(); }, 5s));
    link_->SendQuitNotice();
    ASSERT_TRUE(testsupport::waitFor([&] { return !subTypes(sub.received(), {600}).empty(); }, 2s));
    const auto all = sub.received();
    const auto quit = std::find_if(all.begin(), all.end(), [](const Bytes& b) { return subTypeOf(b) == 600; });
    ASSERT_EQ(quit->size(), 48u);
    EXPECT_EQ(at<uint64_t>(*quit, 24), 0x99u);
    EXPECT_EQ(at<uint64_t>(*quit, 32), 0x3a00007u);
    EXPECT_EQ(at<uint64_t>(*quit, 40), 4242u);
}

TEST_F(Link, ClientSizeChangePostsARelayout) {
    std::mutex m;
    platform::WindowSize size{800, 600};
    auto s = setup();
    s.viewerClientSize = [&]() -> std::optional<platform::WindowSize> {
        // The link calls this from its own thread while the test changes the size, hence the lock.
        std::lock_guard lock(m);
        return size;
    };
    // The size is followed for a docked player, so this is set before the link starts.
    state_.Docked_b8m = true;
    start(std::move(s));
    // The first size read already differs from what is recorded, so it posts a relayout as well;
    // the change below is the second post.
    ASSERT_TRUE(form_.waitForPosts(1, 2s));
    EXPECT_EQ(state_.recordedClientSize(), (platform::WindowSize{800, 600}));
    {
        std::lock_guard lock(m);
        size = {1024, 300};
    }
    ASSERT_TRUE(form_.waitForPosts(2, 2s));
    EXPECT_EQ(state_.recordedClientSize(), (platform::WindowSize{1024, 300}));
    EXPECT_EQ(form_.posts.back(), (ClipPost{kMsgClipController, 0, 100}));
    testsupport::waitDelivering([] { return false; }, 300ms);
    EXPECT_EQ(form_.posts.size(), 2u) << "an unchanged size posts nothing";
    link_.reset();  // before the size it reads goes
}

TEST_F(Link, HostWindowGoneQuits) {
    start(setup());
    ASSERT_TRUE(host_->waitForDatagrams(1, 2s));
    host_->vanishWindow();
    // The quit is repeated while the form does not act on it, so the test looks at the first post
    // and not at their number.
    ASSERT_TRUE(form_.waitForPosts(1, 30s));
    EXPECT_EQ(form_.posts.front(), (ClipPost{kMsgClipQuit, 0, 0}));
}

TEST_F(Link, FormIgnoringTheQuitEndsAfterMoreThanThirtyChecks) {
    start(setup());
    ASSERT_TRUE(host_->waitForDatagrams(1, 2s));
    host_->vanishWindow();
    ASSERT_TRUE(testsupport::waitDelivering([&] { return terminated_.load(); }, 15s));
    // Delivers posts still queued when terminate was called. As terminate merely sets a flag here,
    // this would also let a further quit show.
    testsupport::waitDelivering([] { return false; }, 100ms);
    // Thirty ignored quits are tolerated and the 31st is the last.
    EXPECT_EQ(form_.count(kMsgClipQuit), 31u);
}

TEST_F(Link, HostMutexGoneQuits) {
    start(setup());
    ASSERT_TRUE(host_->waitForDatagrams(1, 2s));
    // The host's window stays, so the missing mutex alone must bring the quit.
    host_->vanishMutex();
    ASSERT_TRUE(form_.waitForPosts(1, 3s));
    EXPECT_EQ(form_.posts.front(), (ClipPost{kMsgClipQuit, 0, 0}));
}

}  // namespace
}  // namespace cliplink
