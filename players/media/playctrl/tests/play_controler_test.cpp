// The play controller's rules as the media player relies on them: speed
// steps, the play state's side effects, the position range and the sound
// control, driven by its setters and by mouse events as a user makes them.
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QApplication>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "players/media/playctrl/media_play_controler.h"
#include "players/media/playctrl/strip_auto_hide.h"
#include "testsupport/qt_app.h"

namespace playctrl {
namespace {

// Gives each test a fresh strip whose callbacks append to vectors, so the tests can check how
// often and in which order events fire, not just the final values. The handlers are attached after
// construction, so the vectors start empty.
class Controller : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before the strip: Qt aborts when a widget is made without an application
        // object.
        testsupport::guiApp();
        strip_ = std::make_unique<TMediaPlayControler>();
        strip_->OnSpeedChange_fp = [this](float s) { speeds_.push_back(s); };
        strip_->OnPlayChange_fp = [this](int32_t o, int32_t n) { states_.push_back({o, n}); };
        // The accessor returns a reference to the position bar's own callback, so the assignment
        // lands there.
        strip_->OnPlayPosChange_fp() = [this](int64_t p) { positions_.push_back(p); };
        strip_->OnVolumeChange_fp() = [this](int v) { volumes_.push_back(v); };
        strip_->OnSoundChange_fp() = [this](bool on) { sounds_.push_back(on); };
    }
    // A press, a move by dx and a release of the left button on a part, in screen terms.
    void drag(QWidget* part, int dx) {
        const QPointF local(part->width() / 2.0, part->height() / 2.0);
        const QPointF screen = part->mapToGlobal(local);
        send(part, QEvent::MouseButtonPress, local, screen, Qt::LeftButton, Qt::LeftButton);
        // Sent as Qt sends a real drag: no button on the move itself, the left one among those
        // held. The whole distance comes in one move, so a large dx tests the clamping in a single
        // step.
        send(part, QEvent::MouseMove, local + QPointF(dx, 0), screen + QPointF(dx, 0), Qt::NoButton, Qt::LeftButton);
        send(part, QEvent::MouseButtonRelease, local + QPointF(dx, 0), screen + QPointF(dx, 0), Qt::LeftButton,
             Qt::NoButton);
    }
    void clickAt(QWidget* part, QPointF local) {
        const QPointF screen = part->mapToGlobal(local);
        // Press and release at the same point satisfy both kinds of listener, those on OnMouseUp
        // and those on OnClick.
        send(part, QEvent::MouseButtonPress, local, screen, Qt::LeftButton, Qt::LeftButton);
        send(part, QEvent::MouseButtonRelease, local, screen, Qt::LeftButton, Qt::NoButton);
    }
    static void send(QWidget* to, QEvent::Type type, QPointF local, QPointF screen, Qt::MouseButton b,
                     Qt::MouseButtons held) {
        QMouseEvent e(type, local, screen, b, held, Qt::NoModifier);
        // sendEvent() delivers at once, so results can be checked on the next line, and it leaves
        // the event on the stack to its owner. It also skips the search for the widget under the
        // pointer, so hidden or covered parts can be addressed.
        QApplication::sendEvent(to, &e);
    }

    std::unique_ptr<TMediaPlayControler> strip_;
    std::vector<float> speeds_;
    std::vector<std::pair<int32_t, int32_t>> states_;
    std::vector<int64_t> positions_;
    std::vector<int> volumes_;
    std::vector<bool> sounds_;
};

struct SpeedRow {
    const char* name;
    float asked;
    float step;
};
// Each row pairs a requested speed with the step it must become. 3 lies between 2 and 4 and goes
// up to 4, whereas 0.25 is itself a step and stays. Above 4 there is no step left, so the fastest
// is taken; NaN ends there too. The steps are exact in binary, which allows comparing floats for
// equality.
const SpeedRow kSpeeds[] = {
    {"ThreeRaisedToFour", 3.0f, 4.0f},       {"PointThreeRaisedToHalf", 0.3f, 0.5f},
    {"QuarterKept", 0.25f, 0.25f},           {"BelowQuarterIsQuarter", 0.0f, 0.25f},
    {"NegativeIsQuarter", -1e12f, 0.25f},    {"JustAboveOneIsTwo", 1.0001f, 2.0f},
    {"TwoKept", 2.0f, 2.0f},                 {"HugeIsFour", 1e30f, 4.0f},
    {"InfinityIsFour", INFINITY, 4.0f},      {"NaNIsFour", std::numeric_limits<float>::quiet_NaN(), 4.0f},
};
// Uses WithParamInterface, as Controller already brings the ::testing::Test base and TestWithParam
// would add a second one.
class Speeds : public Controller, public ::testing::WithParamInterface<SpeedRow> {};

