#include "host/panel/pages/window_page.h"

#include <QBoxLayout>
#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <exception>
#include <utility>

#include "common/base/message.h"
#include "host/panel/kit/button.h"
#include "host/panel/kit/check_box.h"
#include "host/panel/kit/combo_box.h"
#include "host/panel/kit/label.h"
#include "host/panel/kit/list_view.h"
#include "host/panel/kit/panel.h"
#include "host/panel/kit/radio_button.h"
#include "host/panel/kit/spin_edit.h"
#include "host/panel/kit/tcolor.h"
#include "platform/log.h"

namespace panel {

namespace {

constexpr int32_t kCaption = 119;
constexpr int32_t kCloseQuestion = 1752;
constexpr int32_t kClearPictureQuestion = 1626;
constexpr int32_t kSplitLinesHidden = 1720;
constexpr int32_t kSplitLinesShown = 1721;
constexpr int32_t kTemplatesShown = 1781;
constexpr int32_t kTemplatesHidden = 1782;
constexpr int32_t kTemplateHint = 1805;
constexpr int32_t kSoundOff = 1706;
constexpr int32_t kSoundOn = 1707;
constexpr int32_t kPictureSet = 1742;
constexpr int32_t kNoPicture = 1767;
constexpr int32_t kChooserHint = 1803;
constexpr int32_t kPageColor = 0xD6CAB4;
constexpr int64_t kPointerSizeMark = -100;  // lParam the overlay reads as "a size follows"
constexpr int32_t kSmallestKept = 100;      // W and H both below this: the viewer's own bounds

// The colours a colour box offers, as the class library's standard list.
constexpr int32_t kStandardColours[] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                        0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF,
                                        0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

platform::Log gLog{"window-page"};

// Every handler ends silently on a failure: the wall keeps its state.
template <class F>
void guarded(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        gLog.warnEvery(std::chrono::seconds(30), "%s failed: %s", what, e.what());
    } catch (...) {
        gLog.warnEvery(std::chrono::seconds(30), "%s failed", what);
    }
}

}  // namespace

// ---- the grid picker

TWindowSpliter::TWindowSpliter(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    const int side = kCells * (kCellSize + kGap) + kGap;
    setFixedSize(side, side);
}

std::optional<TWindowSpliter::Pick> TWindowSpliter::pickAt(QPoint at) {
    if (at.x() < kGap || at.y() < kGap) return std::nullopt;
    const int step = kCellSize + kGap;
    const int column = (at.x() - kGap) / step;
    const int row = (at.y() - kGap) / step;
    if (column >= kCells || row >= kCells) return std::nullopt;
    if ((at.x() - kGap) % step >= kCellSize || (at.y() - kGap) % step >= kCellSize) return std::nullopt;
    return Pick{row + 1, column + 1};
}

void TWindowSpliter::ResetColor() {
    if (!lit_) return;
    lit_.reset();
    update();
}

void TWindowSpliter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), qColorFromTColor(0x8B7B6B));
    for (int r = 0; r < kCells; ++r)
        for (int c = 0; c < kCells; ++c) {
            const bool on = lit_ && r < lit_->rows && c < lit_->columns;
            p.fillRect(kGap + c * (kCellSize + kGap), kGap + r * (kCellSize + kGap), kCellSize, kCellSize,
                       qColorFromTColor(on ? 0x00CCFF : 0xF0F0F0));
        }
}

void TWindowSpliter::mouseMoveEvent(QMouseEvent* event) {
    const auto pick = pickAt(event->position().toPoint());
    if (!pick || pick == lit_) return;
    lit_ = pick;
    update();
    if (OnWindowSpliterMatrixChange) OnWindowSpliterMatrixChange(*pick);
}

void TWindowSpliter::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const auto pick = pickAt(event->position().toPoint());
    if (pick && OnWindowSpliterClick) OnWindowSpliterClick(*pick);
}

// ---- the page

std::array<uint8_t, 24> TWindowPage::colourMessage(bool viewer, int32_t colour, uint16_t receiver) {
    auto head = makeHead(kMainCommand, kColourSubType, kComponentHost, receiver);
    head.Head_r.Kind_u8 = viewer ? 1 : 0;
    head.Value_n32 = colour;
    const auto bytes = head.bytes();
    std::array<uint8_t, 24> m{};
    std::copy_n(bytes.begin(), m.size(), m.begin());
    return m;
}

