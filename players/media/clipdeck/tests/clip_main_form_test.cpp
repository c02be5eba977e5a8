// The form with the real engine and link in this process, headless, with the
// fake host in a private network: the posted messages, the pending seek and
// the loop at the end of the file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

#include "common/base/window_messages.h"
#include "platform/messages.h"
#include "players/media/clipdeck/clip_main_form.h"
#include "testsupport/fake_peers.h"
#include "testsupport/player_fixtures.h"
#include "testsupport/private_network.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"

namespace clipdeck {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Set during static initialisation, before main runs any test, so the choice is in place when
// audio is first opened. The last argument 0 keeps a driver the caller has already chosen.
const bool kSoundDriverChosen = [] {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    return true;
}();

// Makes each fixture once per process and hands out the same path afterwards. The directory is
// static, so the files outlast the single test; the lock is held while a file is made, so a second
// caller waits for it instead of making it again.
fs::path fixture(playertest::Fixture which) {
    static testsupport::ScratchDir dir;
    static std::mutex lock;
    static std::map<playertest::Fixture, fs::path> made;
    std::lock_guard guard(lock);
    auto found = made.find(which);
    if (found == made.end()) found = made.emplace(which, playertest::makeFixture(dir.path(), which)).first;
    return found->second;
}

// Gives each test a fake host and a way to start a form that is already playing. The form's
// terminate callback points back at the fixture, so a form must not outlive its test.
class ClipForm : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // The network is entered before the host is created, so the host's sockets belong to it.
        // Where it cannot be had, the test is skipped, not failed.
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
        testsupport::guiApp();
        host_.emplace(testsupport::fakeHostRole());
        ASSERT_TRUE(host_->ok());
    }
    std::unique_ptr<TMainForm> start(playertest::Fixture which, bool sound) {
        ClipArgs args;
        args.caption = "qvrPlayer_1";
        args.PlayWindowHandle_uim = 1;  // headless: nothing is drawn, nothing docks
        args.MediaFileName_s16m = fixture(which).string();
        args.Sound_b8m = sound;
        args.Volume_u8m = 40;
        args.ViewerID_u64m = 7;
        ClipFormOptions options;
        // Counts the call instead of ending the process, so a test can check that the form asked
        // to end, and how often.
        options.terminate = [this] { ++terminated_; };
        auto form = std::make_unique<TMainForm>(args, options);
        // The same order as in main: dock first, then play.
        form->DoDock();
        EXPECT_TRUE(form->StartPlay());
        return form;
    }
    // Returns before the form has handled the message, so callers wait for its effect. A failed
    // ASSERT leaves only this helper, not the calling test.
    void post(TMainForm& form, int message, uint32_t wParam, int32_t lParam) {
        ASSERT_TRUE(platform::postMessage(&form, message, wParam, lParam));
    }
    std::optional<testsupport::FakePeer> host_;
    int terminated_ = 0;
};

TEST_F(ClipForm, TwoSeekTargetsWithinTheTimerGiveOneSeekToTheLater) {
    auto form = start(playertest::Fixture::Long, false);
    auto& state = form->formState();
    // Waits until pictures advance, so the seek meets a running engine.
    ASSERT_TRUE(testsupport::waitDelivering([&] { return form->player().Position_n64p() > 0; }, 15s));
    state.ToPosition_n64m = 2000;
    post(*form, kMsgClipPlay, 0, 4);
    ASSERT_TRUE(testsupport::waitDelivering([&] { return state.seekPending.load(); }, 2s));
    // A condition that stays false just runs the event loop for the whole time. 100 ms is half of
    // Timer3's 200 ms, so the first seek is still waiting when the target changes.
    testsupport::waitDelivering([] { return false; }, 100ms);
    // The link only moves the target while a seek is pending.
    state.ToPosition_n64m = 4000;
    ASSERT_TRUE(testsupport::waitDelivering([&] { return !state.seekPending.load(); }, 5s));
    // One seek, and to 4000: the engine was not sent to 2000 at all.
    EXPECT_EQ(form->seeksMade(), 1u);
    EXPECT_EQ(form->player().Reader().SeekTarget_n64p(), 4000);
    EXPECT_EQ(form->controler().PlayPos_n64p(), 4000);
    // A target the controller stands at already is no seek.
    post(*form, kMsgClipPlay, 0, 4);
    // 400 ms covers two periods of Timer3, long enough for an unwanted seek to show in the count.
    testsupport::waitDelivering([] { return false; }, 400ms);
    EXPECT_EQ(form->seeksMade(), 1u);
    EXPECT_EQ(terminated_, 0);
}