TEST_P(Speeds, RaisedToTheNextStep) {
    // Needed first, because a stopped strip ignores the speed.
    strip_->SetState(kPlaying);
    strip_->SetSpeed_f32p(GetParam().asked);
    EXPECT_EQ(strip_->Speed_f32p(), GetParam().step);
    // The speed starts at 1, so a step of 1 would be no change and fire nothing; another step
    // fires exactly one event.
    EXPECT_EQ(speeds_, GetParam().step == 1.0f ? std::vector<float>{} : std::vector<float>{GetParam().step});
}
// The row names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Steps, Speeds, ::testing::ValuesIn(kSpeeds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Controller, SpeedIgnoredWhileStoppedAndBackToOneWhenStopping) {
    strip_->SetSpeed_f32p(4);
    EXPECT_EQ(strip_->Speed_f32p(), 1.0f);
    EXPECT_TRUE(speeds_.empty());
    strip_->SetState(kPlaying);
    // 3 is raised to 4, which the hint picture's name shows on the next line.
    strip_->SetSpeed_f32p(3);
    EXPECT_EQ(strip_->SpeedHint_Image_tm->resourceName(), "SpeedHint_4");
    strip_->SetState(kStopped);
    EXPECT_EQ(strip_->Speed_f32p(), 1.0f);
    EXPECT_EQ(strip_->SpeedHint_Image_tm->resourceName(), "SpeedHint_1");
    EXPECT_EQ(strip_->Play_Image_tm->resourceName(), "Play_1");
    // The sound was off already, yet one event is expected, since SetSound_b8p() reports unchanged
    // values too. The single entry also shows that going to playing sends no sound event.
    EXPECT_EQ(sounds_, std::vector<bool>{false}) << "stopping turns the sound off";
}

TEST_F(Controller, StepButtonsStopAtTheEnds) {
    strip_->SetState(kPlaying);
    // From 1 the first two clicks give 2 and 4; the other two find no faster step and fire
    // nothing.
    for (int i = 0; i < 4; ++i) strip_->clickFaster();
    EXPECT_EQ(speeds_, (std::vector<float>{2, 4}));
    // Six clicks from 4 make four changes, 2, 1, 0.5 and 0.25, and the last two are without
    // effect. The vector still holds the two earlier events.
    for (int i = 0; i < 6; ++i) strip_->clickSlower();
    EXPECT_EQ(speeds_, (std::vector<float>{2, 4, 2, 1, 0.5f, 0.25f}));
}

TEST_F(Controller, PlayStatesAndTheirEvents) {
    // 7 and -1 are outside the enum, and kStopped is the state the strip starts in.
    strip_->SetState(7);
    strip_->SetState(-1);
    strip_->SetState(kStopped);
    EXPECT_TRUE(states_.empty()) << "unknown and unchanged states fire nothing";
    strip_->clickPlay();
    // The picture shows what a click would do next, hence the pause picture while playing.
    EXPECT_EQ(strip_->Play_Image_tm->resourceName(), "Pause_1");
    strip_->clickPlay();
    EXPECT_EQ(strip_->Play_Image_tm->resourceName(), "Play_1");
    // The lock silences the event, not the change: the third click goes from paused to playing, as
    // State() confirms, but leaves the list at two entries.
    strip_->SetLockPlayEvent_b8p(true);
    strip_->clickPlay();
    EXPECT_EQ(states_, (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {1, 2}}));
    EXPECT_EQ(strip_->State(), kPlaying);
}

TEST_F(Controller, MaxBelowMinGivesNothingWithTheKnobAtTheStart) {
    auto& bar = *strip_->TrackCtrlBar_tm;
    // The lower end is set above the upper one, and both getters then answer 0. Even INT64_MAX is
    // held to 0, which is where the position already stands, so no event is due.
    strip_->SetMin_n64p(5000);
    strip_->SetMax_n64p(1000);
    EXPECT_EQ(strip_->Min_n64p(), 0);
    EXPECT_EQ(strip_->Max_n64p(), 0);
    strip_->SetPlayPos_n64p(INT64_MAX);
    EXPECT_EQ(strip_->PlayPos_n64p(), 0);
    EXPECT_TRUE(positions_.empty());
    // Half a knob is added on both sides: the knob's centre has to stand at the start of the bar,
    // which lies half a knob in from the control's left edge.
    EXPECT_EQ(bar.Pat_tm->x() + bar.Pat_tm->width() / 2, bar.Left_n32p() + bar.Pat_tm->width() / 2);
    EXPECT_EQ(bar.Bar_Front_tm->width(), 0);
}

