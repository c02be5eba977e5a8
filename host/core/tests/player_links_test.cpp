// The media and picture proxies with the stand-in players: what each player
// is started with, how its heartbeats link it (or tell it to quit), and what
// the proxies send it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEnterEvent>

#include "host/contents/image_shower.h"
#include "host/contents/media_file_player.h"
#include "host/contents/player_commands.h"
#include "host/core/tests/player_rig.h"
#include "host/core/port/viewer_command_dispatch.h"
#include "host/viewers/viewer/window_viewer.h"
#include "platform/process.h"
#include "platform/text.h"
#include "testsupport/row_name.h"

namespace playertest {
namespace {

std::u16string u16(const fs::path& p) { return platform::toUtf16(p.string()); }

class PlayerLinks : public PlayerRigTest {
protected:
    contents::TMediaFilePlayer* media() { return contents::mediaPlayerOf(&viewer()); }
    contents::TImageShower* shower() { return contents::imageShowerOf(&viewer()); }
    bool playMedia(const fs::path& file, bool sound = true, uint8_t volume = 77) {
        return viewers::isStarted(viewer().StartPlay_MediaFile(u16(file), true, sound, volume, false));
    }
    bool linked(const sockaddr_in& peer) { return waitDelivering([&] { return contents::peerKnown(peer); }); }
    // "kind <k> value <v> size <n>" of what a stand-in got from its proxy
    // (the port's own answers to heartbeats left out).
    std::vector<std::string> received(const std::string& name, uint16_t subType) {
        const std::string port = " from " + std::to_string(port_->manager->Settings().commandPort);
        std::vector<std::string> out;
        for (const auto& l : logged(logOf(name), "recv " + std::to_string(subType) + " ")) {
            const size_t at = l.find(" from ");
            if (l.substr(at) != port) out.push_back(l.substr(0, at));
        }
        return out;
    }
};

TEST_F(PlayerLinks, ClipdeckGetsItsExactFieldsAndIsSteeredOnceLinked) {
    const auto file = mediaFile("a clip.mp4");
    ASSERT_TRUE(playMedia(file));
    auto* p = media();
    ASSERT_NE(p, nullptr);
    const std::string expected = "qvrPlayer_42;" + std::to_string(static_cast<uint64_t>(viewer().winId())) + ";" +
                                 file.string() + ";1;1;77;" + std::to_string(viewer().ID_u64p()) + ";" +
                                 std::to_string(p->UserToken_u32p()) + ";";
    ASSERT_TRUE(waitDelivering([&] { return !logged(logOf("clipdeck"), "arg ").empty(); }));
    EXPECT_EQ(logged(logOf("clipdeck"), "arg "), std::vector<std::string>{expected});
    ASSERT_TRUE(linked(p->PeerAddrIn_rp()));
    EXPECT_EQ(p->MediaPlayer_MessageHandle_u64p(), 0x10000000u + static_cast<uint64_t>(p->Child().pid));
    EXPECT_EQ(p->MediaPlayer_UserData_u64p(), p->UserToken_u32p());

    viewer().SetVolume_MediaFile(true, 90);
    viewer().SetVolume_MediaFile(false, 30);
    // The wall PC's pointer leaves the viewer and comes back: the player shows its controls.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&viewer(), &leave);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&viewer(), &enter);
    ASSERT_TRUE(waitDelivering([&] { return received("clipdeck", 603).size() == 1; }));
    EXPECT_EQ(received("clipdeck", 615), (std::vector<std::string>{"kind 1 value 90 size 24", "kind 0 value 30 size 24"}));
    EXPECT_EQ(received("clipdeck", 603), std::vector<std::string>{"kind 0 value 1 size 24"});

    const auto child = p->Child();
    viewer().StopPlay(false);
    EXPECT_TRUE(waitDelivering([&] { return !contents::TPlayerLauncher::isRunning(child); }));
    EXPECT_EQ(received("clipdeck", 600).size(), 3u);
}

TEST_F(PlayerLinks, PicturePlayerGetsItsExactFieldsAndClearEndsThatChildOnly) {
    install("Bin/HApp", "pictureplayer", "IGNOREQUIT=1\n");
    // Another program of the same name that a caption or handle could point at.
    install("Bin/Other", "pictureplayer", "SILENT=1\n");
    const auto impostor = platform::spawnProcess(host_.path() / "Bin/Other/pictureplayer",
                                                 {"kwxImageShower_1;1;/x.png;1;1;"});
    ASSERT_TRUE(impostor);
    const auto file = mediaFile("photo.png");
    ASSERT_TRUE(viewers::isStarted(viewer().ShowPicture(u16(file), false)));
    auto* s = shower();
    ASSERT_NE(s, nullptr);
    const std::string expected = "kwxImageShower_42;" + std::to_string(static_cast<uint64_t>(s->winId())) + ";" +
                                 file.string() + ";" + std::to_string(viewer().ID_u64p()) + ";" +
                                 std::to_string(s->UserToken_u32p()) + ";";
    ASSERT_TRUE(linked(s->PeerAddrIn_rp()));
    const auto args = logged(logOf("pictureplayer"), "arg ");
    EXPECT_NE(std::find(args.begin(), args.end(), expected), args.end()) << "started with another line";
    ASSERT_NE(s->CoverPanel_tp(), nullptr);
    EXPECT_TRUE(s->CoverPanel_tp()->shown()) << "the mouse must reach the viewer";

    const auto child = s->Child();
    viewer().StopPlay(false);
    EXPECT_TRUE(waitDelivering([&] { return !contents::TPlayerLauncher::isRunning(child); }, 5s))
        << "a player that hangs is ended after its grace";
    EXPECT_EQ(received("pictureplayer", 650).size(), 3u);
    EXPECT_TRUE(platform::isProcessRunning(impostor.pid));
    platform::endProcess(impostor.pid, 2s);
}

TEST_F(PlayerLinks, PictureCommandsKeepTheirConditions) {
    const auto file = mediaFile("one.png");
    ASSERT_TRUE(viewers::isStarted(viewer().ShowPicture(u16(file), false)));
    auto* s = shower();
    ASSERT_TRUE(linked(s->PeerAddrIn_rp()));
    // A missing file sends nothing and keeps the name.
    EXPECT_FALSE(s->ReshowImage(u16(host_.path() / "gone.png")));
    EXPECT_EQ(s->ImageFile_s16p(), u16(file));
    const auto other = mediaFile("another picture.jpg");
    EXPECT_EQ(viewer().ShowPicture(u16(other), false), viewers::PlayResult::Started) << "in place";
    EXPECT_EQ(s, shower());
    s->LockPaint();
    s->LockPaint();
    s->UnlockPaint();
    s->UnlockPaint();
    s->ResetViewerID(0x1122334455667788ULL);
    viewer().resize(viewer().width() - 10, viewer().height());
    ASSERT_TRUE(waitDelivering([&] { return received("pictureplayer", 655).size() == 1; }));
    const auto n = u16(other).size();
    EXPECT_EQ(received("pictureplayer", 651),
              std::vector<std::string>(2, "kind 0 value 0 size " + std::to_string(28 + 2 * n)));
    EXPECT_EQ(received("pictureplayer", 653).size(), 1u);
    EXPECT_EQ(received("pictureplayer", 654).size(), 1u);
    EXPECT_EQ(received("pictureplayer", 655), std::vector<std::string>{"kind 0 value 0 size 32"});
    EXPECT_EQ(received("pictureplayer", 652).size() % 2, 0u);
    EXPECT_GE(received("pictureplayer", 652).size(), 2u);
    EXPECT_EQ(s->ImageFile_s16p(), u16(other));
}

TEST_F(PlayerLinks, ASemicolonInThePathStartsNothing) {
    const auto file = mediaFile("a;b.mp4");
    EXPECT_EQ(viewer().StartPlay_MediaFile(u16(file), false, true, 5, false), viewers::PlayResult::ContentFailed);
    EXPECT_EQ(viewer().ShowPicture(u16(file), false), viewers::PlayResult::ContentFailed);
    EXPECT_EQ(launcher_->nextUserToken(), 3u) << "two proxies were made";
    waitDelivering([] { return false; }, 300ms);
    EXPECT_FALSE(fs::exists(logOf("clipdeck")));
    EXPECT_FALSE(fs::exists(logOf("pictureplayer")));
}

TEST_F(PlayerLinks, AVolumeBeforeTheFirstHeartbeatChangesNothing) {
    install("Bin/Ruqo", "clipdeck", "SILENT=1\n");
    ASSERT_TRUE(playMedia(mediaFile("c.mp4")));
    ASSERT_TRUE(waitDelivering([&] { return !logged(logOf("clipdeck"), "arg ").empty(); }));
    viewer().SetVolume_MediaFile(true, 200);
    EXPECT_EQ(media()->Volume_u8p(), 0);
    waitDelivering([] { return false; }, 300ms);
    EXPECT_TRUE(received("clipdeck", 615).empty());
}

// Replay (row 601 of the wall commands) starts the same caption again with
// another volume; the old player's heartbeats are ignored until the new one's first.
TEST_F(PlayerLinks, ReplayKeepsTheCaptionAndIgnoresTheReplacedWindow) {
    ASSERT_TRUE(playMedia(mediaFile("r.mp4"), true, 10));
    auto* p = media();
    ASSERT_TRUE(linked(p->PeerAddrIn_rp()));
    const uint64_t old = p->MediaPlayer_MessageHandle_u64p();
    // The replay request, as clipdeck sends it: its heartbeat's layout.
    common::ByteWriter w;
    auto head = makeHead(kMainCommand, 601, kComponentMediaPlayer, kComponentHost, 56, kVersionServerAndPlayers);
    head.Value_n16 = 0x0150;  // volume 0x50 in the low byte
    head.writeTo(w);
    w.u64(old);
    w.u64(p->UserToken_u32p());
    w.u64(0);
    w.u64(viewer().ID_u64p());
    ViewerCommandDispatch dispatch(*wall_->engine, nullptr, {});
    ASSERT_TRUE(dispatch.dispatch(w.take()));
    EXPECT_TRUE(p->Replayed_b8p());
    EXPECT_EQ(p->MediaPlayer_MessageHandle_Old_u64p(), old);

    // The replaced window, heard again, is ignored.
    const testsupport::PlainDatagramSocket forger;
    common::ByteWriter beat;
    makeHead(kMainForward, 6004, kComponentMediaPlayer, kComponentHost, 56, kVersionServerAndPlayers).writeTo(beat);
    beat.u64(old);
    beat.u64(p->UserToken_u32p());
    beat.u64(0);
    beat.u64(viewer().ID_u64p());
    ASSERT_TRUE(send(forger, beat.take()));
    EXPECT_TRUE(collect(forger, 300ms).empty());
    EXPECT_EQ(links_->stats().replacedIgnored, 1u);

    ASSERT_TRUE(waitDelivering([&] { return !p->Replayed_b8p() && contents::peerKnown(p->PeerAddrIn_rp()); }));
    EXPECT_NE(p->MediaPlayer_MessageHandle_u64p(), old);
    const auto args = logged(logOf("clipdeck"), "arg ");
    ASSERT_EQ(args.size(), 2u);
    const std::string tail = ";" + std::to_string(viewer().ID_u64p()) + ";" + std::to_string(p->UserToken_u32p()) + ";";
    EXPECT_EQ(args[1].substr(0, 13), "qvrPlayer_42;");
    EXPECT_NE(args[1].find(";1;1;80" + tail), std::string::npos) << args[1];
    EXPECT_NE(args[0].find(";1;1;10" + tail), std::string::npos) << args[0];
}

// Heartbeats over the command port against the link rules.
struct LinkCase {
    const char* name;
    uint16_t sender;
    enum Target { NoViewer, PlayingViewer, WrongToken, OtherWindow } target;
    size_t bytes;          // of the datagram, Size_u32 alike
    bool duringCase;
    size_t quits;          // answers to the sender
    uint16_t quitSubType;
    uint8_t quitKind;
    uint64_t short_;       // CommandPortStats::Short afterwards
};
class LinkRules : public PlayerLinks, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkRules, AnswerTheSenderAsTheRuleSays) {
    const LinkCase c = GetParam();
    const bool isMedia = c.sender == kComponentMediaPlayer;
    uint64_t viewerId = 987654321, token = 0, window = 0x4242;
    if (c.target != LinkCase::NoViewer) {
        ASSERT_TRUE(isMedia ? playMedia(mediaFile("v.mp4"))
                          : viewers::isStarted(viewer().ShowPicture(u16(mediaFile("p.png")), false)));
        const sockaddr_in& peer = isMedia ? media()->PeerAddrIn_rp() : shower()->PeerAddrIn_rp();
        ASSERT_TRUE(linked(peer));
        viewerId = viewer().ID_u64p();
        token = isMedia ? media()->UserToken_u32p() : shower()->UserToken_u32p();
        const uint64_t own = isMedia ? media()->MediaPlayer_MessageHandle_u64p() : shower()->ShowerWindowHandle_u32p();
        window = c.target == LinkCase::OtherWindow ? own + 1 : own;
        if (c.target == LinkCase::WrongToken) token += 1;
    }
    caseShowing_ = c.duringCase;
    common::ByteWriter w;
    makeHead(kMainForward, 6004, c.sender, kComponentHost, static_cast<uint32_t>(c.bytes), kVersionServerAndPlayers)
        .writeTo(w);
    if (isMedia) {
        w.u64(window);
        w.u64(token);
        w.u64(0);
    } else {
        w.u32(static_cast<uint32_t>(window));
        w.u32(static_cast<uint32_t>(token));
    }
    w.u64(viewerId);
    Bytes m = w.take();
    m.resize(c.bytes);
    const testsupport::PlainDatagramSocket player;
    const uint64_t shortBefore = port_->manager->Stats().Short;
    ASSERT_TRUE(send(player, m));
    const auto got = collect(player, 500ms);
    ASSERT_EQ(got.size(), c.quits);
    for (const auto& q : got) {
        const auto h = RMessageHead_Head::read(q);
        ASSERT_TRUE(h);
        EXPECT_EQ(q.size(), 24u);
        EXPECT_EQ(h->MainType_e8, kMainCommand);
        EXPECT_EQ(h->SubType_e16, c.quitSubType);
        EXPECT_EQ(h->Head_r.Kind_u8, c.quitKind);
        EXPECT_EQ(h->Sender_e16, kComponentHost);
        EXPECT_EQ(h->Recevier_e16, c.sender);
    }
    EXPECT_EQ(port_->manager->Stats().Short - shortBefore, c.short_);
}

constexpr uint16_t kClip = kComponentMediaPlayer, kPic = kComponentPicturePlayer;
INSTANTIATE_TEST_SUITE_P(
    Heartbeats, LinkRules,
    ::testing::Values(
        LinkCase{"OrphanClipdeckQuitsTwice", kClip, LinkCase::NoViewer, 56, false, 2, 600, 0, 0},
        LinkCase{"OrphanPicturePlayerGetsKind200Twice", kPic, LinkCase::NoViewer, 40, false, 2, 650, 200, 0},
        LinkCase{"OtherWindowOnALinkedClipdeckQuitsTwice", kClip, LinkCase::OtherWindow, 56, false, 2, 600, 0, 0},
        LinkCase{"OtherWindowOnALinkedShowerQuitsTwice", kPic, LinkCase::OtherWindow, 40, false, 2, 650, 0, 0},
        LinkCase{"AStrangeTokenIsAnOrphan", kClip, LinkCase::WrongToken, 56, false, 2, 600, 0, 0},
        LinkCase{"ItsOwnHeartbeatGetsNoAnswer", kClip, LinkCase::PlayingViewer, 56, false, 0, 0, 0, 0},
        LinkCase{"LongerHeartbeatStillLinks", kPic, LinkCase::PlayingViewer, 41, false, 0, 0, 0, 0},
        LinkCase{"ClipdeckOf55BytesIsDroppedAndCounted", kClip, LinkCase::NoViewer, 55, false, 0, 0, 0, 1},
        LinkCase{"PictureOf39BytesIsDroppedAndCounted", kPic, LinkCase::NoViewer, 39, false, 0, 0, 0, 1},
        LinkCase{"NothingWhileACaseIsLaid", kClip, LinkCase::NoViewer, 56, true, 0, 0, 0, 0},
        LinkCase{"NothingForAPictureWhileACaseIsLaid", kPic, LinkCase::OtherWindow, 40, true, 0, 0, 0, 0}),
    testsupport::RowName());

}  // namespace
}  // namespace playertest

