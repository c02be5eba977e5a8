// The media tile against the real peers: the host on a test wall from a
// scratch copy of the staged tree with the control server it starts, and
// the media player the host starts for a console's play command. The tile comes from the
// pushed player list, its commands reach the player and come back in the
// player's statuses, and it goes once the viewer stops playing.
#include <gtest/gtest.h>

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

#include "console/controls/track_ctrl_bar.h"
#include "console/multi/controllers/main_form_controllers.h"
#include "console/multi/mirror/viewer_commands.h"
#include "console/multi/tests/link_rig.h"
#include "console/multi/tests/staged_host.h"
#include "platform/process.h"
#include "platform/text.h"
#include "testsupport/player_fixtures.h"
#include "testsupport/private_network.h"
#include "testsupport/scratch.h"
#include "testsupport/test_wall.h"
#include "testsupport/widget_app.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace console;

namespace {

class ClipdeckTile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
        testsupport::widgetApp();
        clip_ = playertest::makeFixture(clips_.path(), playertest::Fixture::Long);
        // The server lists only players with a window, so the host runs on a
        // test wall; this process's own widgets stay off screen.
        wall_.emplace(1, 1, 1920, 1080);
        if (!wall_->started()) GTEST_SKIP() << wall_->failure();
        const auto started = console_test::startStagedHost(tree_.path(), {.display = wall_->display()});
        ASSERT_TRUE(started);
        host_ = started.pid;
        rig_ = std::make_unique<console_test::LinkRig>(true);
        record_ = console_test::host(0, u"127.0.0.1");
        ASSERT_TRUE(rig_->manager->AddZRPW(record_));
        rig_->manager->SetZRPWInfo_Current_prp(record_);

        window_.resize(1400, 260);
        made_.media = new TMediaPlayControlerListView(&window_);
        made_.media->setGeometry(window_.rect());
        const ControlerSend send = controlerSend(*rig_->manager, rig_->links.get());
        made_.owner = std::make_unique<TControlerOwner>(
            TControlerOwner::Settings{made_.media, nullptr, nullptr, send, {}, [] { return 230; }, {}});
        THostMessageDispatch::Targets t;
        t.currentHost = [this] { return rig_->manager->ZRPWInfo_Current_prp(); };
        fillControllerTargets(t, made_);
        const auto applyStatus = t.mediaStatus;
        t.mediaStatus = [this, applyStatus](const RMediaPlayStatus& s) {
            statuses_.push_back(s);
            applyStatus(s);
        };
        dispatch_ = std::make_unique<THostMessageDispatch>(std::move(t));
        window_.show();
    }
    void TearDown() override {
        dispatch_.reset();
        made_.owner.reset();
        rig_.reset();
        if (host_ > 0) platform::endProcess(host_, 5s);
        testsupport::endProcessesRunningFrom(tree_.path());
        wall_.reset();
    }
    // Delivers the posted host messages into the dispatch until the condition holds.
    bool until(const std::function<bool()>& condition, std::chrono::milliseconds within) {
        return rig_->until(
            [&] {
                auto& messages = rig_->hostMessages;
                for (; dispatched_ < messages.size(); ++dispatched_) {
                    const auto& m = messages[dispatched_].Data;
                    const auto head = RMessageHead_Head::read(m);
                    if (head && head->MainType_e8 == kMainQuery && head->SubType_e16 == 212 && m.size() >= 40 &&
                        head->Value_n32 > 0 && viewer_ == 0)
                        viewer_ = common::ByteReader(std::span(m).subspan(32)).u64();
                    dispatch_->Dispatch(m, messages[dispatched_].Host);
                }
                return condition();
            },
            within);
    }
    bool sendPlay() {
        auto c = TMirrorCommand::withLogin(519, false, record_->LoginID_u64, 0);
        c.w().u64(viewer_);
        writeCountedString(c.w(), platform::toUtf16(clip_.string()));
        const auto m = c.take();
        return rig_->links->SendDataToBXOG(record_, m.data(), uint32_t(m.size()), true) > 0;
    }
    bool sendStop() {
        auto c = TMirrorCommand::withLogin(520, false, record_->LoginID_u64, 0);
        c.w().u64(viewer_);
        c.w().u8(0);
        const auto m = c.take();
        return rig_->links->SendDataToBXOG(record_, m.data(), uint32_t(m.size()), true) > 0;
    }
    // A status of the tile's player that arrived after the mark and satisfies ok.
    bool statusAfter(size_t mark, const std::function<bool(const RMediaPlayStatus&)>& ok) {
        return until(
            [&] {
                for (size_t i = mark; i < statuses_.size(); ++i)
                    if (statuses_[i].ViewerID_u64 == viewer_ && ok(statuses_[i])) return true;
                return false;
            },
            30s);
    }

    testsupport::ScratchTree tree_;
    testsupport::ScratchDir clips_;
    std::optional<testsupport::TestWall> wall_;
    fs::path clip_;
    int host_ = 0;
    std::unique_ptr<console_test::LinkRig> rig_;
    PZRPWInfo record_;
    QWidget window_;
    MainFormControllers made_;
    std::unique_ptr<THostMessageDispatch> dispatch_;
    std::vector<RMediaPlayStatus> statuses_;
    size_t dispatched_ = 0;
    uint64_t viewer_ = 0;
};

