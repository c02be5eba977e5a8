#include "console/controls/sound_controler.h"

#include <QMouseEvent>
#include <QWidget>

#include <algorithm>

#include "console/controls/track_geometry.h"
#include "console/controls/skin.h"

namespace console {
namespace {
constexpr int32_t kWidthOnParent = 164;
constexpr uint8_t kFullVolume = 100;
}  // namespace

TSoundControler::TSoundControler()
    : Sound_tm(new panel::TImage),
      VolumePat_tm(new panel::TImage),
      VolumeBar_Back_tm(new panel::TImage),
      VolumeBar_Front_tm(new panel::TImage) {
    Sound_tm->SetAutoSize(true);
    VolumePat_tm->SetAutoSize(true);
    showSoundFace(1);
    loadSkin(*VolumePat_tm, QStringLiteral("VolumePat_1"));
    for (auto [bar, name] : {std::pair{VolumeBar_Back_tm.data(), "VolumeBar_1"},
                             std::pair{VolumeBar_Front_tm.data(), "VolumeBar_2"}}) {
        bar->setGeometry(0, 0, 0, 0);
        loadSkin(*bar, QLatin1String(name));
    }
    const int32_t barHeight = VolumeBar_Back_tm->Picture().height();
    VolumeBar_Back_tm->resize(0, barHeight);
    VolumeBar_Front_tm->resize(0, barHeight);
    Sound_tm->move(0, 0);
    VolumePat_tm->move(0, 0);
    bindMouse();
}

TSoundControler::~TSoundControler() {
    // A parent freed first has taken the pieces with it.
    delete Sound_tm.data();
    delete VolumePat_tm.data();
    delete VolumeBar_Back_tm.data();
    delete VolumeBar_Front_tm.data();
}

void TSoundControler::SetParent(QWidget* parent) {
    for (panel::TImage* piece :
         {Sound_tm.data(), VolumeBar_Back_tm.data(), VolumeBar_Front_tm.data(), VolumePat_tm.data()}) {
        piece->setParent(parent);
        if (parent) piece->setVisible(visible_);
        piece->raise();
    }
    SetWidth_n32p(kWidthOnParent);
}

void TSoundControler::SetVisible_b8p(bool visible) {
    visible_ = visible;
    if (!Parent()) return;
    for (panel::TImage* piece :
         {Sound_tm.data(), VolumeBar_Back_tm.data(), VolumeBar_Front_tm.data(), VolumePat_tm.data()})
        piece->setVisible(visible);
}

void TSoundControler::SetLeft_n32p(int32_t left) {
    Sound_tm->move(left, Sound_tm->y());
    layOut(VolumeBar_Back_tm->width());
}

int32_t TSoundControler::Width_n32p() const {
    return VolumeBar_Back_tm->x() + VolumeBar_Back_tm->width() + VolumePat_tm->width() / 2 - Sound_tm->x();
}

void TSoundControler::SetWidth_n32p(int32_t width) {
    const int32_t least = Sound_tm->width() + VolumePat_tm->width() + 8;
    layOut(std::max(0, std::max(width, least) - least));
}

void TSoundControler::layOut(int32_t barWidth) {
    const VolumeLayout at = volumeLayout({Sound_tm->x(), Sound_tm->y(), Sound_tm->width(), Sound_tm->height(),
                                          VolumePat_tm->width(), VolumePat_tm->height(), VolumePat_tm->y(),
                                          VolumeBar_Back_tm->height(),
                                          Sound_tm->width() + VolumePat_tm->width() + 8 + barWidth, Volume_u8m});
    VolumeBar_Back_tm->setGeometry(at.barLeft, at.barTop, at.barWidth, VolumeBar_Back_tm->height());
    VolumeBar_Front_tm->setGeometry(at.barLeft, at.barTop, at.filledWidth, VolumeBar_Front_tm->height());
    VolumePat_tm->move(at.knobLeft, at.knobTop);
    VolumePat_tm->raise();
}

void TSoundControler::SetSound_b8p(bool on) {
    if (on == Sound_b8m) return;
    Sound_b8m = on;
    showSoundFace(1);
}

// Volumes past 100 percent would put the knob off the bar's end.
void TSoundControler::SetVolume_u8p(uint8_t volume) {
    if (MouseDowning_Pat_b8m) return;
    Volume_u8m = std::min(volume, kFullVolume);
    layOut(VolumeBar_Back_tm->width());
    if (OnVolumeChange) OnVolumeChange(*this, Volume_u8m);
}

void TSoundControler::knobTo(int32_t knobLeft) {
    const int32_t barLeft = VolumeBar_Back_tm->x();
    const int32_t barWidth = VolumeBar_Back_tm->width();
    const int32_t half = VolumePat_tm->width() / 2;
    VolumePat_tm->move(draggedKnobLeft(knobLeft, 0, barLeft, barWidth, VolumePat_tm->width()), VolumePat_tm->y());
    const int32_t filled = std::max(0, VolumePat_tm->x() + half - barLeft);
    VolumeBar_Front_tm->resize(filled, VolumeBar_Front_tm->height());
    VolumePat_tm->raise();
    Volume_u8m = static_cast<uint8_t>(valueAtOffset(filled, barWidth, 0, kFullVolume));
    if (OnVolumeChange) OnVolumeChange(*this, Volume_u8m);
}

void TSoundControler::showSoundFace(int state) {
    const QString kind = Sound_b8m ? QStringLiteral("Open") : QStringLiteral("Close");
    loadSkin(*Sound_tm, QStringLiteral("Player_Sound%1_%2").arg(kind).arg(state));
}

void TSoundControler::bindMouse() {
    Sound_tm->OnMouseDown = [this](panel::TImage&, QMouseEvent&) { showSoundFace(3); };
    Sound_tm->OnMouseUp = [this](panel::TImage&, QMouseEvent&) { showSoundFace(2); };
    Sound_tm->OnMouseEnter = [this](panel::TImage&) { showSoundFace(2); };
    Sound_tm->OnMouseLeave = [this](panel::TImage&) { showSoundFace(1); };
    Sound_tm->OnClick = [this](panel::TImage&) {
        Sound_b8m = !Sound_b8m;
        showSoundFace(1);
        if (OnSoundChange) OnSoundChange(*this, Sound_b8m);
    };
    VolumePat_tm->OnMouseDown = [this](panel::TImage&, QMouseEvent& event) {
        if (event.button() != Qt::LeftButton) return;
        MouseDowning_Pat_b8m = true;
        MousePoint_rm = event.globalPosition().toPoint();
    };
    VolumePat_tm->OnMouseMove = [this](panel::TImage&, QMouseEvent& event) {
        if (!MouseDowning_Pat_b8m || !(event.buttons() & Qt::LeftButton) || (event.buttons() & Qt::RightButton))
            return;
        const QPoint now = event.globalPosition().toPoint();
        const int32_t dx = now.x() - MousePoint_rm.x();
        MousePoint_rm = now;
        knobTo(VolumePat_tm->x() + dx);
    };
    VolumePat_tm->OnMouseUp = [this](panel::TImage&, QMouseEvent& event) {
        if (event.button() == Qt::LeftButton) MouseDowning_Pat_b8m = false;
    };
    VolumePat_tm->OnMouseEnter = [](panel::TImage& knob) { loadSkin(knob, QStringLiteral("VolumePat_2")); };
    VolumePat_tm->OnMouseLeave = [](panel::TImage& knob) { loadSkin(knob, QStringLiteral("VolumePat_1")); };
    const auto released = [this](panel::TImage&, QMouseEvent& event) {
        const QPoint at = event.position().toPoint();
        if (!VolumeBar_Back_tm->rect().contains(at)) return;
        knobTo(VolumeBar_Back_tm->x() + at.x() - VolumePat_tm->width() / 2);
    };
    VolumeBar_Back_tm->OnMouseUp = released;
    VolumeBar_Front_tm->OnMouseUp = released;
}

}  // namespace console
