#include "players/small/tickerband/title_scroller.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>

#include "platform/window_shape.h"

namespace ticker {
namespace {

bool sameAct(const common::RScrollTitle_Act& a, const common::RScrollTitle_Act& b) {
    return a.Speed_u8 == b.Speed_u8 && a.TowordKind_u8 == b.TowordKind_u8 && a.Area_r == b.Area_r &&
           a.Used_b8 == b.Used_b8;
}
bool samePanel(const common::RScrollTitle_BGPanel& a, const common::RScrollTitle_BGPanel& b) {
    return a.Show_b8 == b.Show_b8 && a.AlphaBlendValue_u8 == b.AlphaBlendValue_u8 && a.Color_n32 == b.Color_n32;
}
bool sameFont(const common::RScrollTitle_Font& a, const common::RScrollTitle_Font& b) {
    return a.Head_r.Color_n32 == b.Head_r.Color_n32 && a.Head_r.Size_u16 == b.Head_r.Size_u16 &&
           a.Head_r.Toword_u8 == b.Head_r.Toword_u8 && a.Name_pc16 == b.Name_pc16;
}

// The record's size is in points, as the consoles' editor gives it.
QFont fontOf(const common::RScrollTitle_Font& f) {
    QFont font(QString::fromStdU16String(f.Name_pc16));
    font.setPixelSize(std::max(1, f.Head_r.Size_u16 * 96 / 72));
    return font;
}

class PanelWidget : public QWidget {
public:
    explicit PanelWidget(QWidget* parent) : QWidget(parent) {}
    QColor color;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(rect(), color);
    }
};

// The text is drawn once per layout into a picture: the window moves every
// few milliseconds, and laying out glyphs on each move cost most of the CPU.
class TextWidget : public QWidget {
public:
    explicit TextWidget(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }
    QFont textFont;
    QColor color;
    std::vector<TextPiece> pieces;

    void render(QSize size) {
        picture_ = QPixmap(size.expandedTo(QSize(1, 1)));
        picture_.fill(Qt::transparent);
        QPainter p(&picture_);
        p.setFont(textFont);
        p.setPen(color);
        for (const auto& piece : pieces) p.drawText(piece.box, Qt::AlignCenter, piece.text);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        p.drawPixmap(e->rect(), picture_, e->rect());
    }

private:
    QPixmap picture_;
};

constexpr Qt::WindowFlags kTitleWindow = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                         Qt::WindowDoesNotAcceptFocus;

}  // namespace

bool TitleInfoChanged(const RScrollTitle_Info& drawn, const RScrollTitle_Info& fresh) {
    return drawn.Act_r.ID_u32 == fresh.Act_r.ID_u32 &&
           (!sameAct(drawn.Act_r, fresh.Act_r) || !sameFont(drawn.Font_r, fresh.Font_r) ||
            !samePanel(drawn.BGPanel_r, fresh.BGPanel_r) || drawn.Title_pc16 != fresh.Title_pc16);
}

bool OnlySpeedChange(const RScrollTitle_Info& drawn, const RScrollTitle_Info& fresh) {
    auto same = fresh;
    same.Act_r.Speed_u8 = drawn.Act_r.Speed_u8;
    return drawn.Act_r.Speed_u8 != fresh.Act_r.Speed_u8 && !TitleInfoChanged(drawn, same);
}

bool OnlyGBValueChange(const RScrollTitle_Info& drawn, const RScrollTitle_Info& fresh) {
    auto same = fresh;
    same.BGPanel_r = drawn.BGPanel_r;
    return !samePanel(drawn.BGPanel_r, fresh.BGPanel_r) && !TitleInfoChanged(drawn, same);
}

QColor colorOf(int32_t c, int alpha) {
    const auto v = static_cast<uint32_t>(c);
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>(v >> 8 & 0xFF), static_cast<int>(v >> 16 & 0xFF), alpha);
}

TScrollForm::TScrollForm(const RScrollTitle_Info& title, const Options& options)
    : options_(options), title_(title), area_(std::make_unique<QWidget>(nullptr, kTitleWindow)),
      mover_(options.period, options.probe) {
    area_->setAttribute(Qt::WA_ShowWithoutActivating);
    if (options_.blended) area_->setAttribute(Qt::WA_TranslucentBackground);
    else area_->setStyleSheet(QString());
    area_->setWindowTitle(QStringLiteral("KWX_ST title"));
    panel_ = new PanelWidget(area_.get());
    text_ = new TextWidget(area_.get());
    panel_->resize(0, 0);
    panel_->hide();
    layout();
}

