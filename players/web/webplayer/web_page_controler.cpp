/*
 * Builds the operator's control surface inside a window named by its handle and turns the mouse
 * input on it into calls on the main form. SetParentHandle first drops whatever was built and, for
 * a non-zero handle, has build create the controls, which ends by attaching the button and page
 * handlers. The controls exist only while a handle is set, so the raw pointers to them are null
 * the rest of the time. Apart from the last drag point and the text in the edit, no page state is
 * kept here; the form holds it and must outlive this object.
 */
#include "players/web/webplayer/web_page_controler.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>

#include <cstdlib>

#include "console/controls/button.h"
#include "console/controls/edit.h"
#include "host/panel/kit/panel.h"
#include "players/web/webplayer/web_main_form.h"
#include "players/web/webplayer/web_player_link.h"
#include "platform/window_geometry.h"

namespace webplayer {

namespace {

constexpr int32_t kButtonColor = 0x00682E01;
constexpr int kKeepPoint = 4;   // a drag past this moves the remembered point
constexpr int kScrollPast = 5;  // and past this the page
constexpr int kWheelPixels = 5;

// Placed from the right edge so the buttons keep to it at any width: with w = 400 the two columns
// start at 300 and 348, which leaves 8 pixels between buttons 40 wide.
struct Place {
    const char* icon;
    int right;  // left = W - right
    int top;
};
// The rows must stay in the order of EButton: build puts row i into buttons_[i], and the handlers
// pick buttons by enumerator. The same holds for the held steps below.
constexpr Place kPlaces[] = {
    {"WEB_Refresh", 100, 12},   {"WEB_LeftArrow", 100, 56}, {"WEB_RightArrow", 52, 56},
    {"WEB_UpArrow", 100, 100},  {"WEB_DownArrow", 52, 100}, {"WEB_ZoomIn", 100, 144},
    {"WEB_ZoomOut", 52, 144},   {"WEB_Lock", 100, 188},     {"WEB_ScrollBar", 52, 188},
};
// Held steps of the move and zoom buttons, by button.
constexpr int32_t kHeldSteps[] = {kScrollNone, kScrollRight, kScrollLeft, kScrollDown,
                                  kScrollUp,   kZoomIn,      kZoomOut,    kScrollNone, kScrollNone};

// Red sits in the lowest byte: 0x00682E01 gives red 1, green 46, blue 104.
QColor tcolor(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

}  // namespace

TWEBPageControler::TWEBPageControler(TMainForm& form) : form_(form) {}

TWEBPageControler::~TWEBPageControler() { SetParentHandle(0); }

void TWEBPageControler::SetParentHandle(uint32_t handle) {
    window_.reset();
    // These are children of window_ and were deleted with it, so they are cleared before anything
    // can reach them through the accessors.
    URL_Edit_tc = nullptr;
    buttons_ = {};
    Controler_PageView_Panel_tc = nullptr;
    ParentHandle_u32m = handle;
    if (handle == 0) return;
    QWindow* foreign = QWindow::fromWinId(static_cast<WId>(handle));
    const auto g = platform::windowGeometry(handle);
    build(g ? g->width : 0, g ? g->height : 0);
    // Shown first as a window of its own, then moved into the foreign one:
    // a window made inside a foreign parent never got its first exposure.
    window_->show();
    // The native window exists only after show(). If either window is missing, the controls stay
    // in a top-level window of their own.
    if (foreign && window_->windowHandle()) window_->windowHandle()->setParent(foreign);
    window_->move(0, 0);
    window_->show();
}

void TWEBPageControler::build(int w, int h) {
    window_ = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
    window_->setAttribute(Qt::WA_NativeWindow);
    window_->resize(std::max(w, 1), std::max(h, 1));
    URL_Edit_tc = new console::TEdit(window_.get());
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(12);
    URL_Edit_tc->setFont(font);
    URL_Edit_tc->setFrame(false);
    URL_Edit_tc->SetDrawBorder_b8p(true);
    URL_Edit_tc->SetParentBackground(false);
    QPalette pal = URL_Edit_tc->palette();
    pal.setColor(QPalette::Base, tcolor(0x00542400));
    pal.setColor(QPalette::Text, Qt::white);
    URL_Edit_tc->setPalette(pal);
    URL_Edit_tc->setGeometry(12, 12, w - 120, 30);
    for (int i = 0; i < kButtons; ++i) {
        auto* b = new console::TButton(window_.get());
        b->setGeometry(w - kPlaces[i].right, kPlaces[i].top, 40, 30);
        QPalette bp = b->palette();
        bp.setColor(QPalette::Button, tcolor(kButtonColor));
        b->setPalette(bp);
        b->CutCorner_X_n32m = 8;
        b->CutCorner_Y_n32m = 8;
        b->SetCutCorner_b8p(true);
        b->SetICONImage_PNGResName_s16p(QString::fromLatin1(kPlaces[i].icon));
        b->SetOwnerDraw_b8p(true);
        buttons_[i] = b;
    }
    Controler_PageView_Panel_tc = new panel::TPanel(window_.get());
    // Fills what the edit and the buttons leave free: for 400 by 300 it is 280 by 246 at (12, 42),
    // ending 8 pixels before the first button column and 12 above the bottom.
    Controler_PageView_Panel_tc->setGeometry(12, 42, w - 120, h - 54);
    Controler_PageView_Panel_tc->SetAlphaBlend_b8p(true);
    Controler_PageView_Panel_tc->SetAlphaBlendValue_u8p(1);
    Controler_PageView_Panel_tc->setCursor(Qt::SizeAllCursor);
    Controler_PageView_Panel_tc->show();
    for (auto* b : buttons_) b->show();
    URL_Edit_tc->show();
    bindButtons();
    bindPageView();
}

void TWEBPageControler::bindButtons() {
    for (int i = LeftMove; i <= ZoomOut; ++i) {
        buttons_[i]->OnMouseDown = [this, i](console::TButton&, QMouseEvent& e) {
            if (e.button() == Qt::LeftButton) form_.SetScrollStep(kHeldSteps[i]);
        };
        // A held step stops wherever the left button is released; checking the position here would
        // leave the page moving after the pointer slid off the button.
        buttons_[i]->OnMouseUp = [this](console::TButton&, QMouseEvent& e) {
            if (e.button() == Qt::LeftButton) form_.SetScrollStep(kScrollNone);
        };
    }
    // These act only when released over themselves.
    auto inside = [](console::TButton& b, QMouseEvent& e) {
        return e.button() == Qt::LeftButton && b.rect().contains(e.position().toPoint());
    };
    buttons_[Refresh]->OnMouseUp = [this, inside](console::TButton& b, QMouseEvent& e) {
        if (!inside(b, e) || URL_Edit_tc->text().isEmpty()) return;
        form_.UpdatePage(URL_Edit_tc->text().toStdU16String());
    };
    buttons_[LockPage]->OnMouseUp = [this, inside](console::TButton& b, QMouseEvent& e) {
        if (inside(b, e)) form_.SavePagePosition();
    };
    buttons_[ScrollBar]->OnMouseUp = [this, inside](console::TButton& b, QMouseEvent& e) {
        if (inside(b, e)) form_.SetScrollBarsHidden(!form_.hiddenFlag());
    };
}

// Mouse events of the surface, which the kit's panel does not give for the wheel.
class PageViewWheel : public QObject {
public:
    // The surface owns the filter, so it goes when the next SetParentHandle frees the controls.
    PageViewWheel(QObject* owner, TMainForm& form) : QObject(owner), form_(form) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::Wheel) return false;
        auto* w = static_cast<QWheelEvent*>(e);
        // A wheel that turns only sideways reports y as 0; its x then counts as the turn. Only the
        // sign is used, so a delta of -120 scrolls down by 5 pixels and one of -240 does the same.
        const int delta = w->angleDelta().y() != 0 ? w->angleDelta().y() : w->angleDelta().x();
        if (delta == 0) return true;
        if (w->modifiers() & Qt::ControlModifier) form_.ZoomStep(delta > 0);
        else if (w->modifiers() & Qt::ShiftModifier) form_.ScrollBy(delta < 0 ? kWheelPixels : -kWheelPixels, 0);
        else form_.ScrollBy(0, delta < 0 ? kWheelPixels : -kWheelPixels);
        return true;
    }

private:
    TMainForm& form_;
};