TEST_F(Controller, PositionClampsAndFiresOncePerChange) {
    auto& bar = *strip_->TrackCtrlBar_tm;
    strip_->SetMax_n64p(60000);
    // Of these five calls two change anything: 90000 is cut to 60000 and fires, the repeat and the
    // plain 60000 do not; -1 is raised to 0 and fires, and INT64_MIN ends at the same 0.
    strip_->SetPlayPos_n64p(90000);
    strip_->SetPlayPos_n64p(90000);
    strip_->SetPlayPos_n64p(60000);
    strip_->SetPlayPos_n64p(-1);
    strip_->SetPlayPos_n64p(INT64_MIN);
    EXPECT_EQ(positions_, (std::vector<int64_t>{60000, 0}));
    // Half of the range must put the knob's centre in the middle of the bar, whose width is the
    // control's width less one knob. This is also the third event counted below.
    strip_->SetPlayPos_n64p(30000);
    const int barLeft = bar.Left_n32p() + bar.Pat_tm->width() / 2;
    const int barWidth = bar.Width_n32p() - bar.Pat_tm->width();
    EXPECT_EQ(bar.Pat_tm->x() + bar.Pat_tm->width() / 2, barLeft + barWidth / 2);
    EXPECT_EQ(bar.Bar_Front_tm->width(), barWidth / 2);
    strip_->SetLockPlayPosEvent_b8p(true);
    strip_->SetPlayPos_n64p(1);
    EXPECT_EQ(positions_.size(), 3u) << "a locked position fires nothing";
}

TEST_F(Controller, ClickOnTheBarJumpsEvenWhenLocked) {
    auto& bar = *strip_->TrackCtrlBar_tm;
    strip_->SetMax_n64p(40000);
    // The lock holds back events of positions set by the program; a user's click is reported all
    // the same.
    strip_->SetLockPlayPosEvent_b8p(true);
    const int barWidth = bar.Bar_Back_tm->width();
    // Three quarters of the bar stand for 30000 of 40000.
    clickAt(bar.Bar_Back_tm, QPointF(barWidth * 3 / 4.0, 1));
    // An ASSERT, because calling back() on an empty vector below would be undefined.
    ASSERT_FALSE(positions_.empty());
    // The tolerance is the span of one pixel plus 1 for rounding: on a bar of 400 pixels, 40000 /
    // 400 + 1 = 101.
    EXPECT_NEAR(static_cast<double>(positions_.back()), 30000, 40000.0 / barWidth + 1);
    EXPECT_EQ(strip_->PlayPos_n64p(), positions_.back());
}

TEST_F(Controller, DraggingTheKnobPastTheEndStopsAtMax) {
    auto& bar = *strip_->TrackCtrlBar_tm;
    strip_->SetMax_n64p(40000);
    // Far more than the bar's width, so the result rests on the clamping and not on the pictures'
    // sizes. The second drag measures afresh from where the knob then stands.
    drag(bar.Pat_tm, 100000);
    EXPECT_EQ(strip_->PlayPos_n64p(), 40000);
    drag(bar.Pat_tm, -100000);
    EXPECT_EQ(strip_->PlayPos_n64p(), 0);
}

TEST_F(Controller, ZeroWidthBarComputesNothing) {
    auto& bar = *strip_->TrackCtrlBar_tm;
    strip_->SetMax_n64p(40000);
    // With no width there is no ratio between pixels and position, so a drag must leave the
    // position as it is. Setting it from code needs no pixels and still works.
    bar.SetWidth_n32p(0);
    drag(bar.Pat_tm, 30);
    EXPECT_EQ(strip_->PlayPos_n64p(), 0);
    strip_->SetPlayPos_n64p(20000);
    EXPECT_EQ(strip_->PlayPos_n64p(), 20000);
}

TEST_F(Controller, VolumeKnobWithTheSoundOffChangesTheVolumeSilently) {
    auto& sound = *strip_->SoundControler_tm;
    strip_->SetVolume_u8p(10);
    // SetVolume_u8p() fires even with the sound off, so its entry is removed before the silent
    // drag is checked.
    volumes_.clear();
    drag(sound.VolumePat_tm, 40);
    EXPECT_GT(strip_->Volume_u8p(), 10);
    EXPECT_TRUE(volumes_.empty());
    // Two pixels into the bar would mean a volume close to 0, so a value still above 10 proves the
    // click was ignored.
    clickAt(sound.VolumeBar_Back_tm, QPointF(2, 1));
    EXPECT_GT(strip_->Volume_u8p(), 10) << "a click on the bar is ignored with the sound off";
    strip_->SetSound_b8p(true);
    // Overshoots the end of the bar; the knob stops there and the volume reads 100.
    drag(sound.VolumePat_tm, 1000);
    EXPECT_EQ(strip_->Volume_u8p(), 100);
    EXPECT_EQ(volumes_.back(), 100);
}

