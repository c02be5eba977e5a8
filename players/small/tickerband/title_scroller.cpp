/*
 * Shows one title in a window of its own and does as little work as a new record or a movement
 * allows. update() compares the record with the one held and changes the speed, repaints the panel
 * or runs the full layout(). layout() measures the text, centres it, hands the geometry to the
 * mover and shows the window. From then on apply() fetches the mover's offset and moveText()
 * shifts the drawn part, drawing a new one only when the area would show text outside it. Offsets,
 * drawn_ and letters_ must stay in step: drawn_ and letters_ are in text coordinates, and shownAt_
 * carries them into the window.
 */
#include "players/small/tickerband/title_scroller.h"

#include <QBitmap>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

#include "platform/window_shape.h"

namespace ticker {
namespace {

// The ID is left out here, because TitleInfoChanged() tests it separately.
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
    // Points become pixels at 96 to the inch, rounded down: size 12 gives 16, size 10 gives 13.
    // Size 0 is raised to 1, since Qt does not accept a pixel size of 0.
    font.setPixelSize(std::max(1, f.Head_r.Size_u16 * 96 / 72));
    return font;
}

// The title's one window: the panel's colour (or, cut to the letters, the
// font's) everywhere, and the drawn part of the text over it.
class AreaWidget : public QWidget {
public:
    explicit AreaWidget(Qt::WindowFlags flags) : QWidget(nullptr, flags) {}
    QColor fill = Qt::transparent;
    QImage part;  // null when the window's shape draws the letters
    // In window coordinates: the text's offset plus the top left corner of the drawn part.
    QPoint partAt;

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        // Source replaces the old pixels, alpha included. Blending a transparent or
        // half-transparent fill over them would leave the letters' earlier places visible.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(e->rect(), fill);
        if (part.isNull()) return;
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.drawImage(partAt, part);
    }
};

// Beyond this many rectangles (a tiny font over a wide area) the shape keeps
// only the bands of the lines: the X request and the work at each step stay
// bounded.
constexpr int kMaxShapeRects = 65536;

constexpr Qt::WindowFlags kTitleWindow = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                         Qt::WindowDoesNotAcceptFocus;

}  // namespace

// Records with different IDs count as unchanged, so the caller has to pair them by ID first.
// Name_pc16 is not compared either; update() takes it over separately.
bool TitleInfoChanged(const RScrollTitle_Info& drawn, const RScrollTitle_Info& fresh) {
    return drawn.Act_r.ID_u32 == fresh.Act_r.ID_u32 &&
           (!sameAct(drawn.Act_r, fresh.Act_r) || !sameFont(drawn.Font_r, fresh.Font_r) ||
            !samePanel(drawn.BGPanel_r, fresh.BGPanel_r) || drawn.Title_pc16 != fresh.Title_pc16);
}

bool OnlySpeedChange(const RScrollTitle_Info& drawn, const RScrollTitle_Info& fresh) {
    auto same = fresh;
    // With the speed made equal, whatever still differs is a change beyond the speed, and the
    // answer is then false.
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
    // Red sits in the lowest byte: 0x000080FF gives red 255, green 128, blue 0.
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>(v >> 8 & 0xFF), static_cast<int>(v >> 16 & 0xFF), alpha);
}

QRect areaOf(const RScrollTitle_Info& title) {
    const auto& a = title.Act_r.Area_r;
    const auto side = [](int32_t from, int32_t to) {
        // The difference is taken in 64 bits, as two extreme 32-bit edges would overflow an int.
        // Left 500 with Right 300 gives -200, which is held to 0.
        return static_cast<int>(std::clamp<int64_t>(int64_t{to} - from, 0, common::kTitleAreaSideMax));
    };
    return QRect(a.Left, a.Top, side(a.Left, a.Right), side(a.Top, a.Bottom));
}

