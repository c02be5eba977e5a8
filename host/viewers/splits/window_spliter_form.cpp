/*
 * Runs the splitter dialog: it lays out the grid and buttons, enables what suits the rectangle,
 * and turns a choice into one hook call. The caller fills the public fields and hooks, then calls
 * one of the ShowModal methods, which place the tool and block until it closes. Each choice runs
 * its hook while the dialog is still open and then accepts, so an unset hook still counts as a
 * choice.
 */
#include "host/viewers/splits/window_spliter_form.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "host/panel/kit/language_text.h"

namespace viewers {

namespace {
// The tool's own entries of the language library.
constexpr int32_t kTitleText = 1901;
constexpr int32_t kWholeWallText = 1902;
constexpr int32_t kJoinText = 1903;
constexpr int32_t kOpenText = 1904;
constexpr int32_t kCloseText = 1905;
constexpr int32_t kCancelText = 33;
}  // namespace

TWindowSpliterForm::TWindowSpliterForm(const TLanguageManager* language, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), language_(language) {
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {&join_, &open_, &close_, &cancel_})
        buttons->addWidget(b);
    // The layouts belong to the dialog, and installing this one makes the member widgets its
    // children. The members are destroyed before the QDialog base, so they have left the child
    // list by the time it deletes its children.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(&spliter_, 0, Qt::AlignHCenter);
    layout->addWidget(&lit_, 0, Qt::AlignHCenter);
    layout->addWidget(&wholeWall_);
    layout->addLayout(buttons);
    spliter_.OnPick_fm = [this](TWindowSpliter::Pick pick) { picked(pick); };
    connect(&wholeWall_, &QCheckBox::toggled, this, [this] { refreshEnabled(); });
    connect(&join_, &QPushButton::clicked, this, [this] { joined(); });
    connect(&open_, &QPushButton::clicked, this, [this] {
        if (hooks.OnOpenWindow_fm)
            hooks.OnOpenWindow_fm(DrawRect_rc);
        accept();
    });
    connect(&close_, &QPushButton::clicked, this, [this] {
        if (hooks.OnCloseWindow_fm)
            hooks.OnCloseWindow_fm(DrawRect_rc);
        accept();
    });
    connect(&cancel_, &QPushButton::clicked, this, &QDialog::reject);
    ShowObjectCaption();
}

// Rereads every text through language_, which is not owned and must still be valid at each call.
void TWindowSpliterForm::ShowObjectCaption() {
    setWindowTitle(panel::languageText(language_, kTitleText));
    wholeWall_.setText(panel::languageText(language_, kWholeWallText));
    join_.setText(panel::languageText(language_, kJoinText));
    open_.setText(panel::languageText(language_, kOpenText));
    close_.setText(panel::languageText(language_, kCloseText));
    cancel_.setText(panel::languageText(language_, kCancelText));
}

// A rectangle that covers no whole split viewer and began on none has nothing
// to split but the whole wall.
void TWindowSpliterForm::refreshEnabled() {
    // A disabled grid receives no mouse input, so it cannot pick. With OnlyOpenWindow_b8c set and
    // no viewer, ticking the whole wall brings it back, while the three actions on the rectangle
    // go off.
    spliter_.setEnabled(!OnlyOpenWindow_b8c || WindowViewer_tc != nullptr || wholeWall_.isChecked());
    join_.setEnabled(CanJoin_b8c && !wholeWall_.isChecked());
    close_.setEnabled(CanCloseWindow_b8c && !wholeWall_.isChecked());
    open_.setEnabled(!wholeWall_.isChecked());
}

void TWindowSpliterForm::showEvent(QShowEvent* event) {
    // The caller changes the fields without any signal, so the state is worked out anew at each
    // show.
    refreshEnabled();
    QDialog::showEvent(event);
}

void TWindowSpliterForm::picked(TWindowSpliter::Pick pick) {
    if (hooks.OnSplitOrJoinWindow_fm)
        hooks.OnSplitOrJoinWindow_fm(wholeWall_.isChecked(), WindowViewer_tc, DrawRect_rc, pick.rows, pick.columns);
    accept();
}

// One cell over the covered viewers is their join.
void TWindowSpliterForm::joined() {
    if (hooks.OnSplitOrJoinWindow_fm)
        hooks.OnSplitOrJoinWindow_fm(false, WindowViewer_tc, DrawRect_rc, 1, 1);
    accept();
}

QPoint TWindowSpliterForm::centredOver(QSize tool, const TRect& r) {
    // A 200 x 100 tool over {0,0,1920,1080} goes to (860, 490).
    return {r.Left + (r.Width() - tool.width()) / 2, r.Top + (r.Height() - tool.height()) / 2};
}

QPoint TWindowSpliterForm::atCorner(QSize tool, TPoint corner, const TRect& bounds) {
    // The outer max wins when the tool is larger than the bounds, which keeps its top-left
    // visible. A 300 x 200 tool at corner (1900, 1000) in {0,0,1920,1080} moves back to (1620,
    // 880).
    const int left = std::max(bounds.Left, std::min(corner.X, bounds.Right - tool.width()));
    const int top = std::max(bounds.Top, std::min(corner.Y, bounds.Bottom - tool.height()));
    return {left, top};
}

bool TWindowSpliterForm::ShowModalCentredOver(const TRect& screenRect) {
    // The size must be settled first, because the position is computed from size().
    adjustSize();
    move(centredOver(size(), screenRect));
    return exec() == QDialog::Accepted;
}

bool TWindowSpliterForm::ShowModalAtCorner(TPoint screenCorner, const TRect& screenBounds) {
    adjustSize();
    move(atCorner(size(), screenCorner, screenBounds));
    return exec() == QDialog::Accepted;
}

}  // namespace viewers
