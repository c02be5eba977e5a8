#include "console/controls/sound_controler.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <vector>

#include "console/controls/skin.h"
#include "testsupport/widget_app.h"

namespace {

using console::TSoundControler;
using testsupport::clickLeft;
using testsupport::moveHoldingLeft;
using testsupport::pressLeft;
using testsupport::releaseLeft;

// The skin: button 24 x 24, knob 12 x 12, volume bar 4 high.
struct Sound {
    QWidget parent;
    TSoundControler control;
    std::vector<int32_t> volumes;
    std::vector<bool> switches;
    Sound() {
        parent.resize(400, 100);
        control.SetParent(&parent);
        control.SetLeft_n32p(10);
        control.OnVolumeChange = [this](TSoundControler&, int32_t v) { volumes.push_back(v); };
        control.OnSoundChange = [this](TSoundControler&, bool on) { switches.push_back(on); };
    }
    int32_t barLeft() { return control.VolumeBarBack().x(); }
    int32_t knobCentre() { return control.VolumePat().x() + 6; }
};

TEST(SoundControler, ParentGivesWidth164AndTheBarFollowsTheButton) {
    Sound s;
    EXPECT_EQ(s.control.Width_n32p(), 164);
    EXPECT_EQ(s.barLeft(), 10 + 24 + 6 + 8);
    EXPECT_EQ(s.control.VolumeBarBack().width(), 164 - 44);
    EXPECT_EQ(s.control.VolumeBarBack().height(), 4);
}

TEST(SoundControler, FullVolumeAtTheRightEndAndNarrowGivesNoBar) {
    Sound s;
    s.control.SetVolume_u8p(100);
    EXPECT_EQ(s.knobCentre(), s.barLeft() + s.control.VolumeBarBack().width());
    EXPECT_EQ(s.control.VolumeBarFront().width(), s.control.VolumeBarBack().width());
    s.control.SetVolume_u8p(255);
    EXPECT_EQ(s.control.Volume_u8p(), 100);
    s.control.SetWidth_n32p(44);
    EXPECT_EQ(s.control.VolumeBarBack().width(), 0);
    s.control.SetWidth_n32p(43);
    EXPECT_EQ(s.control.VolumeBarBack().width(), 0);
    s.control.SetWidth_n32p(45);
    EXPECT_EQ(s.control.VolumeBarBack().width(), 1);
}

TEST(SoundControler, VolumeWritesFireEvenUnchangedButNotWhileHeld) {
    Sound s;
    s.control.SetVolume_u8p(40);
    s.control.SetVolume_u8p(40);
    EXPECT_EQ(s.volumes, (std::vector<int32_t>{40, 40}));
    pressLeft(s.control.VolumePat(), {3, 3});
    s.control.SetVolume_u8p(90);
    EXPECT_EQ(s.control.Volume_u8p(), 40);
    releaseLeft(s.control.VolumePat(), {3, 3});
    s.control.SetVolume_u8p(90);
    EXPECT_EQ(s.control.Volume_u8p(), 90);
}

TEST(SoundControler, DragAndBarClickSetTheVolume) {
    Sound s;  // bar 120 wide
    pressLeft(s.control.VolumePat(), {3, 3});
    moveHoldingLeft(s.control.VolumePat(), {3 + 60, 3});
    EXPECT_EQ(s.control.Volume_u8p(), 50);
    moveHoldingLeft(s.control.VolumePat(), {3 + 5000, 3});
    EXPECT_EQ(s.control.Volume_u8p(), 100);
    releaseLeft(s.control.VolumePat(), {3, 3});
    releaseLeft(s.control.VolumeBarBack(), {30, 1});
    EXPECT_EQ(s.control.Volume_u8p(), 25);
    EXPECT_EQ(s.knobCentre(), s.barLeft() + 30);
    EXPECT_EQ(s.volumes, (std::vector<int32_t>{50, 100, 25}));
}

TEST(SoundControler, ButtonClickTogglesAndShowsTheNewState) {
    Sound s;
    panel::TImage& button = *s.control.Sound_tp();
    EXPECT_EQ(button.Picture(), console::skinPicture("Player_SoundClose_1"));
    pressLeft(button, {4, 4});
    EXPECT_EQ(button.Picture(), console::skinPicture("Player_SoundClose_3"));
    releaseLeft(button, {4, 4});
    EXPECT_TRUE(s.control.Sound_b8p());
    EXPECT_EQ(button.Picture(), console::skinPicture("Player_SoundOpen_1"));
    clickLeft(button, {4, 4});
    EXPECT_EQ(s.switches, (std::vector<bool>{true, false}));
    // The program's own switch shows the face and tells nobody.
    s.control.SetSound_b8p(true);
    EXPECT_EQ(button.Picture(), console::skinPicture("Player_SoundOpen_1"));
    EXPECT_EQ(s.switches.size(), 2u);
}

}  // namespace