QRect drawnPartFor(QSize text, QPoint at, QSize area, uint8_t direction) {
    const QRect whole(QPoint(0, 0), text);
    if (int64_t{text.width()} * text.height() <= 2 * int64_t{area.width()} * area.height()) return whole;
    // Example: a text of 5000 x 50 at (-1000, 0) in an area of 400 x 50, moving left. The area
    // shows x 1000 to 1400; half an area more on either side makes the part x 800 to 1600.
    QRect part(-at, area);  // what the area shows, in text coordinates
    if (direction == 1 || direction == 2) part.adjust(-area.width() / 2, 0, area.width() / 2, 0);
    if (direction == 3 || direction == 4) part.adjust(0, -area.height() / 2, 0, area.height() / 2);
    return part & whole;
}

TScrollForm::TScrollForm(const RScrollTitle_Info& title, const Options& options)
    : options_(options), title_(title), area_(std::make_unique<AreaWidget>(kTitleWindow)),
      mover_(options.period, options.probe) {
    area_->setAttribute(Qt::WA_ShowWithoutActivating);
    // Qt then does not clear the window before a paint, which holds only as long as paintEvent()
    // fills the whole exposed rectangle.
    area_->setAttribute(Qt::WA_OpaquePaintEvent);
    if (options_.blended) area_->setAttribute(Qt::WA_TranslucentBackground);
    area_->setWindowTitle(QStringLiteral("KWX_ST title"));
    layout();
}

TScrollForm::~TScrollForm() {
    // The offset stands still from here on; the thread itself is joined when mover_ is destroyed,
    // before area_ as the later member.
    mover_.pause();
    area_->hide();
}

void TScrollForm::setMotion() {
    mover_.setMotion({title_.Act_r.Used_b8 != 0, title_.Act_r.Speed_u8, title_.Act_r.TowordKind_u8});
}

// Without blending the panel is drawn solid: there is nothing to blend with.
void TScrollForm::showPanel() {
    auto* a = static_cast<AreaWidget*>(area_.get());
    const auto& panel = title_.BGPanel_r;
    // Cut to the letters, the whole window carries the font's colour and its shape alone makes the
    // text.
    if (cutToLetters()) a->fill = colorOf(title_.Font_r.Head_r.Color_n32);
    else if (panel.Show_b8) a->fill = colorOf(panel.Color_n32, options_.blended ? panel.AlphaBlendValue_u8 : 255);
    else a->fill = Qt::transparent;
    if (options_.shaped && area_->winId()) {
        // The server fills what a new shape uncovers at once, before the
        // window's own paint arrives.
        const QColor c = a->fill;
        platform::setWindowBackground(static_cast<uint64_t>(area_->winId()),
                                      static_cast<uint32_t>(c.red() << 16 | c.green() << 8 | c.blue()));
    }
    // The letters are drawn again even for a mere panel change, because showing or hiding the
    // panel can switch between an image and a shape. draw() has to come before reshape(), which
    // reads letters_.
    draw(drawn_);
    reshape();
    area_->update();
}

// Renders one part of the text, either as the image that paintEvent() lays over the fill or, when
// cut, as the region letters_. The other one is left empty, so nothing of the earlier mode
// remains.
void TScrollForm::draw(QRect part) {
    auto* a = static_cast<AreaWidget*>(area_.get());
    drawn_ = part;
    a->part = QImage();
    letters_ = QRegion();
    if (part.isEmpty()) return;
    const bool cut = cutToLetters();
    QImage image(part.size(), cut ? QImage::Format_Alpha8 : QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        QFont font = font_;
        // A shape has no half-covered pixels: its letters are drawn without smoothing.
        if (cut) font.setStyleStrategy(QFont::NoAntialias);
        p.setFont(font);
        p.setPen(cut ? QColor(Qt::black) : colorOf(title_.Font_r.Head_r.Color_n32));
        // Moves the part's corner to the image's origin, so the pieces can be drawn at their text
        // coordinates.
        p.translate(-part.topLeft());
        for (const auto& piece : text_layout_.pieces)
            if (piece.box.intersects(part)) p.drawText(piece.box, Qt::AlignCenter, piece.text);
    }
    if (!cut) {
        a->part = std::move(image);
        return;
    }
    letters_ = QRegion(QBitmap::fromImage(image.createAlphaMask())).translated(part.topLeft());
    if (letters_.rectCount() > kMaxShapeRects) {
        letters_ = QRegion();
        for (const QRect& band : text_layout_.bands) letters_ += band & part;
    }
}