common::TRect TWindowPage::resetRectangle(int32_t x, int32_t y, int32_t w, int32_t h,
                                          const ActiveViewerBounds& viewer) {
    if ((w < kSmallestKept && h < kSmallestKept) || viewer.parentMissing) return viewer.bounds;
    // Widened: a typed X + W past INT_MAX must not wrap to the far side of the wall.
    const auto right = static_cast<int64_t>(x) + w;
    const auto bottom = static_cast<int64_t>(y) + h;
    if (right > INT_MAX || bottom > INT_MAX) return viewer.bounds;
    return {x, y, static_cast<int32_t>(right), static_cast<int32_t>(bottom)};
}

TWindowPage::TWindowPage(Links links, QWidget* parent) : QWidget(parent), links_(std::move(links)) {
    createControls();
    LoadTemplates();
    if (links_.basicInfo) {
        const auto info = links_.basicInfo();
        // Set by the program: the handlers see Tag -1 and do nothing.
        SwitchViewerMode_RadioButton_tc->Tag = -1;
        DragViewerMode_RadioButton_tc->Tag = -1;
        (info.ViewerMode_u8 == 0 ? SwitchViewerMode_RadioButton_tc : DragViewerMode_RadioButton_tc)->setChecked(true);
        SwitchViewerMode_RadioButton_tc->Tag = 0;
        DragViewerMode_RadioButton_tc->Tag = 0;
        if (info.Cursor_Size_u8 < Cursor_RadioButton_tc.size()) {
            Cursor_RadioButton_tc[info.Cursor_Size_u8]->Tag = -1;
            Cursor_RadioButton_tc[info.Cursor_Size_u8]->setChecked(true);
            Cursor_RadioButton_tc[info.Cursor_Size_u8]->Tag = 0;
        }
        ViewerColor_ColorBox_tc->Tag = -1;
        selectColour(ViewerColor_ColorBox_tc, info.ViewerColor_n32);
        ViewerColor_ColorBox_tc->Tag = 0;
        Background_Color_ColorBox_tc->Tag = -1;
        selectColour(Background_Color_ColorBox_tc, info.WallColor_n32);
        Background_Color_ColorBox_tc->Tag = 0;
    }
    ShowObjectCaption();
}

TButton* TWindowPage::button(QWidget* parent, int32_t left, int32_t top, int32_t width,
                             std::function<void()> click) {
    auto* b = new TButton(parent);
    b->setGeometry(left, top, width, 32);
    b->show();
    connect(b, &QPushButton::clicked, this, [click = std::move(click)] { click(); });
    return b;
}

TSpinEdit* TWindowPage::spin(int32_t left, int32_t top, int32_t minimum, int32_t maximum) {
    auto* s = new TSpinEdit(this);
    s->setGeometry(left, top, 110, 32);
    s->setRange(minimum, maximum);
    s->show();
    return s;
}

// item 0: the fixed text, the same in every language.
TLabel* TWindowPage::label(QWidget* parent, int32_t left, int32_t top, int32_t width, int32_t item,
                           const QString& fixed) {
    auto* l = new TLabel(parent);
    l->setGeometry(left, top, width, 32);
    l->show();
    if (item == 0) l->setText(fixed);
    else captions_.add(l, item);
    return l;
}

TComboBox* TWindowPage::colourBox(int32_t left, int32_t top) {
    auto* box = new TComboBox(this);
    box->setGeometry(left, top, 160, 32);
    for (int32_t c : kStandardColours) {
        QPixmap swatch(16, 16);
        swatch.fill(qColorFromTColor(c));
        box->addItem(QIcon(swatch), QString::asprintf("$%06X", static_cast<unsigned>(c)), c);
    }
    box->show();
    return box;
}

