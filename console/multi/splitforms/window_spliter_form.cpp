/*
 * Builds the split form and turns its controls into calls on the links it was given; it changes no
 * viewers itself. Tag chooses between the viewer and area modes, and FormShow reads it on each
 * show to place the buttons, size the form and fetch the colour and captions. Actions that change
 * the viewer layout first pass refusedWhileCycling, while stacking, bounds, colour and split lines
 * do not. Closing by any route ends in FormClose, which does its work once per show and returns
 * Tag to viewer mode. Handlers that call links run inside guarded, which logs exceptions.
 */
#include "console/multi/splitforms/window_spliter_form.h"

#include <QCloseEvent>
#include <QIcon>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>

#include <exception>

#include "common/base/window_messages.h"
#include "console/controls/button.h"
#include "console/controls/combo_box.h"
#include "console/controls/number_box.h"
#include "console/multi/zrpw_info.h"
#include "host/panel/kit/check_box.h"
#include "host/panel/kit/label.h"
#include "host/panel/kit/panel.h"
#include "host/panel/kit/tcolor.h"
#include "host/panel/pages/window_page.h"
#include "platform/log.h"

namespace console {

namespace {
constexpr int32_t kSplitWallText = 1738;
constexpr int32_t kRowsText = 5;
constexpr int32_t kColumnsText = 6;
constexpr int32_t kSplitText = 1685;
constexpr int32_t kHideSplitLinesText = 1740;
constexpr int32_t kShowSplitLinesText = 1741;
constexpr int32_t kViewerColourText = 1842;
constexpr int32_t kCloseAllText = 1835;
constexpr int32_t kCurrentViewerText = 1877;
constexpr int32_t kToFrontText = 1728;
constexpr int32_t kToBottomText = 1729;
constexpr int32_t kToUpperText = 1840;
constexpr int32_t kToNextText = 1841;
constexpr int32_t kResetText = 1102;
constexpr int32_t kOpenText = 1621;
constexpr int32_t kCloseText = 1622;

constexpr int32_t kFormColor = 15657701;
constexpr int kWidth = 654;
constexpr int kSide = 24;        // left and right margin, and the gap under the last row
constexpr int kButtonGap = 8;
constexpr int kCutCorner = 6;
constexpr int kPickerTop = 92;   // 8 pixels under the row box
constexpr int kPickerToPanel = 54;
// Wall pixels a typed bound may take: far past any wall, and X + W stays far inside an int.
constexpr int kMaxWallPixels = 99999;

constexpr QRect kSplitWall{kSide, 16, 320, 28};
constexpr QRect kRowLabel{kSide, 52, 96, 32};
constexpr QRect kRowBox{120, 52, 120, 32};
constexpr QRect kColumnLabel{256, 52, 96, 32};
constexpr QRect kColumnBox{352, 52, 120, 32};
constexpr int kSideColumn = 232;  // the buttons right of the picker
constexpr QRect kSplit{kSideColumn, kPickerTop, 180, 32};
constexpr QRect kSplitLine{kSideColumn, kPickerTop + 40, 180, 32};
constexpr QRect kColourLabel{kSideColumn, kPickerTop + 84, 180, 24};
constexpr QRect kColourBox{kSideColumn, kPickerTop + 112, 180, 32};
constexpr int kWideButton = 180;
// Right-aligned: 654 - 24 - 180 puts its left edge at 450.
constexpr QRect kCloseAll{kWidth - kSide - kWideButton, 284, kWideButton, 32};
// The current-viewer panel and its parts (panel coordinates).
constexpr int kPanelHeight = 168;
// Four columns start at 8, 158, 308 and 458. The last button ends at 458 + 142 = 600, inside the
// panel's width of 654 - 48 = 606.
constexpr int kStep = 150;
constexpr int kPanelButton = 142;
constexpr int kResetTop = 128;

// The colours the box offers, the class library's standard list.
constexpr int32_t kStandardColours[] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                        0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF,
                                        0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

platform::Log gLog{"split-form"};

// The colour is kept as the item's data, which is what the lookup and the change handler use. The
// text is just for reading: 0x008000 shows as "$008000".
void addColour(QComboBox& box, int32_t colour) {
    QPixmap swatch(16, 16);
    swatch.fill(panel::qColorFromTColor(colour));
    box.addItem(QIcon(swatch), QString::asprintf("$%06X", static_cast<unsigned>(colour)), colour);
}

}  // namespace

TWindowSpliterForm::TWindowSpliterForm(Links links, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), links_(std::move(links)) {
    setWindowOpacity(240 / 255.0);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, panel::qColorFromTColor(kFormColor));
    setPalette(pal);
    setAutoFillBackground(true);
    createControls();
    // The host record that took the colour, or, from a console with one
    // link and no record to hand, the colour itself in LParam.
    messages_.route(kMsgConsoleViewerColour, [this](platform::MessageEvent& m) {
        // Two separate checks: with no payload of this type the colour is taken from LParam, while
        // a payload holding an empty pointer changes nothing.
        if (const PZRPWInfo* host = m.payloadAs<PZRPWInfo>()) {
            if (*host) ShowViewerColour((*host)->ViewerColor_n32.load());
        } else {
            ShowViewerColour(static_cast<int32_t>(m.lParam()));
        }
    });
    // Comes after createControls, which registers the captions and creates the split line button
    // whose text is set here.
    ShowObjectCaption();
}

