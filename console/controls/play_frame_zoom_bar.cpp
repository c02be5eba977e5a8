#include "console/controls/play_frame_zoom_bar.h"

#include <QFont>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

#include "console/controls/skin.h"
#include "host/panel/kit/image.h"
#include "host/panel/kit/label.h"
#include "host/panel/kit/tcolor.h"

namespace console {
namespace {
constexpr int32_t kLabelWidth = 50;
constexpr int32_t kLabelHeight = 24;
constexpr int32_t kBarHeight = 30;
constexpr int32_t kTrackTop = 5;
constexpr int32_t kKnobTop = 1;
constexpr int32_t kLabelColour = 16752472;

// Nearest integer, halves to even (the default rounding mode).
int32_t nearest(double v) { return static_cast<int32_t>(std::nearbyint(v)); }
}  // namespace

int32_t zoomKnobLeft(int32_t position, int32_t min, int32_t max, int32_t travel, int32_t trackLeft) {
    const int32_t start = trackLeft - 10;
    if (max <= min) return start;
    const double done = (static_cast<double>(position) - min) / (static_cast<double>(max) - min);
    return start + nearest(done * travel);
}

int32_t zoomPositionAt(int32_t knobLeft, int32_t trackLeft, int32_t travel, int32_t min, int32_t max) {
    if (max <= min || travel <= 0) return min;
    const double done = static_cast<double>(knobLeft + 10 - trackLeft) / travel;
    const double value = min + static_cast<double>(nearest(done * (static_cast<double>(max) - min)));
    return static_cast<int32_t>(std::clamp<double>(value, min, max));
}

int32_t zoomPercent(int32_t position, int32_t max) {
    if (max == 0) return 0;
    return nearest(static_cast<double>(position) / max * 100.0);
}

TTrackCtrlBar_PlayFrameZoom::TTrackCtrlBar_PlayFrameZoom(QWidget* Owner_ti)
    : panel::TPanel(Owner_ti),
      ZoomRate_Label_tm(new panel::TLabel(this)),
      Track_BG_Image_tm(new panel::TImage(this)),
      Track_FG_Image_tm(new panel::TImage(this)),
      SlidePat_Image_tm(new panel::TImage(this)) {
    ZoomRate_Label_tm->setGeometry(0, 0, kLabelWidth, kLabelHeight);
    ZoomRate_Label_tm->setAlignment(Qt::AlignCenter);
    QFont font;
    // The skin's face where installed, else the CJK face and the UI font.
    font.setFamilies({QString::fromUtf8("方正粗黑宋简体"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("DejaVu Sans")});
    font.setPointSize(12);
    ZoomRate_Label_tm->setFont(font);
    QPalette palette = ZoomRate_Label_tm->palette();
    palette.setColor(QPalette::WindowText, panel::qColorFromTColor(kLabelColour));
    ZoomRate_Label_tm->setPalette(palette);
    ZoomRate_Label_tm->setText(QStringLiteral("0%"));

    loadSkin(*Track_BG_Image_tm, QStringLiteral("PlayFrameSize_ScrollBar_1"));
    loadSkin(*Track_FG_Image_tm, QStringLiteral("PlayFrameSize_ScrollBar_2"));
    const QSize track = Track_BG_Image_tm->Picture().size();
    Track_BG_Image_tm->setGeometry(kLabelWidth, kTrackTop, track.width(), track.height());
    Track_FG_Image_tm->setGeometry(kLabelWidth, kTrackTop, 0, track.height());
    SlidePat_Image_tm->SetAutoSize(true);
    loadSkin(*SlidePat_Image_tm, QStringLiteral("Slider_PlayFrame_1"));
    SlidePat_Image_tm->move(trackLeft() - LeftOffset_SlidePat_n32m, kKnobTop);
    Track_FG_Image_tm->raise();
    SlidePat_Image_tm->raise();
    ValidTrackWidth_n32m = track.width() + 2 * LeftOffset_SlidePat_n32m - SlidePat_Image_tm->width();
    resize(kLabelWidth + track.width() + LeftOffset_SlidePat_n32m, kBarHeight);
    for (QWidget* piece : std::initializer_list<QWidget*>{ZoomRate_Label_tm, Track_BG_Image_tm, Track_FG_Image_tm,
                                                          SlidePat_Image_tm})
        piece->show();
    bindMouse();
}

TTrackCtrlBar_PlayFrameZoom::~TTrackCtrlBar_PlayFrameZoom() = default;

int32_t TTrackCtrlBar_PlayFrameZoom::trackLeft() const { return Track_BG_Image_tm->x(); }

// Max 0 used to block every write, so one fit that left the bar at 0/0 froze
// the zoom for the rest of the run; a Min write on such a bar now sets it up.
void TTrackCtrlBar_PlayFrameZoom::SetMin_n32p(int32_t value) {
    if (value < 0 || value == Min_n32m) return;
    Min_n32m = value;
    if (Max_n32m < value) Max_n32m = value;
    Position_n32m = Min_n32m;
    toStart();
    Track_FG_Image_tm->resize(0, Track_FG_Image_tm->height());
    showPercent();
}

void TTrackCtrlBar_PlayFrameZoom::SetMax_n32p(int32_t value) {
    if (Min_n32m < 0 || value == Max_n32m) return;
    Max_n32m = value;
    if (Min_n32m >= Max_n32m) Min_n32m = Max_n32m = 0;
    Position_n32m = Min_n32m;
    toStart();
    if (Max_n32m == 0) return;
    Track_FG_Image_tm->resize(0, Track_FG_Image_tm->height());
    showPercent();
}

void TTrackCtrlBar_PlayFrameZoom::SetPosition_n32p(int32_t value) {
    if (value == Position_n32m) return;
    if (Min_n32m >= Max_n32m) {
        collapse();
        return;
    }
    const int32_t clamped = std::clamp(value, Min_n32m, Max_n32m);
    if (clamped == Position_n32m) return;
    Position_n32m = clamped;
    placeKnob(zoomKnobLeft(Position_n32m, Min_n32m, Max_n32m, ValidTrackWidth_n32m, trackLeft()));
    showPercent();
    if (!LockPositionEvent_b8m && OnPositionChange) OnPositionChange(*this, Position_n32m);
}

void TTrackCtrlBar_PlayFrameZoom::collapse() {
    Max_n32m = Min_n32m;
    Position_n32m = Min_n32m;
    toStart();
}

void TTrackCtrlBar_PlayFrameZoom::toStart() {
    SlidePat_Image_tm->move(trackLeft() - LeftOffset_SlidePat_n32m, SlidePat_Image_tm->y());
}

void TTrackCtrlBar_PlayFrameZoom::placeKnob(int32_t knobLeft) {
    SlidePat_Image_tm->move(knobLeft, SlidePat_Image_tm->y());
    const int32_t filled = std::max(0, knobLeft + LeftOffset_SlidePat_n32m - trackLeft());
    Track_FG_Image_tm->resize(filled, Track_FG_Image_tm->height());
}

void TTrackCtrlBar_PlayFrameZoom::showPercent() {
    ZoomRate_Label_tm->setText(QStringLiteral("%1%").arg(zoomPercent(Position_n32m, Max_n32m)));
}

void TTrackCtrlBar_PlayFrameZoom::userMove(int32_t knobLeft) {
    if (Min_n32m >= Max_n32m) {
        collapse();
        return;
    }
    const int32_t start = trackLeft() - LeftOffset_SlidePat_n32m;
    placeKnob(std::clamp(knobLeft, start, start + std::max(0, ValidTrackWidth_n32m)));
    Position_n32m = zoomPositionAt(SlidePat_Image_tm->x(), trackLeft(), ValidTrackWidth_n32m, Min_n32m, Max_n32m);
    showPercent();
    if (!LockPositionEvent_b8m && OnPositionChange) OnPositionChange(*this, Position_n32m);
}

void TTrackCtrlBar_PlayFrameZoom::bindMouse() {
    SlidePat_Image_tm->OnMouseDown = [this](panel::TImage& knob, QMouseEvent& event) {
        loadSkin(knob, QStringLiteral("Slider_PlayFrame_3"));
        if (event.button() == Qt::LeftButton) MousePoint_rm = event.globalPosition().toPoint();
    };
    SlidePat_Image_tm->OnMouseMove = [this](panel::TImage& knob, QMouseEvent& event) {
        if (!(event.buttons() & Qt::LeftButton) || (event.buttons() & Qt::RightButton)) return;
        const QPoint now = event.globalPosition().toPoint();
        const int32_t dx = now.x() - MousePoint_rm.x();
        MousePoint_rm = now;
        userMove(knob.x() + dx);
    };
    SlidePat_Image_tm->OnMouseEnter = [](panel::TImage& knob) {
        loadSkin(knob, QStringLiteral("Slider_PlayFrame_2"));
    };
    SlidePat_Image_tm->OnMouseLeave = [](panel::TImage& knob) {
        loadSkin(knob, QStringLiteral("Slider_PlayFrame_1"));
    };
    // Both track pictures start at the track's left, so either gives track X.
    const auto released = [this](panel::TImage&, QMouseEvent& event) {
        const QPoint at = event.position().toPoint();
        if (Min_n32m >= Max_n32m) {
            collapse();
            return;
        }
        if (!Track_BG_Image_tm->rect().contains(at)) return;
        userMove(at.x() + trackLeft() - LeftOffset_SlidePat_n32m);
    };
    Track_BG_Image_tm->OnMouseUp = released;
    Track_FG_Image_tm->OnMouseUp = released;
}

}  // namespace console