void TWindowPage::createControls() {
    CurrentWindow_GroupBox_tc = new TPanel(this);
    CurrentWindow_GroupBox_tc->SetColor(kPageColor);
    CurrentWindow_GroupBox_tc->setGeometry(8, 8, 500, 48);
    CurrentWindow_GroupBox_tc->show();
    auto* g = CurrentWindow_GroupBox_tc;
    CurrentWindow_ToFront_Button_tc = button(g, 0, 8, 116, [this] { CurrentWindow_ZOrder(0); });
    CurrentWindow_ToUpper_Button_tc = button(g, 124, 8, 116, [this] { CurrentWindow_ZOrder(1); });
    CurrentWindow_ToNext_Button_tc = button(g, 248, 8, 116, [this] { CurrentWindow_ZOrder(-2); });
    CurrentWindow_ToBottom_Button_tc = button(g, 372, 8, 116, [this] { CurrentWindow_ZOrder(-1); });
    captions_.add(CurrentWindow_ToFront_Button_tc, 1728);
    captions_.add(CurrentWindow_ToUpper_Button_tc, 1840);
    captions_.add(CurrentWindow_ToNext_Button_tc, 1841);
    captions_.add(CurrentWindow_ToBottom_Button_tc, 1729);

    WindowSplit_Panel_tc = new TPanel(this);
    WindowSplit_Panel_tc->SetColor(kPageColor);
    WindowSplit_Panel_tc->setGeometry(8, 64, 740, 200);
    WindowSplit_Panel_tc->show();
    WindowSpliter_tc = new TWindowSpliter(WindowSplit_Panel_tc);
    WindowSpliter_tc->move(0, 0);
    WindowSpliter_tc->show();
    WindowSpliter_tc->OnWindowSpliterClick = [this](TWindowSpliter::Pick p) { WindowSpliterClick(p.rows, p.columns); };
    WindowSpliter_tc->OnWindowSpliterMatrixChange = [this](TWindowSpliter::Pick p) {
        WindowSpliterMatrixChange(p.rows, p.columns);
    };
    SplitLine_Button_tc = button(WindowSplit_Panel_tc, 200, 0, 150, [this] { SplitLine_Button_tcClick(); });
    SplitWindow_Button_tc = button(WindowSplit_Panel_tc, 200, 40, 150, [this] { SplitWindow_Button_tcClick(); });
    SplitKind_Button_tc = button(WindowSplit_Panel_tc, 200, 80, 150, [this] { SplitKind_Button_tcClick(); });
    SplitDesktop_CheckBox_tc = new TCheckBox(WindowSplit_Panel_tc);
    SplitDesktop_CheckBox_tc->setGeometry(200, 120, 240, 32);
    SplitDesktop_CheckBox_tc->show();
    captions_.add(SplitWindow_Button_tc, 1685);
    captions_.add(SplitDesktop_CheckBox_tc, 1738);
    label(WindowSplit_Panel_tc, 360, 0, 110, 5);
    label(WindowSplit_Panel_tc, 480, 0, 110, 6);
    Split_Y_NumberBox_tc = spin(0, 0, 1, 16);
    Split_X_NumberBox_tc = spin(0, 0, 1, 16);
    Split_Y_NumberBox_tc->setParent(WindowSplit_Panel_tc);
    Split_X_NumberBox_tc->setParent(WindowSplit_Panel_tc);
    Split_Y_NumberBox_tc->setGeometry(360, 40, 110, 32);
    Split_X_NumberBox_tc->setGeometry(480, 40, 110, 32);
    Split_Y_NumberBox_tc->show();
    Split_X_NumberBox_tc->show();

    ViewerSplitsTemplatesBox_tc = new TListView(this);
    ViewerSplitsTemplatesBox_tc->AddColumn(QString(), 300);
    ViewerSplitsTemplatesBox_tc->setGeometry(8, 64, 740, 300);
    ViewerSplitsTemplatesBox_tc->hide();
    ViewerSplitsTemplatesBox_tc->OnDblClick = [this](TListView&) { ViewerSplitsTemplatesBoxDblClick(); };
    OprationHint_Panel_tc = new TPanel(this);
    OprationHint_Panel_tc->SetColor(0xE1FFFF);
    OprationHint_Panel_tc->hide();
    OprationHint_Label_tc = new TLabel(OprationHint_Panel_tc);
    OprationHint_Label_tc->setWordWrap(true);

    CloseWindow_Button_tc = button(this, 8, 272, 116, [this] { CloseWindow_Button_tcClick(0); });
    CloseAllWindow_Button_tc = button(this, 132, 272, 116, [this] { CloseAllWindow_Button_tcClick(0); });
    CloseAllPreview_Button_tc = button(this, 256, 272, 116, [this] { CloseAllPreview_Button_tcClick(); });
    CloseAllSound_Button_tc = button(this, 380, 272, 116, [this] { CloseAllSound_Button_tcClick(); });
    OpenAllSound_Button_tc = button(this, 504, 272, 116, [this] { OpenAllSound_Button_tcClick(); });
    Sound_Button_tc = button(this, 628, 272, 116, [this] { Sound_Button_tcClick(); });
    captions_.add(CloseWindow_Button_tc, 1622);
    captions_.add(CloseAllWindow_Button_tc, 1835);
    captions_.add(CloseAllPreview_Button_tc, 1693);
    captions_.add(CloseAllSound_Button_tc, 1708);
    captions_.add(OpenAllSound_Button_tc, 1771);

    // The active viewer's place: left, top, width, height.
    label(this, 8, 312, 24, 0, QStringLiteral("X:"));
    X_SpinEdit_tc = spin(32, 312, INT_MIN, INT_MAX);
    label(this, 126, 312, 24, 0, QStringLiteral("Y:"));
    Y_SpinEdit_tc = spin(150, 312, INT_MIN, INT_MAX);
    label(this, 244, 312, 24, 1962);
    W_SpinEdit_tc = spin(268, 312, 0, INT_MAX);
    label(this, 362, 312, 24, 1963);
    H_SpinEdit_tc = spin(386, 312, 0, INT_MAX);
    for (TSpinEdit* s : {X_SpinEdit_tc, Y_SpinEdit_tc, W_SpinEdit_tc, H_SpinEdit_tc}) s->resize(88, 32);
    ResetWindow_Button_tc = button(this, 480, 312, 116, [this] { ResetWindow_Button_tcClick(); });
    captions_.add(ResetWindow_Button_tc, 1102);

    SwitchViewerMode_RadioButton_tc = new TRadioButton(this);
    SwitchViewerMode_RadioButton_tc->setGeometry(8, 352, 160, 32);
    DragViewerMode_RadioButton_tc = new TRadioButton(this);
    DragViewerMode_RadioButton_tc->setGeometry(176, 352, 160, 32);
    captions_.add(SwitchViewerMode_RadioButton_tc, 1825);
    captions_.add(DragViewerMode_RadioButton_tc, 1826);
    for (TRadioButton* r : {SwitchViewerMode_RadioButton_tc, DragViewerMode_RadioButton_tc}) {
        r->show();
        connect(r, &QAbstractButton::clicked, this, [this] { ViewerMode_RadioButton_tcClick(); });
    }
    // The viewer mode and the pointer size are two separate choices.
    label(this, 8, 472, 160, 1697);
    auto* cursorGroup = new QWidget(this);
    cursorGroup->setGeometry(176, 472, 500, 32);
    cursorGroup->show();
    for (uint8_t size = 0; size < Cursor_RadioButton_tc.size(); ++size) {
        auto* r = new TRadioButton(cursorGroup);
        r->setGeometry(size * 120, 0, 110, 32);
        r->show();
        captions_.add(r, 92 + size);
        connect(r, &QAbstractButton::clicked, this, [this, size] { Cursor_RadioButton_tcClick(size); });
        Cursor_RadioButton_tc[size] = r;
    }

    label(this, 8, 392, 160, 1842);
    ViewerColor_ColorBox_tc = colourBox(176, 392);
    label(this, 344, 392, 160, 1843);
    Background_Color_ColorBox_tc = colourBox(512, 392);
    connect(ViewerColor_ColorBox_tc, &QComboBox::activated, this, [this] { ViewerColor_ColorBox_tcChange(); });
    connect(Background_Color_ColorBox_tc, &QComboBox::activated, this,
            [this] { Background_Color_ColorBox_tcChange(); });
    Background_Button_tc = button(this, 8, 432, 160, [this] { Background_Button_tcClick(); });
    OnlyQFWCtrl_Button_tc = button(this, 176, 432, 160, [this] { OnlyQFWCtrl_Button_tcClick(); });
    captions_.add(OnlyQFWCtrl_Button_tc, 1827);

    SetBackground_Panel_tc = new TPanel(this);
    SetBackground_Panel_tc->SetColor(kPageColor);
    SetBackground_Panel_tc->setGeometry(0, 0, 756, 600);
    SetBackground_Panel_tc->hide();
    SetBackground_OK_Button_tc = button(SetBackground_Panel_tc, 480, 560, 120, [this] { SetBackground_OK_Button_tcClick(); });
    SetBackground_Cancel_Button_tc =
        button(SetBackground_Panel_tc, 610, 560, 120, [this] { SetBackground_Cancel_Button_tcClick(); });
    captions_.add(SetBackground_OK_Button_tc, 32);
    captions_.add(SetBackground_Cancel_Button_tc, 33);

    for (QWidget* w : {static_cast<QWidget*>(CurrentWindow_GroupBox_tc), static_cast<QWidget*>(SplitWindow_Button_tc),
                       static_cast<QWidget*>(WindowSplit_Panel_tc), static_cast<QWidget*>(SplitDesktop_CheckBox_tc)})
        w->installEventFilter(this);
}