TEST_F(ClipdeckTile, CommandsReachThePlayerAndItsStatusesComeBack) {
    ASSERT_TRUE(until([&] { return record_->LoginReady_b8.load() && viewer_ != 0; }, 90s))
        << "no login or no viewer list";
    ASSERT_TRUE(sendPlay());
    ASSERT_TRUE(until([&] { return made_.media->ItemCount_n32p() == 1; }, 60s)) << "no tile from the player list";
    TMediaPlayControlerItem* tile = made_.media->Item(0);
    EXPECT_EQ(tile->WindowViewerID_u64p(), viewer_);
    EXPECT_EQ(tile->Name_s16p(), QString::fromStdString(clip_.string()));
    // A player just started may not yet take commands from the server: the
    // first one waits until it has played for a second.
    ASSERT_TRUE(statusAfter(0, [](const RMediaPlayStatus& s) {
        return s.State_n32 == kStatePlaying && s.Position_n64 >= 1000;
    })) << "the player reports no play";

    // Each command comes back in a later status of the player, which the
    // tile follows.
    size_t mark = statuses_.size();
    tile->PlayClick();
    EXPECT_TRUE(statusAfter(mark, [](const RMediaPlayStatus& s) { return s.State_n32 == kStatePaused; }));
    mark = statuses_.size();
    tile->PlayClick();
    EXPECT_TRUE(statusAfter(mark, [](const RMediaPlayStatus& s) { return s.State_n32 == kStatePlaying; }));
    EXPECT_EQ(tile->Max_n64p(), statuses_.back().Duration_n64);
    EXPECT_EQ(tile->Position_n64p(), statuses_.back().Position_n64);
    mark = statuses_.size();
    tile->FastClick();
    EXPECT_TRUE(statusAfter(mark, [](const RMediaPlayStatus& s) { return s.Speed_f32 == 2.0f; }))
        << "last speed " << statuses_.back().Speed_f32;
    EXPECT_EQ(tile->Speed_f32p(), 2.0f);
    EXPECT_EQ(tile->Tag, 0);

    // Stopping the viewer's play takes its player off the list, and the tile goes.
    ASSERT_EQ(made_.media->ItemCount_n32p(), 1);
    ASSERT_TRUE(sendStop());
    EXPECT_TRUE(until([&] { return made_.media->ItemCount_n32p() == 0; }, 60s)) << "the tile stayed";

    // A seek on the tile of a new play.
    ASSERT_TRUE(sendPlay());
    ASSERT_TRUE(until([&] { return made_.media->ItemCount_n32p() == 1; }, 60s)) << "no tile for the new play";
    tile = made_.media->Item(0);
    mark = statuses_.size();
    ASSERT_TRUE(statusAfter(mark, [](const RMediaPlayStatus& s) { return s.State_n32 == kStatePlaying; }));
    mark = statuses_.size();
    tile->TrackCtrlBar_tp().OnPositionChange(tile->TrackCtrlBar_tp(), 3000);
    EXPECT_TRUE(statusAfter(mark, [](const RMediaPlayStatus& s) {
        return s.Position_n64 >= 2900 && s.Position_n64 <= 4500;
    })) << "last position " << (statuses_.empty() ? -1 : statuses_.back().Position_n64);
}

}  // namespace
