/*
 * Draws a small bar with an edit button over the viewer and decides when it shows. The bar is
 * either out at the left edge or slid past it and hidden; a timer slides it out of sight, and
 * PointerAt or the bar's own enter event brings it back. Presses on the bar or button begin a
 * vertical drag, and a press that did not turn into one counts as a click on the button. What the
 * toolbar must know or do outside itself goes through the actions, which may be left unset.
 */
#include "host/contents/docker_toolbar.h"

#include <QMouseEvent>

#include "host/contents/web_tool_pictures.h"
#include "host/contents/web_toolbar.h"

namespace contents {
namespace {

constexpr int32_t kEditLeft = 16;
constexpr int32_t kEditMargin = 32;  // the bar is the button and 16 pixels each side
constexpr uint8_t kAlphaShown = 220;
constexpr uint8_t kAlphaParented = 230;
// Also a mark: PointerAt takes a hidden bar with this value as slid out, and leaves one hidden in
// another way alone.
constexpr uint8_t kAlphaHidden = 1;

void fade(panel::TPanel& p, uint8_t alpha) {
    p.SetAlphaBlend_b8p(true);
    p.SetAlphaBlendValue_u8p(alpha);
}

}  // namespace

QString dockerEditPictureName(bool editing) {
    return editing ? QStringLiteral("Tool_Unedit_KWX") : QStringLiteral("Tool_Edit_KWX");
}

// The actions must be ready to call, as setting the first picture already asks closed and editing.
// The picture comes before the layout because the button sizes itself to it: one 48 wide makes the
// bar 80 wide.
TDockerToolbar::TDockerToolbar(QWidget* viewer, DockerToolbarActions actions)
    : actions_(std::move(actions)), viewer_(viewer) {
    CtrlPanel_tm = std::make_unique<panel::TPanel>(viewer);
    panel::TPanel& bar = *CtrlPanel_tm;
    bar.SetColor(kDockerToolbarColor);
    fade(bar, kAlphaParented);
    Edit_Image_tm = std::make_unique<panel::TImage>(&bar);
    Edit_Image_tm->SetAutoSize(true);
    setEditPicture(1);
    Edit_Image_tm->move(kEditLeft, (kToolbarHeight - Edit_Image_tm->height()) / 2);
    Edit_Image_tm->show();
    bar.SetBoundsRect({0, 0, Edit_Image_tm->width() + kEditMargin, kToolbarHeight});
    bindBar();
    bindEditButton();
    Timer_tm.setInterval(kDockerToolbarHideMs);
    QObject::connect(&Timer_tm, &QTimer::timeout, [this] { tick(); });
    bar.show();
    bar.raise();
}

TDockerToolbar::~TDockerToolbar() = default;

void TDockerToolbar::bindBar() {
    panel::TPanel& bar = *CtrlPanel_tm;
    bar.OnMouseDown = [this](panel::TPanel& s, QMouseEvent& e) {
        // Otherwise the bar could slide away under a held button.
        Timer_tm.stop();
        pressed(e.globalPosition().toPoint());
        if (actions_.mouse) actions_.mouse(e, s);
    };
    bar.OnMouseUp = [this](panel::TPanel& s, QMouseEvent& e) {
        Timer_tm.stop();
        Moving_b8m = false;
        pressedOn_ = false;
        if (actions_.mouse) actions_.mouse(e, s);
    };
    bar.OnMouseMove = [this](panel::TPanel& s, QMouseEvent& e) {
        // A move with the left button down is a drag and is kept from the viewer.
        if (e.buttons() & Qt::LeftButton) dragTo(e.globalPosition().toPoint());
        else if (actions_.mouse) actions_.mouse(e, s);
    };
    bar.OnMouseEnter = [this](panel::TPanel&) {
        Timer_tm.stop();
        if (!Visible_Toolbar_b8p()) ShowToolBar();
    };
    bar.OnMouseLeave = [this](panel::TPanel&) {
        if (Visible_Toolbar_b8p()) Timer_tm.start();
    };
}

void TDockerToolbar::bindEditButton() {
    panel::TImage& edit = *Edit_Image_tm;
    edit.OnMouseDown = [this](panel::TImage&, QMouseEvent& e) {
        if (e.button() != Qt::LeftButton) return;
        setEditPicture(3);
        pressed(e.globalPosition().toPoint());
    };
    // The release comes before the click: a press that ended a drag is no click.
    edit.OnMouseUp = [this](panel::TImage&, QMouseEvent& e) {
        if (e.button() != Qt::LeftButton) return;
        setEditPicture(1);
        pressedOn_ = false;
    };
    edit.OnClick = [this](panel::TImage&) {
        const bool dragged = Moving_b8m;
        // Cleared before the action runs, since the docker's toggle refuses while the toolbar
        // reports that it is moving.
        Moving_b8m = false;
        if (!dragged && actions_.editToggle) actions_.editToggle();
    };
    edit.OnMouseMove = [this](panel::TImage& s, QMouseEvent& e) {
        if (e.buttons() & Qt::LeftButton) dragTo(e.globalPosition().toPoint());
        else if (actions_.mouse) actions_.mouse(e, s);
    };
    edit.OnMouseEnter = [this](panel::TImage& s) {
        // Asked for on each enter, so the hint follows the current edit state.
        s.setToolTip(actions_.text ? actions_.text(hintItem()) : QString());
        setEditPicture(2);
    };
    edit.OnMouseLeave = [this](panel::TImage&) { setEditPicture(1); };
}

int32_t TDockerToolbar::hintItem() const {
    return actions_.editing && actions_.editing() ? kLangUneditHint : kLangEditHint;
}

void TDockerToolbar::setEditPicture(int state) {
    // Once the docker is closed the picture is left as it is.
    if (actions_.closed && actions_.closed()) return;
    const bool editing = actions_.editing && actions_.editing();
    Edit_Image_tm->SetPicture(webToolPicture(dockerEditPictureName(editing), state));
}

void TDockerToolbar::RefreshEditPicture() {
    setEditPicture(1);
    Edit_Image_tm->setToolTip(actions_.text ? actions_.text(hintItem()) : QString());
}

// Remembers where the pointer and the bar were; dragTo works from these two, not from the previous
// move, so small errors do not add up.
void TDockerToolbar::pressed(QPoint global) {
    pressedOn_ = true;
    Moving_b8m = false;
    MousePoint_rm = global;
    pressTop_ = CtrlPanel_tm->y();
}

void TDockerToolbar::dragTo(QPoint global) {
    Timer_tm.stop();
    // A button pressed elsewhere and then moved over the bar drags nothing.
    if (!pressedOn_) return;
    const auto top = toolbarDragTop(pressTop_, MousePoint_rm.y(), global.y(), CtrlPanel_tm->height(),
                                    viewer_->height(), Moving_b8m);
    // No new top means the bar stays put and the press can still become a click.
    if (!top) return;
    Moving_b8m = true;
    CtrlPanel_tm->move(CtrlPanel_tm->x(), *top);
}

// Puts the bar back at the top left, so a dragged position is lost, and starts the hide timer
// afresh.
void TDockerToolbar::ShowToolBar() {
    panel::TPanel& bar = *CtrlPanel_tm;
    Timer_tm.start();
    bar.setGeometry(0, 0, Edit_Image_tm->width() + kEditMargin, kToolbarHeight);
    fade(bar, kAlphaShown);
    bar.show();
    bar.raise();
}

// Slid out the bar is not drawn at all: the docker's cover takes the pointer
// over its strip (PointerAt).
void TDockerToolbar::HideToolBar() {
    panel::TPanel& bar = *CtrlPanel_tm;
    Timer_tm.stop();
    const int32_t width = Edit_Image_tm->width() + kEditMargin;
    // Leaves just the strip's width inside the viewer: with a strip of 4 and a bar of 80, x is
    // -76. RefreshToolBar reads this negative x as slid out.
    bar.setGeometry(kToolbarStrip - width, 0, width, kToolbarHeight);
    fade(bar, kAlphaHidden);
    bar.hide();
}

bool TDockerToolbar::PointerAt(QPoint inViewer) {
    const panel::TPanel& bar = *CtrlPanel_tm;
    const QRect strip(0, bar.y(), kToolbarStrip, kToolbarHeight);
    // The strip is tested at the bar's own height position, and both marks of a slid-out bar must
    // be present.
    if (!bar.isHidden() || bar.AlphaBlendValue_u8p() != kAlphaHidden || !strip.contains(inViewer)) return false;
    if ((actions_.editing && actions_.editing()) || (actions_.closed && actions_.closed())) return false;
    ShowToolBar();
    return true;
}

// Either branch measures the bar again and sets it to the top, keeping whether it is out or slid
// away.
void TDockerToolbar::RefreshToolBar() {
    if (CtrlPanel_tm->x() < 0) HideToolBar();
    else ShowToolBar();
}

void TDockerToolbar::tick() {
    // A QTimer repeats by default, so it is stopped here. While editing the bar stays, and the
    // timer rests until the pointer leaves the bar or it is shown again.
    Timer_tm.stop();
    if (!(actions_.editing && actions_.editing())) HideToolBar();
}

}  // namespace contents