bool TWindowPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Enter) WindowSpliter_tc->ResetColor();
    return QWidget::eventFilter(watched, event);
}

QString TWindowPage::text(int32_t item) const { return links_.text ? links_.text(item) : QString(); }

bool TWindowPage::refusedWhileCycling() {
    if (!links_.caseCycling || !links_.caseCycling()) return false;
    if (links_.refuseWhileCycling) links_.refuseWhileCycling(QCursor::pos());
    return true;
}

bool TWindowPage::confirm(int32_t textItem, bool question) {
    if (!links_.confirm) return false;
    QString t = text(textItem);
    if (question) t += QString::fromUtf16(u"？");
    return links_.confirm(t, kCaption, QCursor::pos());
}

void TWindowPage::undo() {
    if (links_.writeDownUndo) links_.writeDownUndo();
}

void TWindowPage::CurrentWindow_ZOrder(int16_t step) {
    guarded("z-order", [&] {
        if (links_.zOrder) links_.zOrder(step);
    });
}

void TWindowPage::SplitLine_Button_tcClick() {
    guarded("split lines", [&] {
        if (!links_.splitLinesHidden || !links_.setSplitLinesHidden) return;
        links_.setSplitLinesHidden(!links_.splitLinesHidden());
        ShowObjectCaption();
    });
}