// A caption of 0 leaves the button unregistered, so that ShowObjectCaption does not give it a
// fixed text; the split line button needs this because its text changes with the host's state.
TButton* TWindowSpliterForm::button(QWidget* parent, QRect at, int32_t caption, std::function<void()> click) {
    auto* b = new TButton(parent);
    b->setGeometry(at);
    b->show();
    if (caption > 0) captions_.add(b, caption);
    connect(b, &QPushButton::clicked, this, [click = std::move(click)] { click(); });
    return b;
}

TNumberBox* TWindowSpliterForm::numberBox(QWidget* parent, QRect at, int minimum, int maximum) {
    auto* box = new TNumberBox(parent);
    box->setRange(minimum, maximum);
    box->SetBoundsRect(at);
    box->Show();
    return box;
}

// The order matters: the panel is placed by the picker's height, and the form's first size comes
// from the panel's bottom edge.
void TWindowSpliterForm::createControls() {
    createSplitControls();
    createCurrentViewerPanel();
    resize(kWidth, current_->geometry().bottom() + 1 + kSide);
}

panel::TLabel* TWindowSpliterForm::label(QWidget* parent, QRect at, int32_t caption) {
    auto* l = new panel::TLabel(parent);
    l->setGeometry(at);
    captions_.add(l, caption);
    return l;
}

void TWindowSpliterForm::createSplitControls() {
    splitWall_ = new panel::TCheckBox(this);
    splitWall_->setGeometry(kSplitWall);
    captions_.add(splitWall_, kSplitWallText);
    label(this, kRowLabel, kRowsText);
    rows_ = numberBox(this, kRowBox, kMinSplit, kMaxSplit);
    label(this, kColumnLabel, kColumnsText);
    columns_ = numberBox(this, kColumnBox, kMinSplit, kMaxSplit);

    WindowSpliter_tm_ = new panel::TWindowSpliter(this);
    WindowSpliter_tm_->move(kSide, kPickerTop);
    // A click splits at once, while the matrix change below just copies the counts into the boxes.
    WindowSpliter_tm_->OnWindowSpliterClick = [this](panel::TWindowSpliter::Pick p) {
        WindowSpliterClick(p.rows, p.columns);
    };
    WindowSpliter_tm_->OnWindowSpliterMatrixChange = [this](panel::TWindowSpliter::Pick p) {
        WindowSpliterMatrixChange(p.rows, p.columns);
    };

    split_ = button(this, kSplit, kSplitText, [this] { Spliter_Split_Button_tcClick(); });
    splitLine_ = button(this, kSplitLine, 0, [this] { Spliter_SplitLine_Button_tcClick(); });
    label(this, kColourLabel, kViewerColourText);
    colour_ = new TComboBox(this);
    colour_->setGeometry(kColourBox);
    for (int32_t c : kStandardColours) addColour(*colour_, c);
    // Connected once filled: the first item would otherwise count as a choice.
    connect(colour_, &QComboBox::currentIndexChanged, this, [this] { ViewerColor_ColorBox_tcChange(); });
    closeAll_ = button(this, kCloseAll, kCloseAllText, [this] { Viewer_CloseAll_Button_tcClick(); });
    // Placed by FormShow, by the mode.
    close_ = button(this, kCloseAll, kCloseText, [this] { Viewer_Close_Button_tcClick(); });
    open_ = button(this, kCloseAll, kOpenText, [this] { Viewer_Open_Button_tcClick(); });
}

