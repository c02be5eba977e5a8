/*
 * Draws one cycle entry from child controls and forwards its mouse and drag events to optional
 * callbacks. The play-time spinner has a double role: its value is the play time, and whether it
 * is hidden decides if the entry is editable, which in turn steers the label text, the layout and
 * the sound switch. Setters update the stored value and its control together. The constructor must
 * create all controls before it calls the setters and layOut, because these use the pointers
 * untested.
 */
#include "host/panel/pages/viewer_cycle_item.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMouseEvent>

#include <array>
#include <climits>

#include "host/panel/kit/drag_start.h"
#include "host/panel/kit/language_text.h"

namespace panel {

namespace {

constexpr int kIcon = 36;
constexpr int kMemoTop = 46;
constexpr int32_t kLanguagePlayTime = 896;

// The kinds a cycle team holds: stored in team files, never renumber.
struct CycleItemKind {
    const char* icon;
    int32_t languageItem;  // 0: the fixed text below
    const char* text;
};
// The position in the table is the kind number: kind 2 takes Edge_Image_KWX with language item
// 1756, while kind 3 has no language item and shows "PPT".
constexpr std::array<CycleItemKind, 8> kCycleItemKinds{{
    {"MediaFile_Image_KWX", 515, ""},
    {"PictureFile_Image_KWX", 1718, ""},
    {"Edge_Image_KWX", 1756, ""},
    {"PPTFile_Image_KWX", 0, "PPT"},
    {"WORDFile_Image_KWX", 0, "WROD"},
    {"ExcelFile_Image_KWX", 0, "EXCEL"},
    {"Desktop_Image_KWX", 1812, ""},
    {"VideoDevice_Image_KWX", 1822, ""},
}};
// The one kind whose icon depends on the sub-kind; it must stay the index of the Edge_Image_KWX
// row.
constexpr uint8_t kWebKind = 2;

// Qt then passes presses on the widget and its children to whatever lies beneath, here the entry.
// The spinner and the sound icon are left out because they need their own clicks.
void passMouseToEntry(QWidget* w) { w->setAttribute(Qt::WA_TransparentForMouseEvents, true); }

}  // namespace

TViewerCycleItem::TViewerCycleItem(QWidget* owner, int32_t width, int32_t height, const TLanguageManager* language)
    : TPanel(owner), language_(language) {
    QFont face(QStringLiteral("黑体"));
    face.setPixelSize(24);
    setFont(face);
    ItemImage_tm = new TImage(this);
    ItemImage_tm->SetAutoSize(true);
    Kind_Label_tm = new TLabel(this);
    Kind_Label_tm->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Kind_Label_tm->setStyleSheet(QStringLiteral("color: black"));
    PlayTime_Label_tm = new TLabel(this);
    PlayTime_Label_tm->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    PlayTime_SpinEdit_tm = new TSpinEdit(this);
    PlayTime_SpinEdit_tm->setRange(1, INT_MAX);
    PlayTime_SpinEdit_tm->setValue(10);
    // Hidden means not editable, so a new entry starts read-only.
    PlayTime_SpinEdit_tm->hide();
    Sound_Image_tm = new TImage(this);
    Sound_Image_tm->resize(kIcon, kIcon);
    Sound_Image_tm->OnClick = [this](TImage&) { ToggleSound(); };
    Content_Memo_tm = new QPlainTextEdit(this);
    Content_Memo_tm->setReadOnly(true);
    Content_Memo_tm->setFrameShape(QFrame::NoFrame);
    Content_Memo_tm->setFocusPolicy(Qt::NoFocus);
    Content_Memo_tm->setContextMenuPolicy(Qt::NoContextMenu);
    Content_Memo_tm->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Content_Memo_tm->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Content_Memo_tm->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Presses on the text and labels are the entry's: a drag may start anywhere.
    for (QWidget* w : {static_cast<QWidget*>(ItemImage_tm), static_cast<QWidget*>(Kind_Label_tm),
                       static_cast<QWidget*>(PlayTime_Label_tm), static_cast<QWidget*>(Content_Memo_tm)})
        passMouseToEntry(w);
    setAcceptDrops(true);
    resize(std::max(width, kMinWidth), std::max(height, kMinHeight));
    SetItemKind_u8p(0);
    SetSound_b8p(true);
    showPlayTime();
    layOut();
    SetDisplayDragImage(this);
}

void TViewerCycleItem::SetColor(int32_t color) {
    TPanel::SetColor(color);
    PlayTime_SpinEdit_tm->SetColor_SpinButton(color);
}

// Places the controls from left to right, each from the edge of the one before. QRect::right() is
// x + width - 1, hence the + 1 terms. OnResize is called at the end, so it also fires when only
// editability changes.
void TViewerCycleItem::layOut() {
    ItemImage_tm->move(4, 3);
    Kind_Label_tm->setGeometry(50, 3, 180, kIcon);
    const int afterKind = Kind_Label_tm->geometry().right() + 1 + 8;
    PlayTime_SpinEdit_tm->setGeometry(afterKind, 3, 100, kIcon);
    if (CanModify_b8p()) {
        const int left = PlayTime_SpinEdit_tm->geometry().right() + 1 + 3;
        // The label ends at the same place in both modes: 341 + 97 when editable, 238 + 200 when
        // not, both 438. The sound icon therefore stays at 454 when the spinner appears or goes.
        PlayTime_Label_tm->setGeometry(left, 3, 197 - PlayTime_SpinEdit_tm->width(), kIcon);
    } else {
        PlayTime_Label_tm->setGeometry(afterKind, 3, 200, kIcon);
    }
    Sound_Image_tm->setGeometry(PlayTime_Label_tm->geometry().right() + 1 + 16, 3, kIcon, kIcon);
    // The text takes the height below the top row, 64 at a height of 110, and never a negative
    // one.
    Content_Memo_tm->setGeometry(3, kMemoTop, width() - 3, std::max(0, height() - kMemoTop));
    if (OnResize) OnResize(*this);
}

// While editable, the number stands in the spinner and the label holds only the unit; otherwise
// the label carries the language text and the number, as in ": 10(s)" at its end.
void TViewerCycleItem::showPlayTime() {
    if (CanModify_b8p()) {
        PlayTime_Label_tm->setText(QStringLiteral("(s)"));
        return;
    }
    PlayTime_Label_tm->setText(languageText(language_, kLanguagePlayTime) + QStringLiteral(": ") +
                               QString::number(PlayTime_u32p()) + QStringLiteral("(s)"));
}

void TViewerCycleItem::SetCanModify_b8p(bool on) {
    // The visibility must change first: showPlayTime and layOut both ask CanModify_b8p, which
    // reads it.
    PlayTime_SpinEdit_tm->setVisible(on);
    showPlayTime();
    layOut();
}

void TViewerCycleItem::SetItemKind_u8p(uint8_t kind) {
    ItemKind_u8m = kind;
    // A kind past the table is stored, but the icon and name of the previous kind stay.
    if (kind >= kCycleItemKinds.size()) return;
    const CycleItemKind& k = kCycleItemKinds[kind];
    ItemImage_tm->LoadPNGFromResourceName(QString::fromLatin1(k.icon));
    Kind_Label_tm->setText(k.languageItem != 0 ? languageText(language_, k.languageItem) : QString::fromLatin1(k.text));
}

void TViewerCycleItem::SetItemSubKind_u8p(uint8_t subKind) {
    ItemSubKind_u8m = subKind;
    // The sub-kind is kept for every kind, yet only the web kind shows it. SetItemKind_u8p loads
    // the table's icon again, so set the kind first and the sub-kind after it.
    if (ItemKind_u8m != kWebKind) return;
    ItemImage_tm->LoadPNGFromResourceName(subKind != 0 ? QStringLiteral("IE_Image_KWX") : QStringLiteral("Edge_Image_KWX"));
}

void TViewerCycleItem::SetPlayTime_u32p(uint32_t seconds) {
    // Capped before the cast: 3000000000 seconds become 2147483647, where a plain cast to int
    // would turn negative.
    PlayTime_SpinEdit_tm->setValue(static_cast<int>(std::min<uint32_t>(seconds, INT_MAX)));
    showPlayTime();
}

void TViewerCycleItem::SetSound_b8p(bool on) {
    Sound_b8m = on;
    Sound_Image_tm->LoadPNGFromResourceName(on ? QStringLiteral("Sound_Open_KWX") : QStringLiteral("Sound_Close_KWX"));
}

void TViewerCycleItem::ToggleSound() {
    if (!CanSound_b8p() || !CanModify_b8p()) return;
    // The volume decides the direction, not Sound_b8m. Switching on sets kSoundVolume, so a volume
    // of 80 switched off and on again comes back as 50.
    if (Volume_u8m != 0) {
        Volume_u8m = 0;
        SetSound_b8p(false);
    } else {
        Volume_u8m = kSoundVolume;
        SetSound_b8p(true);
    }
}

void TViewerCycleItem::SetContent_s16p(const QString& text) {
    Content_s16m = text;
    Content_Memo_tm->setPlainText(text);
}

void TViewerCycleItem::resizeEvent(QResizeEvent* event) {
    TPanel::resizeEvent(event);
    layOut();
}

void TViewerCycleItem::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        leftDown_ = true;
        // Global coordinates, kept only on a draggable entry, so that a drag's distance can be
        // measured from the press.
        if (CanDrag_b8m) MousePoint_rm = event->globalPosition().toPoint();
    }
    if (OnMouseDown) OnMouseDown(*this, *event);
}