void TWEBPageControler::bindPageView() {
    panel::TPanel& view = *Controler_PageView_Panel_tc;
    // Global positions keep the distance independent of where the surface itself lies.
    view.OnMouseDown = [this](panel::TPanel&, QMouseEvent& e) { MousePoint_rm = e.globalPosition().toPoint(); };
    view.OnMouseMove = [this](panel::TPanel&, QMouseEvent& e) {
        if (!(e.buttons() & Qt::LeftButton)) return;
        const QPoint now = e.globalPosition().toPoint();
        const int dx = now.x() - MousePoint_rm.x(), dy = now.y() - MousePoint_rm.y();
        // Distances run from the last accepted point, so small moves add up until they pass the
        // limit. A move of 6 to the right shifts the point and scrolls by -6, which lets the page
        // follow the hand; a move of 5 only shifts the point.
        if (std::abs(dx) <= kKeepPoint && std::abs(dy) <= kKeepPoint) return;
        MousePoint_rm = now;
        const int moveX = std::abs(dx) > kScrollPast ? -dx : 0;
        const int moveY = std::abs(dy) > kScrollPast ? -dy : 0;
        if (moveX || moveY) form_.ScrollBy(moveX, moveY);
    };
    view.installEventFilter(new PageViewWheel(&view, form_));
}

void TWEBPageControler::SetURL(const QString& url) {
    // Without a parent there is no edit and the address is dropped, so a caller has to set it
    // again after each SetParentHandle.
    if (URL_Edit_tc) URL_Edit_tc->setText(url);
}

}  // namespace webplayer
