/*
 * Turns setter calls and mouse events on four sibling pictures into a sound flag and a volume. The
 * setters go from value to picture: place() works out the bar and the knob from Volume_u8m and the
 * mute picture, which is the anchor of the whole control. Drags and clicks go the other way:
 * placeKnobAtCentre() moves the knob, then volumeFromKnob() reads the volume back from where it
 * stands. A change of the anchor or of the volume by a setter therefore has to end in place().
 */
#include "players/media/playctrl/sound_controler.h"

#include <algorithm>
#include <cmath>

namespace playctrl {

TSoundControler::TSoundControler(QWidget* parent)
    : Sound_tm(new TImage(parent)),
      VolumePat_tm(new TImage(parent)),
      VolumeBar_Back_tm(new TImage(parent)),
      VolumeBar_Front_tm(new TImage(parent)) {
    Sound_tm->SetAutoSize_b8p(true);
    VolumePat_tm->SetAutoSize_b8p(true);
    VolumePat_tm->LoadFromResourceName("VolumePat_1");
    VolumePat_tm->setHoverResourceName("VolumePat_2");
    VolumeBar_Back_tm->setStretched(true);
    VolumeBar_Back_tm->LoadFromResourceName("VolumeBar_1");
    VolumeBar_Front_tm->setStretched(true);
    VolumeBar_Front_tm->LoadFromResourceName("VolumeBar_2");
    showSoundPicture();
    Sound_tm->OnClick = [this] { Sound_OnClick(); };
    Sound_tm->OnMouseEnter = [this] { Sound_OnMouseEnter(); };
    Sound_tm->OnMouseLeave = [this] { Sound_OnMouseLeave(); };
    // The left press records where the drag starts; without it the first move would jump by the
    // distance to an older point.
    VolumePat_tm->OnMouseDown = [this](Qt::MouseButton b, Qt::MouseButtons, QPointF screen) {
        if (b == Qt::LeftButton) MousePoint_rm = screen;
    };
    // A move event carries no button of its own, so the held buttons decide. While the right one
    // is held too, MousePoint_rm stays put and the way covered is made up at the next move with
    // the left alone.
    VolumePat_tm->OnMouseMove = [this](Qt::MouseButton, Qt::MouseButtons held, QPointF screen) {
        if ((held & Qt::LeftButton) && !(held & Qt::RightButton)) dragTo(screen);
    };
    // Both bars listen, because the front one lies over the filled part and takes the mouse events
    // there.
    for (auto* bar : {VolumeBar_Back_tm, VolumeBar_Front_tm})
        bar->OnMouseUp = [this](Qt::MouseButton b, Qt::MouseButtons, QPointF screen) {
            if (b == Qt::LeftButton) clickAt(screen);
        };
    // Comes last: the positions depend on the sizes the button and the knob took from their
    // pictures.
    place();
}

// The overall width is fixed; the bar takes what the button and the knob leave.
int32_t TSoundControler::barWidth() const {
    return std::max(0, kSoundControlWidth - Sound_tm->width() - 8 - knobWidth());
}

// With a button of 24 and a knob of 12 the bar is 164 - 24 - 8 - 12 = 120 wide and starts at 38,
// so this gives 38 + 120 + 6 = 164. An odd knob width loses one pixel in the halving.
int32_t TSoundControler::Width_n32p() const {
    return barLeft() + barWidth() + knobWidth() / 2 - Sound_tm->x();
}

void TSoundControler::SetVisible_b8p(bool on) {
    for (auto* p : {Sound_tm, VolumeBar_Back_tm, VolumeBar_Front_tm, VolumePat_tm}) p->setVisible(on);
}

void TSoundControler::SetLeft_n32p(int32_t v) {
    Sound_tm->move(v, Sound_tm->y());
    place();
}

void TSoundControler::SetTop_n32p(int32_t v) {
    Sound_tm->move(Sound_tm->x(), v);
    place();
}

void TSoundControler::showSoundPicture() {
    Sound_tm->LoadFromResourceName(Sound_b8m ? "SoundOpen_1" : "SoundClose_1");
    Sound_tm->setHoverResourceName(Sound_b8m ? "SoundOpen_2" : "SoundClose_2");
}

void TSoundControler::SetSound_b8p(bool on) {
    Sound_b8m = on;
    showSoundPicture();
    if (OnSoundChange) OnSoundChange(Sound_b8m);
}

void TSoundControler::SetVolume_u8p(uint8_t v) {
    Volume_u8m = std::min<uint8_t>(v, 100);
    place();
    if (OnVolumeChange) OnVolumeChange(Volume_u8m);
}

void TSoundControler::Sound_OnClick() { SetSound_b8p(!Sound_b8m); }
void TSoundControler::Sound_OnMouseEnter() {}
void TSoundControler::Sound_OnMouseLeave() {}

// Puts the knob's centre, not its edge, on the volume: at 50 on a bar of 120 the offset is 60, and
// the front bar is 60 wide. The bar stays at least 1 high even without a picture. Lowering the
// back bar and raising the knob keeps the stacking back, front, knob.
void TSoundControler::place() {
    const int32_t b = barLeft();
    const int32_t w = barWidth();
    const int32_t offset = static_cast<int32_t>(std::trunc(w * static_cast<double>(Volume_u8m) / 100.0));
    const int32_t middle = Sound_tm->y() + Sound_tm->height() / 2;
    VolumePat_tm->move(b + offset - knobWidth() / 2, middle - VolumePat_tm->height() / 2);
    const int32_t barHeight = std::max(1, VolumeBar_Back_tm->pictureSize().height());
    VolumeBar_Back_tm->setGeometry(b, middle - barHeight / 2, w, barHeight);
    VolumeBar_Front_tm->setGeometry(b, middle - barHeight / 2, offset, barHeight);
    VolumeBar_Back_tm->lower();
    VolumePat_tm->raise();
}

// Holds the centre between the two ends of the bar and leaves the volume alone, so callers go on
// to volumeFromKnob().
void TSoundControler::placeKnobAtCentre(double centre) {
    centre = std::clamp(centre, static_cast<double>(barLeft()), static_cast<double>(barLeft() + barWidth()));
    VolumePat_tm->move(static_cast<int32_t>(centre) - knobWidth() / 2, VolumePat_tm->y());
}

// Whole-number division cuts down: 59 filled pixels of 120 give 49. On a bar of no width the
// volume keeps its old value, which also avoids dividing by zero.
bool TSoundControler::volumeFromKnob() {
    const int32_t filled = std::max(0, VolumePat_tm->x() + knobWidth() / 2 - barLeft());
    VolumeBar_Front_tm->resize(filled, VolumeBar_Front_tm->height());
    if (barWidth() <= 0) return false;
    Volume_u8m = static_cast<uint8_t>(std::clamp(filled * 100 / barWidth(), 0, 100));
    return true;
}

// With the sound off the knob still moves and the volume is kept, silently.
void TSoundControler::dragTo(QPointF screen) {
    const double dx = screen.x() - MousePoint_rm.x();
    MousePoint_rm = screen;
    placeKnobAtCentre(VolumePat_tm->x() + knobWidth() / 2 + dx);
    // volumeFromKnob() has to stand first: after Sound_b8m it would be skipped with the sound off,
    // and the volume would not follow the knob.
    if (volumeFromKnob() && Sound_b8m && OnVolumeChange) OnVolumeChange(Volume_u8m);
}

void TSoundControler::clickAt(QPointF screen) {
    if (!Sound_b8m) return;
    // The bar's geometry is in its parent's coordinates, so the screen point is mapped to the
    // parent, whichever of the two bars took the event.
    const QPointF local = VolumeBar_Back_tm->parentWidget()->mapFromGlobal(screen);
    const QRect bar = VolumeBar_Back_tm->geometry();
    // The right end counts as inside although it is one past the last pixel; that point stands for
    // 100.
    if (local.x() < bar.left() || local.x() > bar.left() + bar.width()) return;
    placeKnobAtCentre(local.x());
    if (volumeFromKnob() && OnVolumeChange) OnVolumeChange(Volume_u8m);
}

}  // namespace playctrl