TScrollForm::~TScrollForm() {
    mover_.pause();
    area_->hide();
}

void TScrollForm::setMotion() {
    mover_.setMotion({title_.Act_r.Used_b8 != 0, title_.Act_r.Speed_u8, title_.Act_r.TowordKind_u8});
}

void TScrollForm::updateBG(const common::RScrollTitle_BGPanel& panel) {
    auto* p = static_cast<PanelWidget*>(panel_);
    if (panel.Show_b8) {
        p->setGeometry(area_->rect());
        // Without blending the panel is drawn solid: only the shape lets the wall through.
        p->color = colorOf(panel.Color_n32, options_.blended ? panel.AlphaBlendValue_u8 : 255);
        p->show();
        p->lower();
        p->update();
    } else {
        p->hide();
        p->resize(0, 0);
    }
}

void TScrollForm::layout() {
    mover_.pause();
    ++layouts_;
    const auto& a = title_.Act_r.Area_r;
    const QRect area(a.Left, a.Top, std::max(0, a.Right - a.Left), std::max(0, a.Bottom - a.Top));
    if (area_->geometry() != area) area_->setGeometry(area);
    updateBG(title_.BGPanel_r);

    auto* t = static_cast<TextWidget*>(text_);
    t->textFont = fontOf(title_.Font_r);
    t->color = colorOf(title_.Font_r.Head_r.Color_n32);
    text_layout_ = layoutTitleText(titleLines(title_.Title_pc16), title_.Font_r.Head_r.Toword_u8,
                                   QFontMetrics(t->textFont));
    t->pieces = text_layout_.pieces;
    t->render(text_layout_.size);
    t->resize(text_layout_.size);
    const QPoint centred((area.width() - text_layout_.size.width()) / 2,
                         (area.height() - text_layout_.size.height()) / 2);
    t->move(centred);
    t->raise();
    t->update();
    shownAt_ = centred;
    setMotion();
    mover_.setGeometry({area.size(), text_layout_.size}, centred,
                       scrollStep(title_.Font_r.Head_r.Toword_u8, text_layout_.size));
    shownGeneration_ = mover_.snapshot().generation;
    reshape();
    area_->show();
    area_->raise();
}

TScrollForm::EUpdate TScrollForm::update(const RScrollTitle_Info& fresh) {
    if (!TitleInfoChanged(title_, fresh)) {
        title_.Name_pc16 = fresh.Name_pc16;
        return EUpdate::None;
    }
    if (OnlySpeedChange(title_, fresh)) {
        title_.Act_r.Speed_u8 = fresh.Act_r.Speed_u8;
        setMotion();
        return EUpdate::Speed;
    }
    if (OnlyGBValueChange(title_, fresh)) {
        title_.BGPanel_r = fresh.BGPanel_r;
        updateBG(title_.BGPanel_r);
        reshape();
        return EUpdate::Panel;
    }
    title_ = fresh;
    layout();
    return EUpdate::Layout;
}

void TScrollForm::BringToFront() {
    ++raises_;
    if (panel_->isVisible()) panel_->lower();
    text_->raise();
    area_->show();
    area_->raise();
}

void TScrollForm::apply() {
    const auto s = mover_.snapshot();
    if (s.generation != shownGeneration_ || s.at == shownAt_) return;
    shownAt_ = s.at;
    text_->move(s.at);
    if (!panel_->isVisible()) reshape();  // with the panel the shape is the whole area
}

void TScrollForm::reshape() {
    if (!options_.shaped) return;
    std::vector<platform::ShapeRect> rects;
    const QRect area = area_->rect();
    if (panel_->isVisible()) {
        rects.push_back({0, 0, area.width(), area.height()});
    } else {
        for (const QRect& band : text_layout_.bands) {
            const QRect r = band.translated(shownAt_).intersected(area);
            if (!r.isEmpty()) rects.push_back({r.x(), r.y(), r.width(), r.height()});
        }
    }
    platform::setWindowShape(static_cast<uint64_t>(area_->winId()), rects);
}

}  // namespace ticker
