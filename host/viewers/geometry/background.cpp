/*
 * Paints the wall's backdrop and turns the mouse and drag events on its panel into calls for the
 * rest of the host. The panel converts Qt events and hands presses, releases and double-clicks to
 * the owning window, which updates its own state before it calls the registered handler. A picture
 * passes the same checks whether the operator picks it or the constructor finds it stored: nothing
 * shown or remembered changes until it has loaded. InitWorkArea sets the window's bounds, and the
 * coordinate mappings build on the window's resulting position.
 */
#include "host/viewers/geometry/background.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <system_error>

#include "host/viewers/geometry/background_picture_file.h"
#include "host/viewers/viewer/viewer_colors.h"
#include "platform/log.h"

namespace viewers {

namespace {

platform::Log kLog{"background"};
constexpr int kTextPictureSet = 1742;
constexpr int kTextPictureCleared = 1767;
constexpr int32_t kDropViewerWidth = 1920;
constexpr int32_t kDropViewerHeight = 1080;

MouseInfo mouseOf(const QMouseEvent* e) {
    const QPoint p = e->position().toPoint();
    return {e->button(), e->buttons(), e->modifiers(), {p.x(), p.y()}, 0};
}

// Regular files only: a device or a pipe named by a console must not block
// the main thread or be read as a picture.
bool isRegularFile(const std::filesystem::path& file) {
    // The error_code overload makes a missing or unreachable path yield false instead of an
    // exception. Symbolic links are followed, so a link to a regular file passes.
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec);
}

}  // namespace

// The inner panel: the viewers' parent. It draws the picture stretched under
// them (a child widget would be a sibling that a lowered viewer could slip
// under) and carries the background's mouse and drag events.
class BackgroundPicture : public QWidget {
public:
    explicit BackgroundPicture(TBackground& owner, QWidget* parent) : QWidget(parent), owner_(owner) {
        setAcceptDrops(true);
        // Without tracking, Qt reports moves only while a button is held, and OnMouseMove would
        // miss plain hovering.
        setMouseTracking(true);
        setAutoFillBackground(true);
    }
    QImage image;

protected:
    void paintEvent(QPaintEvent*) override {
        // With no picture, the palette colour that Qt has already filled in stays as the
        // background.
        if (image.isNull()) return;
        QPainter painter(this);
        painter.drawImage(rect(), image);
    }
    void mousePressEvent(QMouseEvent* e) override { owner_.onMouseDown(mouseOf(e)); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        const MouseInfo m = mouseOf(e);
        // A click needs press and release of the same button, with the release still on the panel.
        // Left down, right down, right up, left up gives no left click: the right press replaced
        // pressed_ and its release cleared it.
        const bool click = pressed_ == m.button && rect().contains(e->position().toPoint());
        pressed_ = Qt::NoButton;
        // OnClick runs before OnMouseUp, while DownButton_e8m still holds the pressed button.
        if (click && m.button == Qt::LeftButton && owner_.events_.OnClick) owner_.events_.OnClick(&owner_);
        if (click && m.button == Qt::LeftButton) owner_.DownButton_e8m = Qt::NoButton;
        owner_.onMouseUp(m);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (owner_.events_.OnMouseMove) owner_.events_.OnMouseMove(&owner_, mouseOf(e));
    }
    void mouseDoubleClickEvent(QMouseEvent*) override { owner_.onDoubleClick(); }
    void dragEnterEvent(QDragEnterEvent* e) override {
        // Qt delivers a drop only after the drag was accepted, so without an acceptDrag hook
        // nothing can be dropped here.
        if (owner_.hooks_.acceptDrag && owner_.hooks_.acceptDrag(dropOf(e))) e->acceptProposedAction();
    }
    void dropEvent(QDropEvent* e) override {
        if (!owner_.hooks_.drop) {
            kLog.warnEvery(std::chrono::seconds(30), "drops onto the wall are not wired: ignored");
            return;
        }
        owner_.hooks_.drop(dropOf(e));
        e->acceptProposedAction();
    }

private:
    // Serves both handlers, as QDragEnterEvent derives from QDropEvent. The mime data stays with
    // Qt's event, so a hook must not keep the pointer after it returns.
    DropInfo dropOf(const QDropEvent* e) const {
        const QPoint p = e->position().toPoint();
        return {{p.x(), p.y()}, e->modifiers().testFlag(Qt::ControlModifier), e->mimeData()};
    }
    friend class TBackground;
    TBackground& owner_;
    // Set by the owner's onMouseDown and cleared on release. A double-click replaces the second
    // press and does not set it, so the release that follows is no second click.
    Qt::MouseButton pressed_ = Qt::NoButton;
};