void TScrollForm::layout() {
    // The mover must stand still until setGeometry() below, or it would go on stepping with the
    // old geometry while the new text is measured.
    mover_.pause();
    ++layouts_;
    const QRect area = areaOf(title_);
    if (area_->geometry() != area) area_->setGeometry(area);
    font_ = fontOf(title_.Font_r);
    text_layout_ = layoutTitleText(titleLines(title_.Title_pc16), title_.Font_r.Head_r.Toword_u8, font_);
    const QPoint centred((area.width() - text_layout_.size.width()) / 2,
                         (area.height() - text_layout_.size.height()) / 2);
    shownAt_ = centred;
    drawn_ = drawnPartFor(text_layout_.size, centred, area.size(), title_.Act_r.TowordKind_u8);
    static_cast<AreaWidget*>(area_.get())->partAt = centred + drawn_.topLeft();
    // Given while the mover is paused, so its first pass already has the new direction along with
    // the new geometry.
    setMotion();
    mover_.setGeometry({area.size(), text_layout_.size}, centred,
                       scrollStep(title_.Font_r.Head_r.Toword_u8, text_layout_.size));
    shownGeneration_ = mover_.snapshot().generation;
    showPanel();
    area_->show();
    area_->raise();
}

// The cheap cases are tested first. A new speed or panel leaves the text where it stands, while a
// record that changes both matches neither test and goes through layout(), which puts the text
// back in the centre.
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
        showPanel();
        return EUpdate::Panel;
    }
    title_ = fresh;
    layout();
    return EUpdate::Layout;
}

void TScrollForm::BringToFront() {
    ++raises_;
    area_->show();
    area_->raise();
}

void TScrollForm::apply() {
    const auto s = mover_.snapshot();
    // An offset from another layout does not fit the text shown now, and an unchanged one needs no
    // repaint.
    if (s.generation != shownGeneration_ || s.at == shownAt_) return;
    moveText(s.at);
}

void TScrollForm::moveText(QPoint at) {
    auto* a = static_cast<AreaWidget*>(area_.get());
    const QSize area = area_->size();
    // Taken before draw() and partAt change, since the place the text leaves has to be repainted
    // too.
    const QRect before(a->partAt, drawn_.size());
    shownAt_ = at;
    const QRect seen = QRect(-at, area) & QRect(QPoint(0, 0), text_layout_.size);
    // With an area 400 wide and a long text moving left, the part reaches 200 pixels past the
    // visible edge, so a new one is drawn about every 200 pixels. A text wholly outside the area
    // needs none.
    if (!seen.isEmpty() && !drawn_.contains(seen))
        draw(drawnPartFor(text_layout_.size, at, area, title_.Act_r.TowordKind_u8));
    a->partAt = at + drawn_.topLeft();
    if (cutToLetters()) {
        reshape();  // the window shows one colour: its shape is all that moves
        return;
    }
    area_->update(QRegion(before) + QRect(a->partAt, drawn_.size()));
}

void TScrollForm::reshape() {
    if (!options_.shaped) return;
    const auto window = static_cast<uint64_t>(area_->winId());
    if (!cutToLetters()) {
        // A title that has gained a panel would otherwise keep the outline of its letters.
        platform::clearWindowShape(window);
        return;
    }
    // The letters go from text to window coordinates and are clipped to the window.
    const QRegion shown = letters_.translated(shownAt_) & QRect(QPoint(0, 0), area_->size());
    std::vector<platform::ShapeRect> rects;
    rects.reserve(static_cast<size_t>(shown.rectCount()));
    for (const QRect& r : shown) rects.push_back({r.x(), r.y(), r.width(), r.height()});
    platform::setWindowShape(window, rects);
}

}  // namespace ticker