// Checks most steps at both ends, controller and engine, so a callback lost in wireControler would
// show as well as a wrong message case.
TEST_F(ClipForm, PostedMessagesSteerTheControllerAndThroughItTheEngine) {
    auto form = start(playertest::Fixture::Long, true);
    auto& c = form->controler();
    EXPECT_EQ(c.State(), playctrl::kPlaying);
    post(*form, kMsgClipPlay, 0, 2);
    ASSERT_TRUE(testsupport::waitDelivering([&] { return form->player().Pause_b8p(); }, 2s));
    EXPECT_EQ(c.State(), playctrl::kPaused);
    post(*form, kMsgClipPlay, 0, 1);
    ASSERT_TRUE(testsupport::waitDelivering([&] { return !form->player().Pause_b8p(); }, 2s));
    const float two = 2.0f;
    post(*form, kMsgClipPlay, std::bit_cast<uint32_t>(two), 3);
    ASSERT_TRUE(testsupport::waitDelivering([&] { return form->player().PlaySpeed_e8p() == 2; }, 2s));
    // lParam -1 stores the volume and mutes: the controller keeps 70 while the engine goes to 0.
    post(*form, kMsgClipPlay, 70, -1);
    ASSERT_TRUE(testsupport::waitDelivering([&] { return !c.Sound_b8p(); }, 2s));
    EXPECT_EQ(c.Volume_u8p(), 70);
    EXPECT_EQ(form->player().Volume_u8p(), 0);
    // 0x100 + 30 is 286; only its low byte 30 may reach the volume, and the sound comes on again.
    post(*form, kMsgClipPlay, 0x100 + 30, 0);
    ASSERT_TRUE(testsupport::waitDelivering([&] { return c.Sound_b8p(); }, 2s));
    EXPECT_EQ(c.Volume_u8p(), 30);
    EXPECT_EQ(form->player().Volume_u8p(), 30);
    post(*form, kMsgClipController, 0, 0);
    ASSERT_TRUE(testsupport::waitDelivering([&] { return c.isHidden(); }, 2s));
    post(*form, kMsgClipController, 0, 1);
    ASSERT_TRUE(testsupport::waitDelivering([&] { return !c.isHidden(); }, 2s));
    post(*form, kMsgClipQuit, 0, 0);
    ASSERT_TRUE(testsupport::waitDelivering([&] { return terminated_ == 1; }, 5s));
    // The quit route stops playback before it calls terminate, so the player is closed once the
    // count has risen.
    EXPECT_FALSE(form->player().Opened_b8p());
}

// Each row's engine speed differs from the one before, so every row is seen
// to arrive; a speed beyond the steps goes to the nearest one.
TEST_F(ClipForm, EveryPostedSpeedGivesTheEngineItsSpeed) {
    struct SpeedRow {
        float posted;
        int8_t engine;
    };
    // The second 0.25 takes the engine away from four times before 8.0 is posted, or that row
    // would pass without any effect. speedCode gives no step for 8, so the row holds only if the
    // controller lowers the speed before passing it on.
    constexpr SpeedRow kRows[] = {
        {0.25f, mediaengine::kSpeedQuarter}, {0.5f, mediaengine::kSpeedHalf},
        {1.0f, mediaengine::kSpeedNormal},   {2.0f, mediaengine::kSpeedDouble},
        {4.0f, mediaengine::kSpeedFourTimes}, {0.25f, mediaengine::kSpeedQuarter},
        {8.0f, mediaengine::kSpeedFourTimes},
    };
    auto form = start(playertest::Fixture::Long, false);
    // The first row must differ from the starting speed too, so that speed is checked here.
    ASSERT_EQ(form->player().PlaySpeed_e8p(), mediaengine::kSpeedNormal);
    for (const SpeedRow& row : kRows) {
        post(*form, kMsgClipPlay, std::bit_cast<uint32_t>(row.posted), 3);
        EXPECT_TRUE(testsupport::waitDelivering([&] { return form->player().PlaySpeed_e8p() == row.engine; }, 2s))
            << "posted " << row.posted << ", engine at " << int(form->player().PlaySpeed_e8p());
    }
}

TEST_F(ClipForm, AtTheEndItStartsAgainFromTheStart) {
    auto form = start(playertest::Fixture::VideoOnly, false);
    // Four times the speed shortens the wait for the end of the file.
    form->player().SetPlaySpeed_e8p(mediaengine::kSpeedFourTimes);
    // Position has to pass 1500 first: below 500 is also true just after the start, so the next
    // wait alone would prove nothing.
    ASSERT_TRUE(testsupport::waitDelivering([&] { return form->player().Position_n64p() > 1500; }, 15s));
    ASSERT_TRUE(testsupport::waitDelivering([&] { return form->player().Position_n64p() < 500; }, 15s));
    EXPECT_TRUE(form->player().Playing_b8p());
    // Advancing past 600 again shows that the second round plays on and does not just stand at the
    // beginning.
    ASSERT_TRUE(testsupport::waitDelivering([&] { return form->player().Position_n64p() > 600; }, 15s));
}

}  // namespace
}  // namespace clipdeck