void TWindowSpliterForm::createCurrentViewerPanel() {
    current_ = new panel::TPanel(this);
    current_->SetColor(kFormColor);
    current_->setGeometry(kSide, kPickerTop + WindowSpliter_tm_->height() + kPickerToPanel, kWidth - 2 * kSide,
                          kPanelHeight);
    // The panel takes its presses itself: they move the form as the form's own do.
    current_->OnMouseDown = [this](panel::TPanel&, QMouseEvent& e) { drag_.press(e.globalPosition().toPoint()); };
    current_->OnMouseMove = [this](panel::TPanel&, QMouseEvent& e) {
        drag_.move(*this, e.globalPosition().toPoint(), e.buttons(), links_.form);
    };
    label(current_, QRect(8, 8, 300, 24), kCurrentViewerText);
    // The members are filled through their addresses, so the order here must match the names: the
    // first two boxes are positions and may go negative, the last two are sizes and start at 0.
    TNumberBox** boxes[] = {&x_, &y_, &w_, &h_};
    const char* names[] = {"X", "Y", "W", "H"};
    for (int i = 0; i < 4; ++i) {
        auto* name = new panel::TLabel(current_);
        name->setGeometry(8 + i * kStep, 40, 24, 32);
        name->setText(QString::fromLatin1(names[i]));
        *boxes[i] = numberBox(current_, QRect(32 + i * kStep, 40, kStep - 40, 32), i < 2 ? -kMaxWallPixels : 0,
                              kMaxWallPixels);
    }
    struct Stack {
        TButton** button;
        int32_t caption;
        int16_t zOrder;
    };
    const Stack stacks[] = {{&toFront_, kToFrontText, 0},
                            {&toBottom_, kToBottomText, -1},
                            {&toUpper_, kToUpperText, 1},
                            {&toNext_, kToNextText, -2}};
    for (int i = 0; i < 4; ++i) {
        // Copied into a local for each button, because the click handler outlives the stacks
        // array.
        const int16_t z = stacks[i].zOrder;
        *stacks[i].button = button(current_, QRect(8 + i * kStep, 84, kPanelButton, 32), stacks[i].caption,
                                   [this, z] { CurrentViewer_ZOrder(z); });
    }
    reset_ = button(current_, QRect(8, kResetTop, kPanelButton, 32), kResetText,
                    [this] { CurrentViewer_Reset_Button_tcClick(); });
    current_->show();
}

// Runs a handler's body and keeps exceptions from reaching Qt's event loop. An exception also
// skips the steps of the body that had not run yet, and what names the action in the log.
void TWindowSpliterForm::guarded(const char* what, const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& e) {
        gLog.warnEvery(std::chrono::seconds(30), "%s failed: %s", what, e.what());
    } catch (...) {
        gLog.warnEvery(std::chrono::seconds(30), "%s failed", what);
    }
}

void TWindowSpliterForm::ShowObjectCaption() {
    captions_.apply([this](int32_t item) { return mirrorText(links_.form, item); });
    RefreshSplitLineCaption();
}

// The caption names what a click will do, not the present state: hidden lines give the "show"
// text. Without a link the lines count as visible.
void TWindowSpliterForm::RefreshSplitLineCaption() {
    const bool hidden = links_.splitLinesHidden && links_.splitLinesHidden();
    splitLine_->setText(mirrorText(links_.form, hidden ? kShowSplitLinesText : kHideSplitLinesText));
}

void TWindowSpliterForm::SetCurrentViewerBounds(int32_t x, int32_t y, int32_t w, int32_t h) {
    x_->setValue(x);
    y_->setValue(y);
    w_->setValue(w);
    h_->setValue(h);
}