TEST_F(Controller, VolumeAboveHundredIsHundred) {
    strip_->SetVolume_u8p(255);
    EXPECT_EQ(strip_->Volume_u8p(), 100);
    strip_->SetVolume_u8p(100);
    // 255 is stored and reported as 100; the second call repeats that value and is reported again.
    EXPECT_EQ(volumes_, (std::vector<int>{100, 100})) << "fires also when unchanged";
}

TEST_F(Controller, MuteButtonTogglesItsPicture) {
    auto& sound = *strip_->SoundControler_tm;
    EXPECT_EQ(sound.Sound_tm->resourceName(), "SoundClose_1");
    // The click goes to Sound_BG_Image_tm, not to Sound_tm; StripLayout checks that both cover the
    // same rectangle.
    clickAt(strip_->Sound_BG_Image_tm, QPointF(2, 2));
    EXPECT_EQ(sounds_, std::vector<bool>{true});
    EXPECT_EQ(sound.Sound_tm->resourceName(), "SoundOpen_1");
}

TEST_F(Controller, StripLayout) {
    EXPECT_EQ(strip_->width(), 400);
    EXPECT_EQ(strip_->height(), strip_->TrackCtrlBar_tm->Height_n32p() + 8 + strip_->Play_Image_tm->height() + 8);
    EXPECT_EQ(strip_->SoundControler_tm->Width_n32p(), kSoundControlWidth);
    // Qt holds back the resize event of a hidden widget until it is shown, so without this the new
    // width would not have been laid out yet.
    strip_->show();
    strip_->resize(1000, strip_->height());
    QCoreApplication::processEvents();
    const auto& p = *strip_;
    // The gaps, 32 + 4 + 4 + 32, and the sound control's 164 make 236, to which the four pictures'
    // widths are added. Were the row 400 wide, play would start at (1000 - 400) / 2 = 300.
    const int row = p.Play_Image_tm->width() + 32 + p.Slow_Image_tm->width() + 4 + p.SpeedHint_Image_tm->width() +
                    4 + p.Fast_Image_tm->width() + 32 + kSoundControlWidth;
    EXPECT_EQ(p.Play_Image_tm->x(), (1000 - row) / 2);
    EXPECT_EQ(p.Play_Image_tm->y(), p.TrackCtrlBar_tm->Height_n32p() + 8);
    EXPECT_EQ(p.Slow_Image_tm->x(), p.Play_Image_tm->x() + p.Play_Image_tm->width() + 32);
    EXPECT_EQ(p.SpeedHint_Image_tm->y(), p.Play_Image_tm->y() + 1);
    EXPECT_EQ(p.SoundControler_tm->Left_n32p(), p.Fast_Image_tm->x() + p.Fast_Image_tm->width() + 32);
    EXPECT_EQ(p.TrackCtrlBar_tm->Width_n32p(), 1000);
    EXPECT_EQ(p.Play_BG_Image_tm->geometry(), p.Play_Image_tm->geometry());
    EXPECT_EQ(p.Sound_BG_Image_tm->geometry(), p.SoundControler_tm->Sound_tm->geometry());
}

// Drawn, not only named: the hovered picture of our own differs in colour.
TEST_F(Controller, HoveredButtonShowsItsSecondPicture) {
    TImage* play = strip_->Play_Image_tm;
    const QPoint middle(10, 16);  // inside the play triangle
    // grab() paints the widget into a pixmap even though the strip has not been shown.
    const QColor normal = play->grab().toImage().pixelColor(middle);
    const QPointF at(middle);
    QEnterEvent enter(at, at, play->mapToGlobal(at));
    QApplication::sendEvent(play, &enter);
    EXPECT_TRUE(play->hovered());
    const QColor hovered = play->grab().toImage().pixelColor(middle);
    EXPECT_NE(normal, hovered);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(play, &leave);
    // Back to the first colour, so leaving both clears the flag and brings back the normal
    // picture.
    EXPECT_EQ(play->grab().toImage().pixelColor(middle), normal);
}