TBackground::TBackground(const TAutoAlignSplicing& geometry, Settings settings, Hooks hooks)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::Tool), geometry_(geometry), settings_(std::move(settings)),
      hooks_(std::move(hooks)), Image_tm(new BackgroundPicture(*this, this)) {
    // Must come before SetColor and InitWorkArea, which both use panel_. It is the same object as
    // Image_tm, seen as a plain QWidget, and belongs to this window as its Qt child.
    panel_ = Image_tm;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel_);
    setAutoFillBackground(true);
    SetColor(settings_.wallColor);
    InitWorkArea(true);
    const auto stored = readBackgroundPicture(backgroundPictureFile(settings_.systemDir));
    // Goes through Show_Image, so a picture that has since vanished is refused with a warning
    // while its stored path stays in place. On success the pictureButtonText hook is already
    // called from within this constructor.
    if (!stored.empty()) Show_Image(stored);
}

TBackground::~TBackground() = default;

void TBackground::InitWorkArea(bool move) {
    // Without move only this stored rectangle changes; the window takes over its position at the
    // next showEvent, but not its size.
    MaxBoundsRect_rm = geometry_.LimitShow_b8p() ? geometry_.LimitRect_rp() : geometry_.MaxWallBoundsrect_rp();
    if (move) {
        const TRect& r = MaxBoundsRect_rm;
        setGeometry(r.Left, r.Top, r.Width(), r.Height());
        // Sized by hand because the layout has not run before the first show, and viewers placed
        // earlier need the panel's real size.
        panel_->setGeometry(0, 0, r.Width(), r.Height());
    }
}

void TBackground::SetColor(int32_t colorRef) {
    color_ = colorRef;
    // Both widgets fill their own background and the panel covers the window, so colouring the
    // window alone would not show.
    for (QWidget* w : {static_cast<QWidget*>(this), panel_}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, colorOf(colorRef));
        w->setPalette(p);
    }
}

bool TBackground::Show_Image(const std::filesystem::path& file) {
    if (!isRegularFile(file)) {
        kLog.warn("background picture %s is no regular file: ignored", file.c_str());
        return false;
    }
    // The encoded bytes are dropped; this is a length test made ahead of loading, so that a
    // picture whose path cannot be stored is not shown either.
    if (!encodeBackgroundPicture(file)) {
        kLog.warn("background picture path %s is too long to keep: refused", file.c_str());
        return false;
    }
    QImageReader reader(QString::fromStdString(file.string()));
    QImage image = reader.read();
    if (image.isNull()) {
        kLog.warn("background picture %s unreadable: %s", file.c_str(), reader.errorString().toStdString().c_str());
        return false;
    }
    // From here on nothing is refused. A failed write below is logged by writeBackgroundPicture
    // and does not change the result: true means that the picture is shown.
    Image_tm->image = std::move(image);
    Image_tm->update();
    File_Image_s16m = file;
    setPictureButtonText(kTextPictureSet);
    writeBackgroundPicture(backgroundPictureFile(settings_.systemDir), file);
    return true;
}

void TBackground::Clear_Image() {
    File_Image_s16m.clear();
    Image_tm->image = QImage();
    Image_tm->update();
    setPictureButtonText(kTextPictureCleared);
    // An empty path is stored as no picture, so the constructor skips Show_Image at the next
    // start.
    writeBackgroundPicture(backgroundPictureFile(settings_.systemDir), {});
}

const QImage& TBackground::picture() const { return Image_tm->image; }

void TBackground::setPictureButtonText(int textNumber) {
    if (hooks_.pictureButtonText) hooks_.pictureButtonText(textNumber);
    else kLog.warnEvery(std::chrono::seconds(300), "operator panel not wired: its background button keeps its text");
}

void TBackground::SendToBack() { lower(); }

