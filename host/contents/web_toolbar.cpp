#include "host/contents/web_toolbar.h"

#include <QCursor>
#include <QMouseEvent>

#include <algorithm>
#include <cstdlib>

#include "host/contents/web_tool_pictures.h"

namespace contents {

namespace {

constexpr int32_t kToolbarColor = 0x00D8CDB7;
constexpr int32_t kGap = 8;
constexpr int32_t kButtonTop = 16;
constexpr int32_t kHideAfterTicks = 2;
constexpr int32_t kHideAfterTicksTyping = 10;
constexpr uint8_t kAlphaShown = 230;
constexpr uint8_t kAlphaEditStrip = 150;
constexpr uint8_t kAlphaFaded = 1;

void setPicture(panel::TImage& image, const QString& name, int state) {
    image.SetPicture(webToolPicture(name, state));
}

// The three-state look of one button: pressed while held, lit under the pointer.
void bindLook(panel::TImage& image, std::function<QString()> name) {
    setPicture(image, name(), 1);
    image.OnMouseEnter = [name](panel::TImage& s) { setPicture(s, name(), 2); };
    image.OnMouseLeave = [name](panel::TImage& s) { setPicture(s, name(), 1); };
}

void fade(panel::TPanel& p, uint8_t alpha) {
    p.SetAlphaBlend_b8p(true);
    p.SetAlphaBlendValue_u8p(alpha);
}

}  // namespace

AutoHideStep autoHideStep(int32_t count, const AutoHideFacts& f) {
    if (f.faded || f.addressEmpty || f.pageBarVisible || f.pointerInside) return {0, false};
    ++count;
    return {count, count > (f.editFocused ? kHideAfterTicksTyping : kHideAfterTicks)};
}

std::optional<int32_t> toolbarDragTop(int32_t startTop, int32_t pressY, int32_t y, int32_t height,
                                      int32_t parentHeight, bool dragging) {
    const int32_t dy = y - pressY;
    if (!dragging && std::abs(dy) < kToolbarDragStart) return std::nullopt;
    const int32_t lowest = std::max(0, parentHeight - height);
    return std::clamp(startTop + dy, 0, lowest);
}

TWebToolbar::TWebToolbar(QWidget* parent, WebToolbarActions actions)
    : actions_(std::move(actions)), parent_(parent) {
    Com_Ctrl_Panel_tc = std::make_unique<panel::TPanel>(parent);
    panel::TPanel& bar = *Com_Ctrl_Panel_tc;
    bar.SetColor(kToolbarColor);
    bar.SetBoundsRect({0, 0, 0, kToolbarHeight});
    Com_Edit_Image_tc = button(&bar, "Tool_Edit_KWX", kButtonTop);
    Com_Addr_Edit_tc = std::make_unique<panel::TEdit>(&bar);
    panel::TEdit& edit = *Com_Addr_Edit_tc;
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(18);
    edit.setFont(font);
    edit.setStyleSheet(QStringLiteral("color: black; background: white;"));
    edit.setGeometry(68, 14, 100, 48);
    Com_Update_Image_tc = button(&bar, "Tool_Update_KWX", 68 + 100 + kGap);
    Com_WebPageCtrl_Image_tc = button(&bar, "Tool_Extend_KWX", 68 + 100 + 2 * (kGap + kToolButton));

    Com_WebPageCtrl_Panel_tc = std::make_unique<panel::TPanel>(parent);
    panel::TPanel& pageBar = *Com_WebPageCtrl_Panel_tc;
    pageBar.SetColor(kToolbarColor);
    pageBar.SetBoundsRect({0, kToolbarHeight + kGap, 0, 2 * kToolbarHeight + kGap});
    const char* arrowNames[] = {"Tool_LeftArrow_KWX", "Tool_RightArrow_KWX", "Tool_UpArrow_KWX",
                                "Tool_DownArrow_KWX"};
    for (int i = 0; i < 4; ++i) arrows_[i] = button(&pageBar, arrowNames[i], 0);
    Com_LockPagePos_Image_tc = button(&pageBar, "Tool_Lock_KWX", 0);
    Com_HideScrollBar_Image_tc = button(&pageBar, "Tool_ScrollBar_KWX", 0);
    layPageControl(24);

    bindLook(*Com_Edit_Image_tc, [this] {
        return actions_.editing && actions_.editing() ? QStringLiteral("Tool_Unedit_KWX")
                                                      : QStringLiteral("Tool_Edit_KWX");
    });
    bindLook(*Com_Update_Image_tc, [] { return QStringLiteral("Tool_Update_KWX"); });
    bindLook(*Com_WebPageCtrl_Image_tc, [] { return QStringLiteral("Tool_Extend_KWX"); });
    for (int i = 0; i < 4; ++i) bindLook(*arrows_[i], [n = QString(arrowNames[i])] { return n; });
    bindLook(*Com_LockPagePos_Image_tc, [] { return QStringLiteral("Tool_Lock_KWX"); });
    bindLook(*Com_HideScrollBar_Image_tc, [] { return QStringLiteral("Tool_ScrollBar_KWX"); });

    // The arrows scroll while held: the press starts, the release stops.
    const uint16_t starts[] = {709, 710, 711, 712};
    for (int i = 0; i < 4; ++i) {
        arrows_[i]->OnMouseDown = [this, c = starts[i], n = QString(arrowNames[i])](panel::TImage& s, QMouseEvent& e) {
            if (e.button() != Qt::LeftButton) return;
            setPicture(s, n, 3);
            if (actions_.command) actions_.command(c);
        };
        arrows_[i]->OnMouseUp = [this, n = QString(arrowNames[i])](panel::TImage& s, QMouseEvent& e) {
            if (e.button() != Qt::LeftButton) return;
            setPicture(s, n, 2);
            if (actions_.command) actions_.command(708);
        };
    }
    Com_LockPagePos_Image_tc->OnClick = [this](panel::TImage&) {
        Hide(parent_->width(), actions_.editing && actions_.editing());
        if (actions_.command) actions_.command(713);
    };
    Com_HideScrollBar_Image_tc->OnClick = [this](panel::TImage&) {
        Hide(parent_->width(), actions_.editing && actions_.editing());
        const bool hidden = actions_.scrollBarsHidden && actions_.scrollBarsHidden();
        if (actions_.command) actions_.command(hidden ? 714 : 715);
    };
    Com_Update_Image_tc->OnClick = [this](panel::TImage&) {
        if (actions_.update) actions_.update(Com_Addr_Edit_tc->text());
    };
    QObject::connect(&edit, &QLineEdit::returnPressed, [this] {
        if (actions_.update) actions_.update(Com_Addr_Edit_tc->text());
    });
    QObject::connect(&edit, &QLineEdit::textEdited, [this] { CtrlBarCheckCount_n32m = 0; });
    Com_WebPageCtrl_Image_tc->OnClick = [this](panel::TImage&) { ShowPageControl(parent_->width()); };

    // The edit button and the bar itself take the drag; a drag that ends on
    // the button is no click.
    bindDrag(bar);
    Com_Edit_Image_tc->OnMouseDown = [this](panel::TImage&, QMouseEvent& e) {
        if (e.button() == Qt::LeftButton) pressed(e.globalPosition().toPoint());
    };
    Com_Edit_Image_tc->OnMouseMove = [this](panel::TImage&, QMouseEvent& e) {
        if (e.buttons() & Qt::LeftButton) moved(e.globalPosition().toPoint());
    };
    Com_Edit_Image_tc->OnMouseUp = [this](panel::TImage& s, QMouseEvent& e) {
        if (e.button() != Qt::LeftButton || released()) return;
        if (!s.rect().contains(e.position().toPoint())) return;
        if (actions_.editButton) actions_.editButton();
    };
    bar.OnMouseEnter = [this](panel::TPanel&) {
        if (!slidIn() && !(actions_.editing && actions_.editing())) Show(parent_->width());
    };

    AutoTimer_tm.setInterval(1000);
    QObject::connect(&AutoTimer_tm, &QTimer::timeout, [this] { Tick(); });
    Hide(parent->width(), false);
}

TWebToolbar::~TWebToolbar() = default;

std::unique_ptr<panel::TImage> TWebToolbar::button(QWidget* parent, const char* name, int32_t left) {
    auto image = std::make_unique<panel::TImage>(parent);
    image->setGeometry(left, kButtonTop, kToolButton, kToolButton);
    setPicture(*image, name, 1);
    image->show();
    return image;
}

void TWebToolbar::layPageControl(int32_t lockGap) {
    int32_t left = 16;
    for (auto& a : arrows_) {
        a->move(left, kButtonTop);
        left += kToolButton + kGap;
    }
    left += lockGap - kGap;
    Com_LockPagePos_Image_tc->move(left, kButtonTop);
    Com_HideScrollBar_Image_tc->move(left + kToolButton + kGap, kButtonTop);
}

void TWebToolbar::bindDrag(panel::TPanel& surface) {
    surface.OnMouseDown = [this](panel::TPanel&, QMouseEvent& e) {
        if (e.button() == Qt::LeftButton) pressed(e.globalPosition().toPoint());
    };
    surface.OnMouseMove = [this](panel::TPanel&, QMouseEvent& e) {
        if (e.buttons() & Qt::LeftButton) moved(e.globalPosition().toPoint());
    };
    surface.OnMouseUp = [this](panel::TPanel&, QMouseEvent& e) {
        if (e.button() == Qt::LeftButton) released();
    };
}

void TWebToolbar::pressed(QPoint global) {
    pressedOn_ = true;
    Moving_b8m = false;
    MousePoint_rm = global;
    pressTop_ = Com_Ctrl_Panel_tc->y();
}

void TWebToolbar::moved(QPoint global) {
    if (!pressedOn_) return;
    const auto top = toolbarDragTop(pressTop_, MousePoint_rm.y(), global.y(), Com_Ctrl_Panel_tc->height(),
                                    parent_->height(), Moving_b8m);
    if (!top) return;
    Moving_b8m = true;
    Com_Ctrl_Panel_tc->move(Com_Ctrl_Panel_tc->x(), *top);
}

bool TWebToolbar::released() {
    const bool dragged = Moving_b8m;
    pressedOn_ = false;
    Moving_b8m = false;
    return dragged;
}

void TWebToolbar::Show(int32_t width) {
    panel::TPanel& bar = *Com_Ctrl_Panel_tc;
    bar.setGeometry(0, 0, width, kToolbarHeight);
    Com_Edit_Image_tc->move(16, kButtonTop);
    Com_WebPageCtrl_Image_tc->move(width - 16 - kToolButton, kButtonTop);
    Com_WebPageCtrl_Image_tc->show();
    Com_Update_Image_tc->move(Com_WebPageCtrl_Image_tc->x() - kGap - kToolButton, kButtonTop);
    Com_Update_Image_tc->show();
    const int32_t editLeft = 16 + kToolButton + kGap;
    int32_t editWidth = Com_Update_Image_tc->x() - kGap - editLeft;
    if (editWidth < 100) editWidth = width - 98;
    Com_Addr_Edit_tc->setGeometry(editLeft, 14, editWidth, 48);
    Com_Addr_Edit_tc->show();
    fade(bar, kAlphaShown);
    panel::TPanel& pageBar = *Com_WebPageCtrl_Panel_tc;
    pageBar.move(width - pageBar.width(), kToolbarHeight + 4);
    bar.show();
    bar.raise();
    CtrlBarCheckCount_n32m = 0;
    AutoTimer_tm.start();
}

void TWebToolbar::Hide(int32_t width, bool editing) {
    AutoTimer_tm.stop();
    panel::TPanel& bar = *Com_Ctrl_Panel_tc;
    bar.resize(width, kToolbarHeight);
    if (editing) {
        // The edit button stays reachable at the strip's right end.
        bar.move(kToolbarHeight - width - kGap, bar.y());
        Com_Edit_Image_tc->move(width - 16 - kToolButton, kButtonTop);
        fade(bar, kAlphaEditStrip);
    } else {
        bar.move(kToolbarStrip - width, bar.y());
        fade(bar, kAlphaFaded);
    }
    Com_WebPageCtrl_Image_tc->hide();
    Com_WebPageCtrl_Panel_tc->hide();
    bar.setVisible(editing);
    bar.raise();
}

QRect TWebToolbar::strip() const { return {0, Com_Ctrl_Panel_tc->y(), kToolbarStrip, kToolbarHeight}; }

bool TWebToolbar::PointerAt(QPoint inParent) {
    const panel::TPanel& bar = *Com_Ctrl_Panel_tc;
    const bool faded = bar.isHidden() && bar.AlphaBlendValue_u8p() == kAlphaFaded;
    if (!faded || (actions_.editing && actions_.editing()) || !strip().contains(inParent)) return false;
    Show(parent_->width());
    return true;
}

void TWebToolbar::raise() {
    Com_Ctrl_Panel_tc->raise();
    Com_WebPageCtrl_Panel_tc->raise();
}

void TWebToolbar::Tick() {
    panel::TPanel& bar = *Com_Ctrl_Panel_tc;
    AutoHideFacts f;
    f.faded = bar.AlphaBlend_b8p() && bar.AlphaBlendValue_u8p() == kAlphaFaded;
    f.addressEmpty = Com_Addr_Edit_tc->text().isEmpty();
    f.pageBarVisible = Com_WebPageCtrl_Panel_tc->isVisible();
    const QPoint pointer = actions_.pointer ? actions_.pointer() : QCursor::pos();
    f.pointerInside = QRect(bar.mapToGlobal(QPoint(0, 0)), bar.size()).contains(pointer);
    f.editFocused = Com_Addr_Edit_tc->hasFocus();
    const AutoHideStep step = autoHideStep(CtrlBarCheckCount_n32m, f);
    CtrlBarCheckCount_n32m = step.count;
    if (step.hide) Hide(parent_->width(), actions_.editing && actions_.editing());
}

void TWebToolbar::ShowPageControl(int32_t proxyWidth) {
    layPageControl(32);
    panel::TPanel& pageBar = *Com_WebPageCtrl_Panel_tc;
    const int32_t width = Com_HideScrollBar_Image_tc->geometry().right() + 1 + 16;
    pageBar.setGeometry(proxyWidth - width, kToolbarHeight + 4, width, kToolbarHeight);
    pageBar.setVisible(!pageBar.isVisible());
    fade(pageBar, kAlphaShown);
    pageBar.raise();
}

void TWebToolbar::SetAddress(const QString& text) { Com_Addr_Edit_tc->setText(text); }

void TWebToolbar::SetEditPicture(bool editing) {
    setPicture(*Com_Edit_Image_tc, editing ? QStringLiteral("Tool_Unedit_KWX") : QStringLiteral("Tool_Edit_KWX"), 1);
}

bool TWebToolbar::slidIn() const { return Com_Ctrl_Panel_tc->isVisible() && Com_Ctrl_Panel_tc->x() == 0; }

}  // namespace contents