// Common end of the picker's click and the Split button. The guard comes before the range check,
// so while the cases cycle the box appears even for counts that would be dropped anyway.
void TWindowSpliterForm::split(int32_t rows, int32_t columns) {
    guarded("split", [&] {
        if (refusedWhileCycling(links_.form, *this)) return;
        if (rows < kMinSplit || rows > kMaxSplit || columns < kMinSplit || columns > kMaxSplit) return;
        // Area mode needs no current viewer and does not look at the wall box. close() then runs
        // FormClose, which ends the band once more and resets Tag, so nothing below may run after
        // it.
        if (Tag == kAreaMode) {
            if (links_.splitArea) links_.splitArea(rows, columns);
            if (links_.form.endSplitJoint) links_.form.endSplitJoint();
            close();
            return;
        }
        if (splitWall_->isChecked()) {
            // Id 0 means the whole wall.
            if (links_.splitViewer) links_.splitViewer(0, rows, columns);
        } else if (const auto id = links_.currentViewerID ? links_.currentViewerID() : std::nullopt) {
            if (links_.splitViewer) links_.splitViewer(*id, rows, columns);
        }
        // The tick holds for one split; the box is cleared even if there was no viewer to split.
        splitWall_->setChecked(false);
    });
}

void TWindowSpliterForm::WindowSpliterClick(int32_t rows, int32_t columns) { split(rows, columns); }

// Hovering keeps the boxes in step with the picker, so the Split button afterwards repeats the
// size last lit.
void TWindowSpliterForm::WindowSpliterMatrixChange(int32_t rows, int32_t columns) {
    rows_->setValue(rows);
    columns_->setValue(columns);
}

void TWindowSpliterForm::Spliter_Split_Button_tcClick() { split(rows_->value(), columns_->value()); }

void TWindowSpliterForm::Spliter_SplitLine_Button_tcClick() {
    guarded("split lines", [&] {
        if (links_.toggleSplitLines) links_.toggleSplitLines();
    });
}

void TWindowSpliterForm::ViewerColor_ColorBox_tcChange() {
    guarded("viewer colour", [&] {
        // A negative mark means the form set the colour itself. It is used up here, so the next
        // change counts as the operator's choice and is sent.
        if (ViewerColor_Tag_n32m < 0) {
            ViewerColor_Tag_n32m = 0;
            return;
        }
        if (links_.setViewerColour) links_.setViewerColour(colour_->currentData().toInt());
    });
}

// Shows a colour that came from the host without sending it back. A colour missing from the list
// is appended and stays there, so a second push of it finds the same entry.
void TWindowSpliterForm::ShowViewerColour(int32_t colour) {
    ViewerColor_Tag_n32m = -1;
    int i = colour_->findData(colour);
    if (i < 0) {
        addColour(*colour_, colour);
        i = colour_->count() - 1;
    }
    const QSignalBlocker quiet(colour_);  // the handler runs once, below, with the mark set
    colour_->setCurrentIndex(i);
    // Called directly so that the mark is cleared even when the index did not change. Otherwise
    // the mark would stay at -1 and swallow the operator's next choice.
    ViewerColor_ColorBox_tcChange();
}

void TWindowSpliterForm::Viewer_CloseAll_Button_tcClick() {
    guarded("close all", [&] {
        if (refusedWhileCycling(links_.form, *this)) return;
        if (links_.closeAllViewers) links_.closeAllViewers();
        if (links_.form.endSplitJoint) links_.form.endSplitJoint();
        if (links_.hideActiveMark) links_.hideActiveMark();
    });
}

void TWindowSpliterForm::Viewer_Close_Button_tcClick() {
    guarded("close", [&] {
        if (refusedWhileCycling(links_.form, *this)) return;
        if (links_.closeViewer) links_.closeViewer();
        if (links_.form.endSplitJoint) links_.form.endSplitJoint();
    });
}

void TWindowSpliterForm::Viewer_Open_Button_tcClick() {
    guarded("open", [&] {
        if (refusedWhileCycling(links_.form, *this)) return;
        if (links_.createManualViewer) links_.createManualViewer();
        // FormClose, reached from here, ends the band and hides the main mark, so neither is done
        // above.
        close();
    });
}

// The number is passed on unchanged: 0 to top, -1 to bottom, 1 up, -2 down. With no current viewer
// nothing is sent.
void TWindowSpliterForm::CurrentViewer_ZOrder(int16_t zOrder) {
    guarded("stacking", [&] {
        const auto id = links_.currentViewerID ? links_.currentViewerID() : std::nullopt;
        if (id && links_.zOrder) links_.zOrder(*id, zOrder);
    });
}

