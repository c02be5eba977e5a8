// The media tile's play state and speed rules, and what its owner sends for
// them: nothing for a pushed status or a stop.
#include <gtest/gtest.h>

#include <QWidget>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "console/controls/sound_controler.h"
#include "host/panel/kit/label.h"
#include "console/multi/controllers/controler_lists.h"
#include "console/multi/controllers/controler_owner.h"
#include "testsupport/widget_app.h"

namespace {

using namespace console;

// One row of the speed table: from is set while the tile plays, then state is applied, then the
// action runs. A stopped row therefore also shows what the stop itself did to from.
struct SpeedCase {
    int32_t state;
    float from;
    enum { Slower, Faster, Write } action;
    float value;  // for Write
    float expected;
    int fired;
    // A null hint skips the hint check for the row.
    const char* hint;
};
class MediaSpeed : public ::testing::TestWithParam<SpeedCase> {};

// The handler is attached only after the setup, so the changes made to reach the starting state
// are not counted in fired.
TEST_P(MediaSpeed, SnapsStepsAndFiresOnChange) {
    const auto c = GetParam();
    testsupport::widgetApp();
    TMediaPlayControlerItem item;
    item.SetPlayState(kStatePlaying);
    // The speed is written while the tile plays because a stopped tile ignores writes; setting the
    // state first would leave the stopped rows at 1 from the start and prove nothing about the
    // reset.
    item.SetSpeed_f32p(c.from);
    item.SetPlayState(c.state);
    std::vector<float> fired;
    item.OnSpeedChange = [&](TMediaPlayControlerItem&, float v) { fired.push_back(v); };
    if (c.action == SpeedCase::Slower) item.SlowClick();
    else if (c.action == SpeedCase::Faster) item.FastClick();
    else item.SetSpeed_f32p(c.value);
    // Exact float comparison holds here, as the expected speeds 0.25, 0.5, 1, 2 and 4 are all
    // powers of two.
    EXPECT_EQ(item.Speed_f32p(), c.expected);
    EXPECT_EQ(int(fired.size()), c.fired);
    if (c.hint) {
        EXPECT_EQ(item.SpeedHintName(), QString::fromLatin1(c.hint));
    }
}
// NaN compares false with every number, so a plain range check would not catch it; its row expects
// the old speed to stay and no event.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
INSTANTIATE_TEST_SUITE_P(
    Cases, MediaSpeed,
    ::testing::Values(SpeedCase{kStatePlaying, 0.25f, SpeedCase::Slower, 0, 0.25f, 0, "SpeedHint_14"},
                      SpeedCase{kStatePlaying, 4.0f, SpeedCase::Faster, 0, 4.0f, 0, "SpeedHint_4"},
                      SpeedCase{kStatePlaying, 4.0f, SpeedCase::Slower, 0, 2.0f, 1, "SpeedHint_2"},
                      SpeedCase{kStatePaused, 0.5f, SpeedCase::Faster, 0, 1.0f, 1, "SpeedHint_1"},
                      SpeedCase{kStatePlaying, 1.0f, SpeedCase::Write, 0.7f, 1.0f, 0, "SpeedHint_1"},
                      SpeedCase{kStatePlaying, 2.0f, SpeedCase::Write, 0.7f, 1.0f, 1, "SpeedHint_1"},
                      SpeedCase{kStatePlaying, 1.0f, SpeedCase::Write, 0.26f, 0.5f, 1, "SpeedHint_12"},
                      SpeedCase{kStatePlaying, 1.0f, SpeedCase::Write, 2.01f, 4.0f, 1, "SpeedHint_4"},
                      SpeedCase{kStatePlaying, 1.0f, SpeedCase::Write, -1e30f, 0.25f, 1, "SpeedHint_14"},
                      SpeedCase{kStatePlaying, 1.0f, SpeedCase::Write, 1e30f, 4.0f, 1, "SpeedHint_4"},
                      SpeedCase{kStatePlaying, 2.0f, SpeedCase::Write, kNaN, 2.0f, 0, "SpeedHint_2"},
                      // Stopped: the stop set 1, and neither button nor write changes it.
                      SpeedCase{kStateStopped, 2.0f, SpeedCase::Faster, 0, 1.0f, 0, "SpeedHint_1"},
                      SpeedCase{kStateStopped, 2.0f, SpeedCase::Slower, 0, 1.0f, 0, "SpeedHint_1"},
                      SpeedCase{kStateStopped, 2.0f, SpeedCase::Write, 4.0f, 1.0f, 0, "SpeedHint_1"}));

TEST(MediaPlayState, StatesFireAndResetAsTheyShould) {
    testsupport::widgetApp();
    TMediaPlayControlerItem item;
    std::vector<std::pair<int32_t, int32_t>> changes;
    item.OnPlayChange = [&](TMediaPlayControlerItem&, int32_t o, int32_t n) { changes.emplace_back(o, n); };
    item.SetPlayState(kStatePlaying);
    EXPECT_EQ(item.PlayPictureBase(), "Player_Pause");
    // Range, position, speed and sound are moved off their resting values, so that the checks
    // after the stop can tell a reset from values that were never set.
    item.SetMax_n64p(5000);
    item.SetPosition_n64p(1000);
    item.SetSpeed_f32p(2.0f);
    item.SetSound_b8p(true);
    item.SetPlayState(kStatePlaying);  // unchanged: nothing
    item.SetPlayState(7);              // stored silently
    EXPECT_EQ(item.State_e32p(), 7);
    item.SetPlayState(kStatePaused);
    EXPECT_EQ(item.PlayPictureBase(), "Player_Play");
    // The lock holds back the event, not the change: the state still becomes 1, which is why the
    // stop below reports 1 as its old state.
    item.LockPlayEvent_b8p = true;
    item.SetPlayState(kStatePlaying);
    item.LockPlayEvent_b8p = false;
    item.SetPlayState(kStateStopped);
    // Traced: 0 to 1 fires, 1 to 1 is no change, 1 to 7 is silent, 7 to 2 fires with the silent 7
    // as old state, 2 to 1 is locked, 1 to 0 fires.
    EXPECT_EQ(changes, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {7, 2}, {1, 0}}));
    EXPECT_EQ(item.Speed_f32p(), 1.0f);
    EXPECT_EQ(item.SpeedHintName(), "SpeedHint_1");
    EXPECT_EQ(item.Max_n64p(), item.Min_n64p());
    EXPECT_EQ(item.Position_n64p(), item.Min_n64p());
    EXPECT_FALSE(item.Sound_b8p());
    // A click turns stopped into playing, playing into paused.
    item.PlayClick();
    EXPECT_EQ(item.State_e32p(), kStatePlaying);
    item.PlayClick();
    EXPECT_EQ(item.State_e32p(), kStatePaused);
}