void TWindowPage::split(int32_t rows, int32_t columns) {
    if (refusedWhileCycling()) return;
    if (links_.doSplitWindow) links_.doSplitWindow(SplitDesktop_CheckBox_tc->isChecked(), rows, columns);
    // Kinds 2 and 12 split the whole desktop by habit: their box stays ticked.
    if (links_.appKind != 2 && links_.appKind != 12) SplitDesktop_CheckBox_tc->setChecked(false);
}

void TWindowPage::SplitWindow_Button_tcClick() {
    guarded("split", [&] { split(Split_Y_NumberBox_tc->Value(), Split_X_NumberBox_tc->Value()); });
}

void TWindowPage::WindowSpliterClick(int32_t rows, int32_t columns) {
    guarded("grid split", [&] { split(rows, columns); });
}

void TWindowPage::WindowSpliterMatrixChange(int32_t rows, int32_t columns) {
    Split_Y_NumberBox_tc->SetValue(rows - 1);
    Split_X_NumberBox_tc->SetValue(columns - 1);
}

void TWindowPage::SplitKind_Button_tcClick() {
    const bool show = ViewerSplitsTemplatesBox_tc->isHidden();
    ViewerSplitsTemplatesBox_tc->setVisible(show);
    OprationHint_Panel_tc->setVisible(show);
    if (show) {
        ViewerSplitsTemplatesBox_tc->raise();
        OprationHint_Panel_tc->setGeometry(4, height() - 12 - 80, width() - 8, 80);
        OprationHint_Label_tc->setGeometry(4, 4, width() - 16, 72);
        OprationHint_Label_tc->setText(text(kTemplateHint));
        OprationHint_Panel_tc->raise();
    }
    ShowObjectCaption();
}

void TWindowPage::LoadTemplates() {
    ViewerSplitsTemplatesBox_tc->Clear();
    if (!links_.templates) return;
    for (const QString& name : links_.templates()) ViewerSplitsTemplatesBox_tc->AddItem(name);
}

void TWindowPage::ViewerSplitsTemplatesBoxDblClick() {
    guarded("split template", [&] {
        if (refusedWhileCycling()) return;
        const int row = ViewerSplitsTemplatesBox_tc->ItemIndex();
        if (row < 0 || row >= ViewerSplitsTemplatesBox_tc->Count()) return;
        if (links_.showTemplate) links_.showTemplate(static_cast<size_t>(row));
    });
}

void TWindowPage::PressSplitTemplate(int32_t index) {
    // The file may have grown since the page was made.
    LoadTemplates();
    if (index < 0 || index >= ViewerSplitsTemplatesBox_tc->Count()) return;
    ViewerSplitsTemplatesBox_tc->SetItemIndex(index);
    if (ViewerSplitsTemplatesBox_tc->ItemIndex() == index) ViewerSplitsTemplatesBoxDblClick();
}