void TWindowSpliterForm::CurrentViewer_Reset_Button_tcClick() {
    guarded("bounds", [&] {
        const auto id = links_.currentViewerID ? links_.currentViewerID() : std::nullopt;
        // The link takes edges, so the sizes are added to the position: X 10 and W 300 give right
        // 310. The largest possible sum is 99999 + 99999 = 199998.
        if (!id || !links_.resetBounds) return;
        // The boxes' ranges keep X + W and Y + H far inside an int.
        links_.resetBounds(*id, common::TRect{x_->value(), y_->value(), x_->value() + w_->value(),
                                              y_->value() + h_->value()});
    });
}

void TWindowSpliterForm::FormShow() {
    // Arms FormClose again for this showing.
    closed_ = false;
    const bool viewerMode = Tag != kAreaMode;
    current_->setVisible(viewerMode);
    open_->setVisible(!viewerMode);
    int bottom = 0;
    if (viewerMode) {
        // Moved from panel to form coordinates, since close_ is a child of the form. Reset sits at
        // 24 + 8 = 32 and is 142 wide, so Close starts at 174 + 8 = 182.
        const QRect reset = reset_->geometry().translated(current_->pos());
        close_->setGeometry(reset.right() + 1 + kButtonGap, reset.top(), reset.width(), reset.height());
        // An earlier show in area mode may have left the cut corner on.
        close_->SetCutCorner_b8p(false);
        bottom = current_->geometry().bottom() + 1;
    } else {
        const QRect all = closeAll_->geometry();
        // Laid out leftwards from Close all at 450: Close at 450 - 8 - 180 = 262, then Open at 74.
        close_->setGeometry(all.left() - kButtonGap - all.width(), all.top(), all.width(), all.height());
        open_->setGeometry(close_->x() - kButtonGap - all.width(), all.top(), all.width(), all.height());
        for (TButton* b : {close_, open_}) {
            b->CutCorner_X_n32m = kCutCorner;
            b->CutCorner_Y_n32m = kCutCorner;
            b->SetCutCorner_b8p(true);
        }
        bottom = all.bottom() + 1;
    }
    // Close was created before the panel and lies over it in viewer mode; without this the panel
    // would cover it.
    close_->raise();
    setFixedSize(kWidth, bottom + kSide);
    // Needs the final size, so it has to follow setFixedSize.
    keepFormInside(*this, links_.form);
    if (links_.viewerColour) ShowViewerColour(links_.viewerColour());
    ShowObjectCaption();
}

// close() arrives here twice, from closeEvent and again through QDialog's reject() and done().
// closed_ lets the first pass through and stops the second.
void TWindowSpliterForm::FormClose() {
    if (closed_) return;
    closed_ = true;
    if (links_.hideMainMark) links_.hideMainMark();
    if (links_.form.endSplitJoint) links_.form.endSplitJoint();
    // Reset last, so a form shown again without a new Tag opens in viewer mode.
    Tag = kViewerMode;
}

bool TWindowSpliterForm::event(QEvent* event) {
    // Routed messages are handled here and go no further; the rest get QDialog's normal handling.
    if (messages_.dispatch(event)) return true;
    return QDialog::event(event);
}

void TWindowSpliterForm::showEvent(QShowEvent* event) {
    // Runs before the base class, so layout, size and position are settled by the time QDialog
    // handles the show.
    FormShow();
    QDialog::showEvent(event);
}

// Covers the ways out that send no close event, such as Escape, which QDialog turns into reject().
void TWindowSpliterForm::done(int result) {
    FormClose();
    QDialog::done(result);
}

void TWindowSpliterForm::closeEvent(QCloseEvent* event) {
    FormClose();
    QDialog::closeEvent(event);
}

void TWindowSpliterForm::enterEvent(QEnterEvent* event) {
    // Clears the picker's lit cells as the pointer enters the form; the row and column boxes are
    // not changed here.
    WindowSpliter_tm_->ResetColor();
    QDialog::enterEvent(event);
}

void TWindowSpliterForm::mousePressEvent(QMouseEvent* event) { drag_.press(event->globalPosition().toPoint()); }

void TWindowSpliterForm::mouseMoveEvent(QMouseEvent* event) {
    drag_.move(*this, event->globalPosition().toPoint(), event->buttons(), links_.form);
}

}  // namespace console