// The full path stays readable through the property, while the label shows only the part after the
// last backslash.
TEST(MediaPlayState, NameShowsItsFileNamePart) {
    testsupport::widgetApp();
    TMediaPlayControlerItem item;
    item.SetName_s16p(QStringLiteral("C:\\Depot\\Video\\a b.mp4"));
    EXPECT_EQ(item.Name_s16p(), "C:\\Depot\\Video\\a b.mp4");
    EXPECT_EQ(item.Name_Label_tp()->text(), "a b.mp4");
}

// The owner of one media tile, recording what it would send.
struct OwnedTile {
    OwnedTile() {
        testsupport::widgetApp();
        window.resize(800, 260);
        list = new TMediaPlayControlerListView(&window);
        list->setGeometry(window.rect());
        TControlerOwner::Settings s;
        s.media = list;
        // The span only refers to the message, so its bytes are copied to be read after the call.
        // True tells the owner that the send worked.
        s.send = [this](std::span<const uint8_t> m) {
            sent.emplace_back(m.begin(), m.end());
            return true;
        };
        owner = std::make_unique<TControlerOwner>(std::move(s));
        // One player entry makes one tile; its ids 0x51 and 0x61 are the ones status() fills in,
        // which is how a status finds this tile.
        owner->Players({{kComponentMediaPlayer, 0, 0x51, 0x61, u"clip.mp4"}});
        tile = list->Item(0);
    }
    RMediaPlayStatus status(int32_t state) const {
        RMediaPlayStatus st;
        st.PlayerHWND_u64 = 0x51;
        st.ViewerID_u64 = 0x61;
        st.Duration_n64 = 60000;
        st.Position_n64 = 1234;
        st.Speed_f32 = 2.0f;
        st.State_n32 = state;
        st.Sound_u8 = 1;
        st.Volume_u8 = 40;
        return st;
    }
    // Reads the SubType from bytes 10 and 11, low byte first: 0x66 and 0x02 give 0x266, which is
    // 614.
    uint16_t subTypeOf(size_t i) const { return uint16_t(sent[i][10] | sent[i][11] << 8); }