void TWindowPage::CloseWindow_Button_tcClick(int32_t tag) {
    guarded("close viewer", [&] {
        if (refusedWhileCycling()) return;
        if (!links_.hasCurrentViewer || !links_.hasCurrentViewer()) return;
        if (tag == 0 && !confirm(kCloseQuestion, true)) return;
        undo();
        if (links_.freeCurrentViewer) links_.freeCurrentViewer();
    });
}

void TWindowPage::CloseAllWindow_Button_tcClick(int32_t tag) {
    guarded("close all viewers", [&] {
        if (refusedWhileCycling()) return;
        if (tag == 0 && !confirm(kCloseQuestion, true)) return;
        if (links_.freeAllViewers) links_.freeAllViewers();
    });
}

void TWindowPage::CloseAllPreview_Button_tcClick() {
    guarded("stop all", [&] {
        undo();
        if (links_.stopAllPreview) links_.stopAllPreview();
    });
}

void TWindowPage::CloseAllSound_Button_tcClick() {
    guarded("all sound off", [&] {
        if (links_.closeAllSound) links_.closeAllSound();
        if (Sound_Button_tc->isEnabled()) Sound_Button_tc->setText(text(kSoundOff));
    });
}

void TWindowPage::OpenAllSound_Button_tcClick() {
    guarded("all sound on", [&] {
        if (links_.openAllSound) links_.openAllSound();
        if (Sound_Button_tc->isEnabled()) Sound_Button_tc->setText(text(kSoundOn));
    });
}

void TWindowPage::Sound_Button_tcClick() {
    guarded("sound", [&] {
        const ESound now = links_.activeSound ? links_.activeSound() : ESound::NoMedia;
        if (now == ESound::NoMedia) {
            Sound_Button_tc->setText(text(kSoundOff));
            Sound_Button_tc->setEnabled(false);
            return;
        }
        if (now == ESound::Playing) {
            if (links_.closeActiveSound) links_.closeActiveSound();
            Sound_Button_tc->setText(text(kSoundOff));
        } else {
            if (links_.openActiveSound) links_.openActiveSound();
            Sound_Button_tc->setText(text(kSoundOn));
        }
    });
}

void TWindowPage::refreshSoundCaption() {
    const ESound now = links_.activeSound ? links_.activeSound() : ESound::NoMedia;
    Sound_Button_tc->setEnabled(now != ESound::NoMedia);
    Sound_Button_tc->setText(text(now == ESound::Playing ? kSoundOn : kSoundOff));
}

void TWindowPage::ResetWindow_Button_tcClick() {
    guarded("move viewer", [&] {
        const auto viewer = links_.activeViewer ? links_.activeViewer() : std::nullopt;
        if (!viewer) return;
        undo();
        const auto r = resetRectangle(X_SpinEdit_tc->Value(), Y_SpinEdit_tc->Value(), W_SpinEdit_tc->Value(),
                                      H_SpinEdit_tc->Value(), *viewer);
        X_SpinEdit_tc->SetValue(r.Left);
        Y_SpinEdit_tc->SetValue(r.Top);
        W_SpinEdit_tc->SetValue(r.Width());
        H_SpinEdit_tc->SetValue(r.Height());
        if (links_.moveActiveViewer) links_.moveActiveViewer(r);
    });
}

void TWindowPage::ViewerMode_RadioButton_tcClick() {
    guarded("viewer mode", [&] {
        if (SwitchViewerMode_RadioButton_tc->Tag < 0 || DragViewerMode_RadioButton_tc->Tag < 0) return;
        if (!links_.basicInfo || !links_.saveBasicInfo) return;
        auto info = links_.basicInfo();
        info.ViewerMode_u8 = SwitchViewerMode_RadioButton_tc->isChecked() ? 0 : 1;
        links_.saveBasicInfo(info);
    });
}

void TWindowPage::selectColour(TComboBox* box, int32_t colour) {
    int i = box->findData(colour);
    if (i < 0) {
        QPixmap swatch(16, 16);
        swatch.fill(qColorFromTColor(colour));
        box->addItem(QIcon(swatch), QString::asprintf("$%06X", static_cast<unsigned>(colour)), colour);
        i = box->count() - 1;
    }
    box->setCurrentIndex(i);
}

int32_t TWindowPage::colourOf(const TComboBox* box) const { return box->currentData().toInt(); }

