// Players that end while they show something: the host starts the same
// request again a bounded number of times, then shows a stand-in with the
// reason and keeps the request. Real stand-in processes, killed, ending by
// themselves or stopped (a stopped process sends no heartbeat: it stopped
// answering); the pauses are short here, their number is the host's.
#include <signal.h>

#include <functional>

#include "host/contents/image_shower.h"
#include "host/contents/media_file_player.h"
#include "host/core/tests/player_rig.h"
#include "host/viewers/cases/preview_case_info.h"
#include "host/viewers/face/window_viewer_face.h"
#include "platform/process.h"
#include "platform/text.h"
#include "testsupport/player_endings.h"
#include "testsupport/row_name.h"

namespace {

using namespace playertest;

std::u16string u16(const fs::path& p) { return platform::toUtf16(p.string()); }

using Ending = testsupport::PlayerEnding;

struct Row {
    std::string name;
    std::string program;  // clipdeck or pictureplayer
    Ending ending;
    std::string reason;   // part of the stand-in's text
};

class PlayerRestart : public PlayerRigTest, public ::testing::WithParamInterface<Row> {
protected:
    contents::RestartPolicy restartPolicy() const override {
        contents::RestartPolicy p;
        p.pauses = {50ms, 100ms, 150ms};
        p.silence = 1500ms;
        p.look = 50ms;
        return p;
    }
    bool media() const { return GetParam().program == "clipdeck"; }
    std::string folder() const { return media() ? "Bin/Ruqo" : "Bin/HApp"; }
    // The proxy has the current player's heartbeat (a restart forgets the old one's).
    bool linked() {
        if (media()) {
            auto* p = contents::mediaPlayerOf(&viewer());
            return p && p->MediaPlayer_MessageHandle_u64p() != 0;
        }
        auto* s = contents::imageShowerOf(&viewer());
        return s && s->ShowerWindowHandle_u32p() != 0;
    }
    std::vector<int> pids() {
        std::vector<int> out;
        for (const auto& l : logged(logOf(GetParam().program), "pid ")) out.push_back(std::stoi(l));
        return out;
    }
    // What the viewer set (212, and 473 answers from the same) and the play state (213) say.
    bool reportedPlaying() {
        const auto all = face().allViewerInfo();
        const bool set = all.viewers.at(0).info.Playing_b8;
        const bool state = viewer().playStateMessage().size() == 47;
        EXPECT_EQ(set, state) << "the viewer set and the play state disagree";
        return set || state;
    }
    bool anyRunning(const std::vector<int>& ps) {
        for (int pid : ps)
            if (platform::isProcessRunning(pid)) return true;
        return false;
    }
};

TEST_P(PlayerRestart, ComesBackWithTheSameRequestThenShowsWhy) {
    const Row& row = GetParam();
    install(folder(), row.program, "");
    const auto file = mediaFile(media() ? "clip.mp4" : "slide.png");
    const auto started = media() ? viewer().StartPlay_MediaFile(u16(file), false, true, 40, false)
                                 : viewer().ShowPicture(u16(file), false);
    ASSERT_EQ(started, viewers::PlayResult::Started);
    testsupport::PlayerEndingsProbe probe;
    probe.wait = [&](const std::function<bool()>& c, std::chrono::milliseconds t) { return waitDelivering(c, t); };
    probe.playerPid = [&] {
        const auto ps = pids();
        return linked() && !ps.empty() ? ps.back() : 0;
    };
    probe.shows = [&] { return viewer().ShowsContent_b8p(); };
    probe.reportedPlaying = [&] { return reportedPlaying(); };
    probe.givenUp = [&] { return viewer().content() == nullptr && viewer().failedStart().has_value(); };
    probe.endByItself = [&](int pid) { testsupport::askToEnd(host_.path() / folder(), pid); };
    const auto handled = testsupport::walkPlayerEndings(row.ending, probe);
    EXPECT_EQ(handled.size(), 4u) << "the first start and three restarts";
    ASSERT_TRUE(waitDelivering([&] { return !anyRunning(pids()); }, 10s)) << "a player was left running";
    const auto args = logged(logOf(row.program), "arg ");
    ASSERT_EQ(args.size(), 4u);
    for (const auto& a : args) EXPECT_EQ(a, args.front()) << "a restart with another request";
    // The stand-in with the reason; nothing plays; the request is kept for saves, cases and restarts.
    const std::u16string standIn = viewer().standInText();
    EXPECT_NE(standIn.find(platform::toUtf16(row.reason)), std::u16string::npos) << platform::toUtf8(standIn);
    EXPECT_FALSE(reportedPlaying());
    const auto& pc = viewer().PlayContext_prp();
    EXPECT_EQ(pc.Head_r.PlayKind_r.MainKind_u8, media() ? 0 : 1);
    EXPECT_EQ(pc.Host_pc16, u16(file));
    EXPECT_FALSE(pc.Head_r.Started_b8);
    const auto saved = face().caseViewers();
    EXPECT_TRUE(saved.at(0).Playing_b8);
    EXPECT_EQ(saved.at(0).PlayContext_r.Host_pc16, u16(file));
    EXPECT_EQ(face().allViewerInfo().viewers.at(0).host, u16(file));
    // A later command replaces it as usual.
    viewer().StopPlay(true);
    EXPECT_TRUE(viewer().standInText().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Players, PlayerRestart,
    ::testing::Values(Row{"ClipdeckKilled", "clipdeck", Ending::Killed, "signal 9"},
                      Row{"ClipdeckEndsByItself", "clipdeck", Ending::EndsByItself, "exit code 3"},
                      Row{"ClipdeckStopsAnswering", "clipdeck", Ending::StopsAnswering, "stopped answering"},
                      Row{"PicturePlayerKilled", "pictureplayer", Ending::Killed, "signal 9"},
                      Row{"PicturePlayerEndsByItself", "pictureplayer", Ending::EndsByItself, "exit code 3"},
                      Row{"PicturePlayerStopsAnswering", "pictureplayer", Ending::StopsAnswering, "stopped answering"}),
    testsupport::RowName{});

// A player that says the request cannot be shown (a file that does not open)
// is not started again: the stand-in says so at once.
class PlayerCannotShow : public PlayerRigTest {};

TEST_F(PlayerCannotShow, IsNotStartedAgainAndTheViewerSaysWhy) {
    install("Bin/Ruqo", "clipdeck", "EXITMS=200\nEXITCODE=65\n");
    const auto file = mediaFile("broken.mp4");
    ASSERT_EQ(viewer().StartPlay_MediaFile(u16(file), false, false, 0, false), viewers::PlayResult::Started);
    ASSERT_TRUE(waitDelivering([&] { return viewer().content() == nullptr && viewer().failedStart(); }, 20s));
    EXPECT_NE(viewer().standInText().find(u"the file does not open"), std::u16string::npos);
    EXPECT_FALSE(face().allViewerInfo().viewers.at(0).info.Playing_b8);
    EXPECT_EQ(viewer().playStateMessage().size(), 41u);
    waitDelivering([] { return false; }, 500ms);
    EXPECT_EQ(logged(logOf("clipdeck"), "arg ").size(), 1u);
    EXPECT_EQ(viewer().PlayContext_prp().Host_pc16, u16(file));
}

}  // namespace
