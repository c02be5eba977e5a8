#include "host/panel/tiles/object_view_item.h"

#include <QFont>
#include <QMetaObject>
#include <QMouseEvent>
#include <QSpinBox>
#include <QWheelEvent>

#include <cmath>
#include <cstdlib>

#include "host/panel/kit/check_box.h"
#include "host/panel/kit/drag_start.h"
#include "host/panel/kit/image.h"
#include "host/panel/kit/label.h"
#include "host/panel/kit/language_text.h"

namespace panel {
namespace {

constexpr int32_t kPlayTimeItem = 896;

QFont heiti(int size) {
    QFont f(QStringLiteral("黑体"));
    f.setPixelSize(size);
    return f;
}

}  // namespace

TObjectViewItem::TObjectViewItem(QWidget* Owner_ti, double Imageratio_f64i, int32_t Width_n32i, int32_t Height_n32i)
    : TViewTile(Owner_ti),
      Image_tm(passiveChild(new TImage(this))),
      Name_tm(passiveChild(new TLabel(this))),
      Info_tm(passiveChild(new TLabel(this))),
      CheckBox_tm(new TCheckBox(this)),
      PlayTime_Label_tm(new TLabel(this)),
      PlayTime_NumberBox_tm(new QSpinBox(this)),
      Imageratio_f64m(std::isfinite(Imageratio_f64i) && Imageratio_f64i > 0 ? Imageratio_f64i : 1.0) {
    setFont(heiti(24));
    Name_tm->setFont(heiti(24));
    Name_tm->setWordWrap(true);
    Name_tm->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Info_tm->setFont(heiti(18));
    Info_tm->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    CheckBox_tm->resize(25, 25);
    CheckBox_tm->hide();
    CheckBox_tm->OnChecked = [this](TCheckBox&, bool& checked) {
        if (OnChecked) OnChecked(*this, checked);
    };
    PlayTime_Label_tm->setFont(heiti(18));
    PlayTime_Label_tm->resize(120, 28);
    PlayTime_Label_tm->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PlayTime_Label_tm->hide();
    PlayTime_NumberBox_tm->setFont(heiti(18));
    PlayTime_NumberBox_tm->resize(150, 28);
    PlayTime_NumberBox_tm->setRange(0, 65535);
    PlayTime_NumberBox_tm->setValue(15);
    PlayTime_NumberBox_tm->hide();
    ShowObjectCaption();
    CheckBox_tm->installEventFilter(this);
    PlayTime_NumberBox_tm->installEventFilter(this);
    resize(std::max(1, Width_n32i), std::max(1, Height_n32i));
    layOut();
    SetDisplayDragImage(this);
}

TObjectViewItem::~TObjectViewItem() = default;

void TObjectViewItem::layOut() {
    const int h = height(), w = width();
    const int pictureHeight = std::max(0, h - 8);
    const int pictureWidth = static_cast<int>(std::lround(h * Imageratio_f64m));
    Image_tm->setGeometry(4, 4, pictureWidth, pictureHeight);
    const int left = 4 + pictureWidth + 4;
    const int textWidth = std::max(0, w - left - 4);
    Info_tm->setGeometry(left, 4 + pictureHeight - 24, textWidth, 24);
    Name_tm->setGeometry(left, 4, textWidth, std::max(0, pictureHeight - 24));
    CheckBox_tm->move(w - CheckBox_tm->width() - 8, 2);
    CheckBox_tm->raise();
    PlayTime_NumberBox_tm->move(w - PlayTime_NumberBox_tm->width() - 4, h - PlayTime_NumberBox_tm->height() - 2);
    PlayTime_Label_tm->move(PlayTime_NumberBox_tm->x() - PlayTime_Label_tm->width(), PlayTime_NumberBox_tm->y());
    if (OnResize) OnResize(*this);
}

void TObjectViewItem::resizeEvent(QResizeEvent* event) {
    TViewTile::resizeEvent(event);
    layOut();
}

bool TObjectViewItem::eventFilter(QObject* watched, QEvent* event) {
    if (watched == CheckBox_tm) {
        if (event->type() == QEvent::Enter && OnItemMouseEnter) OnItemMouseEnter(*this);
        if (event->type() == QEvent::Leave && OnItemMouseLeave) OnItemMouseLeave(*this);
        if (event->type() == QEvent::Wheel && OnItemMouseWheel) {
            OnItemMouseWheel(*this, static_cast<QWheelEvent&>(*event));
            return true;
        }
    } else if (watched == PlayTime_NumberBox_tm) {
        if (event->type() == QEvent::FocusIn && OnEnter_PlayTimer) OnEnter_PlayTimer(*this);
        if (event->type() == QEvent::FocusOut && OnExit_PlayTimer) OnExit_PlayTimer(*this);
    }
    return TViewTile::eventFilter(watched, event);
}

bool TObjectViewItem::CheckBoxes_b8p() const { return !CheckBox_tm->isHidden(); }
void TObjectViewItem::SetCheckBoxes_b8p(bool on) { CheckBox_tm->setVisible(on); }
bool TObjectViewItem::Checked_b8p() const { return CheckBox_tm->isChecked(); }
void TObjectViewItem::SetChecked_b8p(bool on) { CheckBox_tm->setChecked(on); }

void TObjectViewItem::SetName_s16p(const QString& name) {
    Name_s16m = name;
    const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    Name_tm->setText(cut >= 0 ? name.mid(cut + 1) : name);
}

QString TObjectViewItem::Info_s16p() const { return Info_tm->text(); }
void TObjectViewItem::SetInfo_s16p(const QString& info) { Info_tm->setText(info); }
int32_t TObjectViewItem::NameFontSize_n32p() const { return Name_tm->font().pixelSize(); }
void TObjectViewItem::SetNameFontSize_n32p(int32_t size) { Name_tm->setFont(heiti(std::max(1, size))); }
uint32_t TObjectViewItem::PlayTime_u32p() const { return static_cast<uint32_t>(PlayTime_NumberBox_tm->value()); }
void TObjectViewItem::SetPlayTime_u32p(uint32_t seconds) {
    PlayTime_NumberBox_tm->setValue(static_cast<int>(std::min<uint32_t>(seconds, 65535)));
}

void TObjectViewItem::ShowPlayTime() {
    PlayTime_Label_tm->show();
    PlayTime_NumberBox_tm->show();
    PlayTime_Label_tm->raise();
    PlayTime_NumberBox_tm->raise();
}

void TObjectViewItem::HidePlayTime() {
    PlayTime_Label_tm->hide();
    PlayTime_NumberBox_tm->hide();
}

void TObjectViewItem::ShowObjectCaption(const TLanguageManager* language) {
    PlayTime_Label_tm->setText(languageText(language, kPlayTimeItem) + QStringLiteral(": "));
}

void TObjectViewItem::SetOnDrawImage(DrawEvent handler) {
    {
        std::lock_guard lock(drawMutex_);
        OnDrawImage_ = std::move(handler);
    }
    // Queued on the tile: dropped with it when it is deleted first.
    QMetaObject::invokeMethod(this, [this] { drawStep(); }, Qt::QueuedConnection);
}

void TObjectViewItem::drawStep() {
    DrawEvent draw;
    {
        std::lock_guard lock(drawMutex_);
        draw = OnDrawImage_;
    }
    if (draw) draw(*this);
}

}  // namespace panel