namespace playertest {
namespace {

// A case that reuses a picture viewer gives it another id: the player is told
// (655) and links again under it instead of being orphaned.
TEST_F(PlayerLinks, APictureViewerWithANewIdKeepsItsPlayer) {
    ASSERT_TRUE(viewers::isStarted(viewer().ShowPicture(u16(mediaFile("kept.png")), false)));
    auto* s = shower();
    ASSERT_TRUE(linked(s->PeerAddrIn_rp()));
    const auto child = s->Child();
    const uint64_t newId = viewer().ID_u64p() + 1000;
    viewer().ResetID(newId, ~0ULL);
    EXPECT_EQ(s->ShowerWindowHandle_u32p(), 0u);
    ASSERT_TRUE(waitDelivering([&] { return received("pictureplayer", 655).size() == 2; }));
    // Heartbeats under the new id link it again; none is answered as an orphan's.
    const auto linkedBefore = links_->stats().linked;
    ASSERT_TRUE(waitDelivering([&] { return links_->stats().linked >= linkedBefore + 3; }));
    EXPECT_NE(s->ShowerWindowHandle_u32p(), 0u);
    EXPECT_EQ(links_->stats().orphaned, 0u);
    EXPECT_TRUE(contents::TPlayerLauncher::isRunning(child));
}

}  // namespace
}  // namespace playertest