TEST_F(Controller, EveryPictureLoads) {
    TImage image(nullptr);
    // One image loads them all in turn, and EXPECT lets the loop go on after a failure, so each
    // name that does not load is listed. VolumeBar_2 has to stay last, as the check after the loop
    // relies on it.
    for (const char* name : {"Play_1", "Play_2", "Pause_1", "Pause_2", "Slow_1", "Slow_2", "Fast_1", "Fast_2",
                             "SpeedHint_14", "SpeedHint_12", "SpeedHint_1", "SpeedHint_2", "SpeedHint_4",
                             "ScrollPat_1", "ScrollPat_2", "ScrollBar_1", "ScrollBar_2", "SoundOpen_1", "SoundOpen_2",
                             "SoundClose_1", "SoundClose_2", "VolumePat_1", "VolumePat_2", "VolumeBar_1",
                             "VolumeBar_2"})
        EXPECT_TRUE(image.LoadFromResourceName(name)) << name;
    EXPECT_FALSE(image.LoadFromResourceName("Nothing_1"));
    EXPECT_EQ(image.resourceName(), "VolumeBar_2") << "a failed load keeps the picture";
}

}  // namespace
}  // namespace playctrl

namespace playctrl {
namespace {

TEST(StripAutoHide, HidesAfterTheSixthTickOutsideAndShowsOnReturn) {
    testsupport::guiApp();
    QWidget area;
    area.setGeometry(100, 500, 600, 70);
    // The strip and autoHide are children of area but live on the stack. Declared after it, they
    // are destroyed first and leave its list of children; in the reverse order area would try to
    // delete them.
    TMediaPlayControler strip(&area);
    // Without a show callback just the strip is hidden, so area stays visible and can still
    // receive the enter event sent below.
    TStripAutoHide autoHide(area, strip);
    area.show();
    QCoreApplication::processEvents();
    const QPoint outside = area.mapToGlobal(QPoint(300, -200));
    const QPoint inside = area.mapToGlobal(QPoint(300, 35));
    for (int i = 0; i < 5; ++i) autoHide.tick(outside);
    EXPECT_TRUE(strip.isVisible()) << "five ticks outside";
    // Sets the count back to 0, so the next five ticks outside bring it to 5, not 10, and one more
    // is needed to pass the limit.
    autoHide.tick(inside);
    for (int i = 0; i < 5; ++i) autoHide.tick(outside);
    EXPECT_TRUE(strip.isVisible()) << "a tick inside starts the count again";
    autoHide.tick(outside);
    EXPECT_FALSE(strip.isVisible()) << "the sixth tick in a row";
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&area, &enter);
    EXPECT_TRUE(strip.isVisible());
    EXPECT_EQ(autoHide.MouseLeavedControler_u8m(), 0);
}

// Where the strip's window goes with the controller no enter event comes: the
// tick that finds the pointer back inside brings both back, a pointer that
// merely stays inside does not.
TEST(StripAutoHide, AStripWhoseWindowWentComesBackWhenThePointerEnters) {
    testsupport::guiApp();
    QWidget area;
    area.setGeometry(100, 500, 600, 70);
    TMediaPlayControler strip(&area);
    std::vector<bool> shows;
    // Hides the window together with the strip and records each call, so a repeated show or hide
    // would be noticed.
    TStripAutoHide autoHide(area, strip, [&](bool shown) {
        shows.push_back(shown);
        strip.setVisible(shown);
        area.setVisible(shown);
    });
    area.show();
    QCoreApplication::processEvents();
    // Both points are fixed while the window is shown: one 200 pixels above its top edge, the
    // other in its middle.
    const QPoint outside = area.mapToGlobal(QPoint(300, -200));
    const QPoint inside = area.mapToGlobal(QPoint(300, 35));
    for (int i = 0; i < 6; ++i) autoHide.tick(outside);
    ASSERT_EQ(shows, std::vector<bool>{false});
    EXPECT_FALSE(area.isVisible());
    // With the strip hidden a tick just notes where the pointer is; a second hide call would make
    // the size 2.
    autoHide.tick(outside);
    EXPECT_EQ(shows.size(), 1u);
    autoHide.tick(inside);
    EXPECT_EQ(shows, (std::vector<bool>{false, true}));
    EXPECT_TRUE(strip.isVisible());

    // Hidden while the pointer rests on it, it stays hidden until the pointer comes back.
    strip.hide();
    area.hide();
    // The last tick before the hiding found the pointer inside as well, so this one sees no
    // entering. The tick outside resets that, and the following one inside shows the strip again.
    autoHide.tick(inside);
    EXPECT_TRUE(strip.isHidden());
    autoHide.tick(outside);
    autoHide.tick(inside);
    EXPECT_FALSE(strip.isHidden());
}

}  // namespace
}  // namespace playctrl
