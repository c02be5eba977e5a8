/*
 * Lays out the curtain, work-area and account controls and turns their clicks into host calls.
 * Fields are read only when a button is pressed: the curtain buttons write files through
 * writeCurtainFiles, while the work area and the account leave through Links callbacks. A remote
 * work area takes the local path: it is put into the same fields and the OK handler runs with
 * another tag. The callbacks called here are tested first, so a host may leave some unset.
 */
#include "host/panel/pages/system_page.h"

#include <QCursor>

#include <climits>

#include "host/panel/kit/button.h"
#include "host/panel/kit/check_box.h"
#include "host/panel/kit/edit.h"
#include "host/panel/kit/label.h"
#include "host/panel/kit/spin_edit.h"
#include "host/panel/pages/curtain_files.h"

namespace panel {

namespace {

constexpr int32_t kBuildDone = 1910;
constexpr int32_t kBuildFailed = 1911;
constexpr int32_t kCancelDone = 1912;
constexpr int32_t kCancelFailed = 1913;
constexpr int32_t kWorkAreaQuestion = 1817;
constexpr int32_t kSystemCaption = 119;
constexpr int32_t kNameTooLong = 1964;
constexpr int32_t kNoItem = -1;  // a caption the same in every language
// Controls are 32 high, so this step leaves a gap of 4; the rows start at 0, 36, 72 and 108.
constexpr int32_t kRow = 36;

}  // namespace

// The links parameter is moved from in the initializer list, so the body must read links_. The
// controls are children of this widget, and Qt deletes them with it.
TSystemPage::TSystemPage(Links links, QWidget* parent) : QWidget(parent), links_(std::move(links)) {
    auto button = [this](int32_t left, int32_t top, int32_t width, int32_t item) {
        auto* b = new TButton(this);
        b->setGeometry(left, top, width, 32);
        captions_.add(b, item);
        return b;
    };
    // The panel wall: rows, columns and one monitor's size, then its two buttons.
    label(0, 0, 100, 1907);
    label(104, 0, 56, 5);
    // The range starts at 0, which stands for a field not filled in: the build handler stops at a
    // zero.
    Curtain_Row_SpinEdit_tc = spin(160, 0, 70, 100);
    label(234, 0, 56, 6);
    Curtain_Column_SpinEdit_tc = spin(290, 0, 70, 100);
    label(364, 0, 56, 1960);
    Curtain_Width_SpinEdit_tc = spin(420, 0, 90, 100000);
    label(514, 0, 56, 1961);
    Curtain_Height_SpinEdit_tc = spin(570, 0, 90, 100000);
    Curtain_Build_Button_tc = button(104, kRow, 150, 1908);
    Curtain_Cancel_Button_tc = button(262, kRow, 150, 1909);

    const int32_t area = 2 * kRow;
    Limit_WorkArea_CheckBox_tc = new TCheckBox(this);
    Limit_WorkArea_CheckBox_tc->setGeometry(0, area, 200, 32);
    captions_.add(Limit_WorkArea_CheckBox_tc, 1816);
    label(204, area, 24, kNoItem, QStringLiteral("X:"));
    X_WorkArea_SpinEdit_tc = spin(228, area, 90, INT_MAX);
    label(322, area, 24, kNoItem, QStringLiteral("Y:"));
    Y_WorkArea_SpinEdit_tc = spin(346, area, 90, INT_MAX);
    label(440, area, 24, 1962);
    W_WorkArea_SpinEdit_tc = spin(464, area, 90, INT_MAX);
    label(558, area, 24, 1963);
    H_WorkArea_SpinEdit_tc = spin(582, area, 90, INT_MAX);
    // spin() starts each range at 0, but a monitor left of or above the primary one has negative
    // coordinates, so X and Y are widened afterwards.
    for (TSpinEdit* s : {X_WorkArea_SpinEdit_tc, Y_WorkArea_SpinEdit_tc}) s->setMinimum(INT_MIN);
    OK_WorkArea_Button_tc = button(676, area, 64, 32);
    // The box shows the stored limit while the fields show the background's bounds, so the two
    // come from different callbacks.
    if (links_.limitShown) Limit_WorkArea_CheckBox_tc->setChecked(links_.limitShown());
    if (links_.backgroundBounds) showArea(links_.backgroundBounds());

    const int32_t user = 3 * kRow;
    label(0, user, 100, 1714);
    label(104, user, 90, 391);
    CtrlUser_UesrName_Edit_tc = new TEdit(this);
    CtrlUser_UesrName_Edit_tc->setGeometry(196, user, 150, 32);
    if (links_.userName) CtrlUser_UesrName_Edit_tc->SetText(QString::fromStdU16String(links_.userName()));
    label(350, user, 90, 104);
    CtrlUser_Password_Edit_tc = new TEdit(this);
    CtrlUser_Password_Edit_tc->setGeometry(442, user, 150, 32);
    CtrlUser_Password_Edit_tc->setEchoMode(QLineEdit::Password);
    CtrlUser_OK_Button_tc = button(596, user, 144, 99);

    connect(Curtain_Build_Button_tc, &QPushButton::clicked, this, [this] { Curtain_Build_Button_tcClick(); });
    connect(Curtain_Cancel_Button_tc, &QPushButton::clicked, this, [this] { Curtain_Cancel_Button_tcClick(); });
    connect(OK_WorkArea_Button_tc, &QPushButton::clicked, this, [this] { OK_WorkArea_Button_tcClick(0); });
    connect(CtrlUser_OK_Button_tc, &QPushButton::clicked, this, [this] { CtrlUser_OK_Button_tcClick(); });
    // Runs last, once every control with a language item has been added to captions_.
    ShowObjectCaption();
}

void TSystemPage::ShowObjectCaption() { captions_.apply(links_.text); }

TSpinEdit* TSystemPage::spin(int32_t left, int32_t top, int32_t width, int32_t maximum) {
    auto* s = new TSpinEdit(this);
    s->setGeometry(left, top, width, 32);
    s->setRange(0, maximum);
    return s;
}

// With kNoItem the label takes the fixed text and stays out of captions_, so a change of language
// leaves it alone.
TLabel* TSystemPage::label(int32_t left, int32_t top, int32_t width, int32_t item, const QString& fixed) {
    auto* l = new TLabel(this);
    l->setGeometry(left, top, width, 32);
    if (item == kNoItem) l->setText(fixed);
    else captions_.add(l, item);
    return l;
}

void TSystemPage::message(int32_t item) const {
    if (links_.showMessage) links_.showMessage(item);
}

// The first zero field gets the focus and ends the click with no file written and no message. With
// all four filled, only ECurtainResult::Written counts as success; a missing curtainFolder link is
// reported as a failure.
void TSystemPage::Curtain_Build_Button_tcClick() {
    for (TSpinEdit* s : {Curtain_Row_SpinEdit_tc, Curtain_Column_SpinEdit_tc, Curtain_Width_SpinEdit_tc,
                         Curtain_Height_SpinEdit_tc}) {
        if (s->Value() == 0) {
            s->setFocus();
            return;
        }
    }
    // Filled by position, monitor size first: 2 rows and 3 columns of 1920 by 1080 monitors give
    // {1920, 1080, 2, 3}.
    const RCurtainSize size{Curtain_Width_SpinEdit_tc->Value(), Curtain_Height_SpinEdit_tc->Value(),
                            Curtain_Row_SpinEdit_tc->Value(), Curtain_Column_SpinEdit_tc->Value()};
    const bool done = links_.curtainFolder &&
                      writeCurtainFiles(links_.curtainFolder(), size) == ECurtainResult::Written;
    message(done ? kBuildDone : kBuildFailed);
}

// Writes a default RCurtainSize through the same function as the build. The fields go to zero only
// after a successful write, so a failure leaves the operator's numbers in place for another
// attempt.
void TSystemPage::Curtain_Cancel_Button_tcClick() {
    const bool done = links_.curtainFolder &&
                      writeCurtainFiles(links_.curtainFolder(), RCurtainSize{}) == ECurtainResult::Written;
    if (!done) {
        message(kCancelFailed);
        return;
    }
    for (TSpinEdit* s : {Curtain_Row_SpinEdit_tc, Curtain_Column_SpinEdit_tc, Curtain_Width_SpinEdit_tc,
                         Curtain_Height_SpinEdit_tc})
        s->SetValue(0);
    message(kCancelDone);
}

void TSystemPage::OK_WorkArea_Button_tcClick(int32_t tag) {
    // Cycling stops a press with any tag; only a press with tag 0 is told why.
    if (links_.caseCycling && links_.caseCycling()) {
        if (tag == 0 && links_.refuseWhileCycling) links_.refuseWhileCycling();
        return;
    }
    if (tag == 0) {
        // A missing confirm link counts as a no, so a press with tag 0 then applies nothing.
        if (!links_.confirm || !links_.confirm(kWorkAreaQuestion, kSystemCaption, QCursor::pos())) return;
        if (links_.closePanel) links_.closePanel();
    }
    // Widened: X + W past INT_MAX must not wrap to a rectangle on the far side.
    const int64_t x = X_WorkArea_SpinEdit_tc->Value();
    const int64_t y = Y_WorkArea_SpinEdit_tc->Value();
    // The host takes edges, not sizes: X -1920 with W 1920 gives a right edge of 0.
    const int64_t right = x + W_WorkArea_SpinEdit_tc->Value();
    const int64_t bottom = y + H_WorkArea_SpinEdit_tc->Value();
    // X 2147483000 plus W 1000 is 2147484000, above INT_MAX (2147483647), so nothing is sent. W
    // and H start at 0, so the sums cannot fall below X and Y and need no lower test.
    if (right > INT_MAX || bottom > INT_MAX) return;
    if (links_.applyWorkArea)
        links_.applyWorkArea(Limit_WorkArea_CheckBox_tc->isChecked(), static_cast<int32_t>(x),
                             static_cast<int32_t>(y), static_cast<int32_t>(right), static_cast<int32_t>(bottom));
}

void TSystemPage::showArea(const common::TRect& r) {
    X_WorkArea_SpinEdit_tc->SetValue(r.Left);
    Y_WorkArea_SpinEdit_tc->SetValue(r.Top);
    W_WorkArea_SpinEdit_tc->SetValue(r.Width());
    H_WorkArea_SpinEdit_tc->SetValue(r.Height());
}

void TSystemPage::PressWorkArea(const common::TRect& area, bool limit) {
    // Subtracted in 64 bits: Left -2000000000 and Right 2000000000 lie 4000000000 apart, more than
    // an int32_t holds.
    const int64_t w = static_cast<int64_t>(area.Right) - area.Left;
    const int64_t h = static_cast<int64_t>(area.Bottom) - area.Top;
    // A rectangle turned inside out, or wider than an i32, changes nothing.
    const bool whole = w >= 0 && h >= 0 && w <= INT_MAX && h <= INT_MAX;
    TCheckBox& box = *Limit_WorkArea_CheckBox_tc;
    bool press = false;
    if (!limit) {
        // Lifting the limit matters only while the box is checked; the rectangle is not compared.
        press = box.isChecked();
    } else {
        // A press is spared only when the box is already checked and the stored rectangle equals
        // the new one. Without limitRect there is nothing to compare, so it counts as a change.
        press = !box.isChecked() || !links_.limitRect || !(links_.limitRect() == area);
    }
    if (whole && press) {
        // The box and fields must be set before the handler runs, since it reads the limit and the
        // rectangle from them.
        box.setChecked(limit);
        X_WorkArea_SpinEdit_tc->SetValue(area.Left);
        Y_WorkArea_SpinEdit_tc->SetValue(area.Top);
        W_WorkArea_SpinEdit_tc->SetValue(static_cast<int32_t>(w));
        H_WorkArea_SpinEdit_tc->SetValue(static_cast<int32_t>(h));
        OK_WorkArea_Button_tcClick(-1);
    }
    // Runs even when nothing was pressed, so the fields end on the bounds in force, not on the
    // requested ones.
    if (links_.backgroundBounds) showArea(links_.backgroundBounds());
}

void TSystemPage::CtrlUser_OK_Button_tcClick() {
    // The limit below counts UTF-16 units: 23 plain letters pass, while a character outside the
    // basic plane uses up two.
    const std::u16string name = CtrlUser_UesrName_Edit_tc->Text().toStdU16String();
    const std::u16string password = CtrlUser_Password_Edit_tc->Text().toStdU16String();
    // The user file keeps 23 characters: a longer password would be cut and no
    // console could log in with what the operator typed.
    if (name.size() > static_cast<size_t>(kMaxUserCharacters) ||
        password.size() > static_cast<size_t>(kMaxUserCharacters)) {
        // Both fields keep their text here, so the operator can shorten it.
        message(kNameTooLong);
        return;
    }
    // The field is never filled from the file: left empty it keeps the password.
    if (password.empty()) {
        if (links_.renameUser) links_.renameUser(name);
    } else if (links_.saveUser) {
        links_.saveUser(name, password);
    }
    // Cleared after a save or a rename, so pressing OK again without retyping takes the rename
    // branch and leaves the password alone.
    CtrlUser_Password_Edit_tc->clear();
}

}  // namespace panel