void TViewerCycleItem::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs a left press and a left release within the entry. The result is taken before
    // leftDown_ is reset and before OnMouseUp, which runs ahead of OnClick; the OnMouseUp handler
    // must not delete the entry.
    const bool click = leftDown_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    leftDown_ = false;
    if (OnMouseUp) OnMouseUp(*this, *event);
    if (click && OnClick) OnClick(*this);
}

void TViewerCycleItem::mouseMoveEvent(QMouseEvent* event) {
    if (OnMouseMove) OnMouseMove(*this, *event);
}

// The base handler is not called, as Qt's default would treat this as another press. leftDown_
// stays false, so the second release of a double click raises no second OnClick.
void TViewerCycleItem::mouseDoubleClickEvent(QMouseEvent*) {
    if (OnDblClick) OnDblClick(*this);
}

void TViewerCycleItem::enterEvent(QEnterEvent* event) {
    TPanel::enterEvent(event);
    if (OnMouseEnter) OnMouseEnter(*this);
}

void TViewerCycleItem::leaveEvent(QEvent* event) {
    TPanel::leaveEvent(event);
    if (OnMouseLeave) OnMouseLeave(*this);
}

// The entry keeps every drag that enters it, so that one it refuses does not
// fall through to the list behind it.
void TViewerCycleItem::dragEnterEvent(QDragEnterEvent* event) {
    // The move handler settles the drop action first; the accept after it overrides its ignore, so
    // a refused drag stays with the entry but keeps Qt::IgnoreAction.
    dragMoveEvent(event);
    event->accept();
}

void TViewerCycleItem::dragMoveEvent(QDragMoveEvent* event) {
    bool accept = CanDrop_b8m;
    // The handler is asked only when drops are allowed, and starts from true: it can withdraw the
    // acceptance but cannot grant one that CanDrop_b8m denies.
    if (accept && OnDragOver) OnDragOver(*this, dragSourceOf(*event, *this), accept);
    if (accept) {
        event->acceptProposedAction();
    } else {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
}

void TViewerCycleItem::dropEvent(QDropEvent* event) {
    // Only the entry's own switch is tested again here; OnDragOver is not asked a second time.
    if (!CanDrop_b8m) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (OnDragDrop) OnDragDrop(*this, dragSourceOf(*event, *this));
}

}  // namespace panel