void TWindowPage::SelectViewerColor(int32_t colour) {
    selectColour(ViewerColor_ColorBox_tc, colour);
    ViewerColor_ColorBox_tcChange();
}

void TWindowPage::SelectBackgroundColor(int32_t colour) {
    selectColour(Background_Color_ColorBox_tc, colour);
    Background_Color_ColorBox_tcChange();
}

void TWindowPage::sendColour(bool viewer, int32_t colour) {
    // The sub-controller first: it repaints its wall picture before the consoles hear of it.
    const auto toQFW = colourMessage(viewer, colour, kComponentSubController);
    if (links_.sendToQFW) links_.sendToQFW(toQFW);
    const auto toBXOG = colourMessage(viewer, colour, kComponentControlServer);
    if (links_.sendToBXOG) links_.sendToBXOG(toBXOG);
}

void TWindowPage::ViewerColor_ColorBox_tcChange() {
    guarded("viewer colour", [&] {
        if (ViewerColor_ColorBox_tc->Tag < 0 || !links_.basicInfo || !links_.saveBasicInfo) return;
        const int32_t colour = colourOf(ViewerColor_ColorBox_tc);
        auto info = links_.basicInfo();
        if (info.ViewerColor_n32 == colour) return;
        info.ViewerColor_n32 = colour;
        links_.saveBasicInfo(info);
        if (links_.refreshViewerColor) links_.refreshViewerColor();
        sendColour(true, colour);
    });
}

void TWindowPage::Background_Color_ColorBox_tcChange() {
    guarded("wall colour", [&] {
        if (Background_Color_ColorBox_tc->Tag < 0 || !links_.basicInfo || !links_.saveBasicInfo) return;
        const int32_t colour = colourOf(Background_Color_ColorBox_tc);
        auto info = links_.basicInfo();
        if (info.WallColor_n32 == colour) return;
        info.WallColor_n32 = colour;
        links_.saveBasicInfo(info);
        if (links_.setBackgroundColor) links_.setBackgroundColor(colour);
        sendColour(false, links_.backgroundColor ? links_.backgroundColor() : colour);
    });
}

void TWindowPage::refreshBackgroundCaption() {
    const bool picture = links_.hasBackgroundPicture && links_.hasBackgroundPicture();
    Background_Button_tc->setText(text(picture ? kPictureSet : kNoPicture));
}

void TWindowPage::Background_Button_tcClick() {
    guarded("wall picture", [&] {
        if (links_.hasBackgroundPicture && links_.hasBackgroundPicture()) {
            if (!confirm(kClearPictureQuestion, false)) return;
            undo();
            if (links_.clearBackgroundPicture) links_.clearBackgroundPicture();
            refreshBackgroundCaption();
            return;
        }
        if (links_.setPageTitle) links_.setPageTitle(Background_Button_tc->text());
        OprationHint_Label_tc->setText(text(kChooserHint));
        OprationHint_Panel_tc->setGeometry(4, height() - 12 - 80, width() - 8, 80);
        OprationHint_Label_tc->setGeometry(4, 4, width() - 16, 72);
        QWidget* tiles = links_.pictureTiles ? links_.pictureTiles() : nullptr;
        SetBackground_Panel_tc->setGeometry(0, 0, width(), height() - 12 - 80 - 4);
        if (tiles != nullptr && lentTiles_ == nullptr) {
            tilesHome_ = tiles->parentWidget();
            auto* box = tilesHome_ ? qobject_cast<QBoxLayout*>(tilesHome_->layout()) : nullptr;
            tilesSlot_ = box ? box->indexOf(tiles) : -1;
            tilesWereShown_ = !tiles->isHidden();
            tilesWereEnabled_ = tiles->isEnabled();
            lentTiles_ = tiles;
            tiles->setParent(SetBackground_Panel_tc);
            tiles->setGeometry(0, 0, SetBackground_Panel_tc->width(), SetBackground_Panel_tc->height() - 44);
            tiles->setEnabled(true);
            tiles->show();
        }
        SetBackground_Panel_tc->show();
        SetBackground_Panel_tc->raise();
        OprationHint_Panel_tc->show();
        OprationHint_Panel_tc->raise();
        if (links_.setPanelModified) links_.setPanelModified(true);
    });
}