    // Declared before owner, so it is destroyed after it: the list is a child of this window and
    // must outlive the owner that works on it.
    QWidget window;
    TMediaPlayControlerListView* list;
    std::unique_ptr<TControlerOwner> owner;
    TMediaPlayControlerItem* tile = nullptr;
    std::vector<std::vector<uint8_t>> sent;
};

TEST(MediaOwner, PushedStatusSendsNothingBack) {
    OwnedTile rig;
    ASSERT_TRUE(rig.tile);
    EXPECT_EQ(rig.tile->State_e32p(), kStatePlaying) << "a new tile plays";
    rig.owner->PlayStatus(rig.status(kStatePaused));
    EXPECT_EQ(rig.tile->State_e32p(), kStatePaused);
    EXPECT_EQ(rig.tile->Max_n64p(), 60000);
    EXPECT_EQ(rig.tile->Position_n64p(), 1234);
    EXPECT_EQ(rig.tile->Speed_f32p(), 2.0f);
    EXPECT_TRUE(rig.tile->Sound_b8p());
    EXPECT_EQ(rig.tile->Volume_u8p(), 40);
    rig.owner->PlayStatus(rig.status(kStateStopped));
    EXPECT_EQ(rig.tile->State_e32p(), kStateStopped);
    EXPECT_EQ(rig.tile->Tag, 0);
    EXPECT_TRUE(rig.sent.empty());
    // A status of another player in that viewer is not this tile's.
    auto other = rig.status(kStatePlaying);
    // The viewer id still matches and only the player differs, so this shows that both ids must
    // agree.
    other.PlayerHWND_u64 = 0x52;
    rig.owner->PlayStatus(other);
    EXPECT_EQ(rig.tile->State_e32p(), kStateStopped);
}

TEST(MediaOwner, OperatorChangesSendButNotAStopOrANegativeTag) {
    OwnedTile rig;
    rig.tile->PlayClick();                 // pause: 614
    rig.tile->PlayClick();                 // play: 612
    rig.tile->FastClick();                 // 611
    rig.tile->SetPlayState(kStateStopped);  // nothing
    // With a negative Tag the tile still changes, but the owner sends nothing for it; the click
    // and the volume below therefore leave no message.
    rig.tile->Tag = -1;
    rig.tile->PlayClick();
    rig.tile->SetVolume_u8p(10);
    rig.tile->Tag = 0;
    rig.tile->SetVolume_u8p(30);  // 615
    // An assertion that ends the test, because the checks below index into sent.
    ASSERT_EQ(rig.sent.size(), 4u);
    EXPECT_EQ(rig.subTypeOf(0), 614);
    EXPECT_EQ(rig.subTypeOf(1), 612);
    EXPECT_EQ(rig.subTypeOf(2), 611);
    EXPECT_EQ(rig.subTypeOf(3), 615);
}

}  // namespace