void TBackground::BringToTop() { raise(); }

void TBackground::BringToTopMost() {
    // Changing a window flag makes Qt hide the window, so its visibility has to be read first and
    // restored afterwards.
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (shown) show();
    raise();
}

void TBackground::showEvent(QShowEvent* e) {
    // Repeated on each show, which also covers the hide and show in BringToTopMost and bounds that
    // were recomputed without a move.
    move(MaxBoundsRect_rm.Left, MaxBoundsRect_rm.Top);
    if (!Showed_b8m) {
        Showed_b8m = true;
        SetColor(settings_.wallColor);
    }
    QWidget::showEvent(e);
}

void TBackground::onMouseDown(const MouseInfo& m) {
    // Lowering comes before OnMouseDown, so the handler runs with the window already behind.
    if (hooks_.titleScrolling && hooks_.titleScrolling()) SendToBack();
    Moving_b8m = false;
    DownButton_e8m = m.button;
    if (m.button == Qt::LeftButton) MouseDownPoint_rm = ClientToScreen(m.at);
    // Arms the click test in the panel's mouseReleaseEvent; without it no release would count as a
    // click.
    Image_tm->pressed_ = m.button;
    if (events_.OnMouseDown) events_.OnMouseDown(this, m);
}

void TBackground::onMouseUp(const MouseInfo& m) {
    Moving_b8m = false;
    DownButton_e8m = Qt::NoButton;
    if (events_.OnMouseUp) events_.OnMouseUp(this, m);
}

void TBackground::onDoubleClick() {
    // The work area is computed anew and the window put back on it before the handler runs, so
    // OnDblClick sees current bounds.
    InitWorkArea(true);
    if (events_.OnDblClick) events_.OnDblClick(this);
    DownButton_e8m = Qt::NoButton;
}

// The panel fills the form; the form's size holds before the layout first ran.
TRect TBackground::clientRect() const { return {0, 0, width(), height()}; }

// Adding the window's position is enough because the window has no frame and the panel starts at
// its origin. With the window at (1920, 0), client point (10, 20) becomes (1930, 20).
TPoint TBackground::ClientToScreen(TPoint p) const { return {p.X + x(), p.Y + y()}; }

TPoint TBackground::ScreenToClient(TPoint p) const { return {p.X - x(), p.Y - y()}; }

TPoint TBackground::widgetToScreen(const QWidget* w, TPoint p) const {
    // A null widget counts as the panel itself. Any other widget must be a descendant of the
    // panel, which mapTo requires.
    const QPoint q = (w == panel_ || !w) ? QPoint(p.X, p.Y) : w->mapTo(panel_, QPoint(p.X, p.Y));
    return ClientToScreen({q.x(), q.y()});
}

TPoint TBackground::screenToWidget(const QWidget* w, TPoint p) const {
    const TPoint c = ScreenToClient(p);
    const QPoint q = (w == panel_ || !w) ? QPoint(c.X, c.Y) : w->mapFrom(panel_, QPoint(c.X, c.Y));
    return {q.x(), q.y()};
}

TRect TBackground::dropViewerRect(const TRect& workArea, TPoint at) {
    // Both sides must be strictly larger. A 3840 x 1080 area fails on height and gives 1920 x 540,
    // while 3840 x 2160 gives 1920 x 1080.
    const bool large = workArea.Width() > kDropViewerWidth && workArea.Height() > kDropViewerHeight;
    const int32_t w = large ? kDropViewerWidth : workArea.Width() / 2;
    const int32_t h = large ? kDropViewerHeight : workArea.Height() / 2;
    TRect r{at.X, at.Y, at.X + w, at.Y + h};
    const TRect area{0, 0, workArea.Width(), workArea.Height()};  // client coordinates
    // The size is kept and the rectangle shifted: in a 3840 x 2160 area a drop at (3000, 500)
    // first spans 3000 to 4920 and ends up spanning 1920 to 3840. As the size does not exceed the
    // area, the shift cannot push the left edge below 0.
    if (r.Right > area.Right) r = {area.Right - w, r.Top, area.Right, r.Bottom};
    if (r.Bottom > area.Bottom) r = {r.Left, area.Bottom - h, r.Right, area.Bottom};
    return r;
}

}  // namespace viewers