void TWindowPage::SetBackground_OK_Button_tcClick() {
    guarded("wall picture chosen", [&] {
        const auto file = links_.selectedPicture ? links_.selectedPicture() : std::nullopt;
        if (!file) return;
        undo();
        if (links_.showBackgroundPicture) links_.showBackgroundPicture(*file);
        SetBackground_Cancel_Button_tcClick();
    });
}

void TWindowPage::SetBackground_Cancel_Button_tcClick() {
    OprationHint_Panel_tc->hide();
    SetBackground_Panel_tc->hide();
    returnTiles();
    refreshBackgroundCaption();
    if (links_.setPageTitle) links_.setPageTitle(QString());
    if (links_.setPanelModified) links_.setPanelModified(false);
}

bool TWindowPage::BackgroundChooserShown() const { return !SetBackground_Panel_tc->isHidden(); }

// The tiles go back as they were lent: their own page, which lays them out,
// would otherwise show an empty list once its bar is chosen.
void TWindowPage::returnTiles() {
    if (lentTiles_ == nullptr) return;
    lentTiles_->setParent(tilesHome_);
    auto* box = tilesHome_ ? qobject_cast<QBoxLayout*>(tilesHome_->layout()) : nullptr;
    if (box != nullptr && tilesSlot_ >= 0) box->insertWidget(std::min(tilesSlot_, box->count()), lentTiles_);
    lentTiles_->setEnabled(tilesWereEnabled_);
    lentTiles_->setVisible(tilesWereShown_);
    lentTiles_ = nullptr;
    tilesHome_ = nullptr;
    tilesSlot_ = -1;
}

void TWindowPage::Cursor_RadioButton_tcClick(uint8_t size) {
    guarded("pointer size", [&] {
        if (size >= Cursor_RadioButton_tc.size() || Cursor_RadioButton_tc[size]->Tag < 0) return;
        // Without the overlay nothing would show the new size: nothing is stored either.
        if (!links_.postToPointer || !links_.postToPointer(size, kPointerSizeMark)) return;
        if (!links_.basicInfo || !links_.saveBasicInfo) return;
        auto info = links_.basicInfo();
        info.Cursor_Size_u8 = size;
        links_.saveBasicInfo(info);
    });
}

void TWindowPage::OnlyQFWCtrl_Button_tcClick() {
    guarded("mouse to the sub-controller", [&] {
        if (links_.releaseCursorClip) links_.releaseCursorClip();
        if (!links_.subControllerReady || !links_.subControllerReady()) return;
        if (links_.clipCursorToQFW) links_.clipCursorToQFW();
        if (links_.closePanel) links_.closePanel();
    });
}

void TWindowPage::RefreshCurrentWindow() {
    const auto viewer = links_.activeViewer ? links_.activeViewer() : std::nullopt;
    const common::TRect r = viewer ? viewer->bounds : common::TRect{};
    const std::pair<TSpinEdit*, int32_t> shown[] = {
        {X_SpinEdit_tc, r.Left}, {Y_SpinEdit_tc, r.Top}, {W_SpinEdit_tc, r.Width()}, {H_SpinEdit_tc, r.Height()}};
    for (const auto& [box, value] : shown) {
        box->SetValue(value);
        box->setEnabled(viewer.has_value());
    }
    CloseWindow_Button_tc->setEnabled(viewer.has_value());
    ResetWindow_Button_tc->setEnabled(viewer.has_value());
    refreshSoundCaption();
}

void TWindowPage::ViewerVolumeChanged(int64_t viewer) {
    const ESound now = links_.viewerSound ? links_.viewerSound(viewer) : ESound::NoMedia;
    // Without media only the button goes grey: its caption stays as it was.
    Sound_Button_tc->setEnabled(now != ESound::NoMedia);
    if (now != ESound::NoMedia) Sound_Button_tc->setText(text(now == ESound::Playing ? kSoundOn : kSoundOff));
}

void TWindowPage::RefreshSplitLineCaption() {
    const bool hidden = links_.splitLinesHidden && links_.splitLinesHidden();
    SplitLine_Button_tc->setText(text(hidden ? kSplitLinesHidden : kSplitLinesShown));
}

void TWindowPage::ShowObjectCaption() {
    captions_.apply(links_.text);
    RefreshSplitLineCaption();
    SplitKind_Button_tc->setText(text(ViewerSplitsTemplatesBox_tc->isHidden() ? kTemplatesHidden : kTemplatesShown));
    refreshSoundCaption();
    refreshBackgroundCaption();
}

}  // namespace panel
