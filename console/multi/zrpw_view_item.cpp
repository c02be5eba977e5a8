#include "console/multi/zrpw_view_item.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QPainter>

#include <mutex>

#include "console/controls/skin.h"
#include "host/panel/kit/button.h"
#include "host/panel/kit/drag_start.h"
#include "host/panel/kit/image.h"
#include "host/panel/kit/label.h"
#include "host/panel/kit/language_text.h"
#include "host/panel/kit/regions.h"

// Outside any namespace, as Q_INIT_RESOURCE needs.
static void registerHostItemPictures() { Q_INIT_RESOURCE(console_multi); }

namespace console {
namespace {

const QString kNormal = QStringLiteral("ZRPWItemBG_1");
const QString kHovered = QStringLiteral("ZRPWItemBG_2");
const QString kSelected = QStringLiteral("ZRPWItemBG_3");
const QString kOffLine = QStringLiteral("OffLine");

constexpr QRect kPlayView(8, 8, 354, 200);
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 32;
constexpr int kPlayViewCut = 5;
constexpr int kButtonCut = 8;
constexpr int32_t kTextStartPC = 1878;

QFont itemFont() { return QFont(QStringLiteral("DejaVu Sans"), 12); }

void setTextColor(QWidget& w, QColor c) {
    QPalette p = w.palette();
    p.setColor(QPalette::WindowText, c);
    w.setPalette(p);
}

QString sizeText(const RZRPWInfo& r) {
    const auto& area = r.Head_r.WorkArea_r;
    if (!r.Logined_b8 || area.Width() <= 0 || area.Height() <= 0) return {};
    return QStringLiteral("   %1x%2").arg(area.Width()).arg(area.Height());
}

}  // namespace

// The newest sub picture on its way from the play thread to the item. One
// delivery waits at a time and a newer picture replaces the one it carries,
// so a busy main thread gets the latest picture rather than a backlog.
struct TZRPWViewItem::RPictureSlot {
    std::mutex mutex;  // guards all below
    TZRPWViewItem* item;  // null once the item is gone
    QImage waiting;
    bool posted = false;

    explicit RPictureSlot(TZRPWViewItem* i) : item(i) {}

    void offer(const std::shared_ptr<RPictureSlot>& self, const QImage& picture) {
        std::lock_guard lock(mutex);
        if (!item || picture.isNull()) return;
        waiting = picture;
        if (posted) return;
        posted = true;
        // Queued on the item: Qt drops the call if the item goes first.
        QMetaObject::invokeMethod(item, [self] { self->deliver(); }, Qt::QueuedConnection);
    }
    void deliver() {
        QImage picture;
        TZRPWViewItem* to = nullptr;
        {
            std::lock_guard lock(mutex);
            picture = std::move(waiting);
            waiting = QImage();
            posted = false;
            to = item;
        }
        if (to) to->ShowPicture(picture);
    }
};

TZRPWViewItem::TZRPWViewItem(QWidget* Owner_ti, int32_t Width_n32i, int32_t Height_n32i,
                             const TLanguageManager* language)
    : TListItemPanel(Owner_ti) {
    slot_ = std::make_shared<RPictureSlot>(this);
    sink_ = std::make_shared<const FPictureSink>(
        [slot = slot_](const QImage& picture) { slot->offer(slot, picture); });
    static const bool registered = (registerHostItemPictures(), true);
    (void)registered;
    registerSkinPictures();
    setFont(itemFont());

    BG_Image_tm = new panel::TImage(this);
    BG_Image_tm->SetStretch(true);
    BG_Image_tm->show();
    showBackground(kNormal);

    PlayView_Panel_tm = new panel::TPanel(this);
    PlayView_Panel_tm->setGeometry(kPlayView);
    PlayView_Panel_tm->SetColor(0x00000000);
    PlayView_Panel_tm->OnPaint = [this](panel::TPanel& p, QPainter& canvas) {
        if (picture_.isNull()) return;
        canvas.setRenderHint(QPainter::SmoothPixmapTransform);
        canvas.drawImage(p.rect(), picture_);
    };
    PlayView_Panel_tm->show();

    StateSign_Image_tm = new panel::TImage(PlayView_Panel_tm);
    StateSign_Image_tm->SetAutoSize(true);
    loadSkin(*StateSign_Image_tm, kOffLine);
    StateSign_Image_tm->show();

    ErroHint_Label_tm = new panel::TLabel(PlayView_Panel_tm);
    ErroHint_Label_tm->setGeometry(8, kPlayView.height() - 8 - 24, kPlayView.width() - 16, 24);
    ErroHint_Label_tm->setFont(itemFont());
    ErroHint_Label_tm->setAlignment(Qt::AlignCenter);
    setTextColor(*ErroHint_Label_tm, Qt::red);
    ErroHint_Label_tm->hide();

    Name_Label_tm = new panel::TLabel(this);
    Name_Label_tm->setGeometry(kPlayView.left(), kPlayView.bottom() + 1, kPlayView.width(), 24);
    Name_Label_tm->setFont(itemFont());
    Name_Label_tm->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    setTextColor(*Name_Label_tm, QColor(0x58, 0x9F, 0xFF));
    Name_Label_tm->show();

    passMouseThrough({BG_Image_tm, PlayView_Panel_tm, StateSign_Image_tm, ErroHint_Label_tm, Name_Label_tm});

    const QRect first(kPlayView.right() + 1 + 8, kPlayView.top() + 1, kButtonWidth, kButtonHeight);
    const QRect second = first.translated(0, kButtonHeight + 8);
    Startup_Button_tm = makeButton(first, false);
    Shutdown_Button_tm = makeButton(second, false);
    Startup_Screen_Button_tm = makeButton(first, true);
    Shutdown_Screen_Button_tm = makeButton(second, true);
    ShowObjectCaption(language);

    panel::SetDisplayDragImage(this);
    setAcceptDrops(true);
    // A hidden widget hears of its size only when shown: laid out now too.
    resize(Width_n32i, Height_n32i);
    layout();
    SetZRPWInfo_prp(nullptr);
}

TZRPWViewItem::~TZRPWViewItem() {
    detachSink();
    std::lock_guard lock(slot_->mutex);
    slot_->item = nullptr;
}

void TZRPWViewItem::detachSink() {
    if (!ZRPWInfo_prm) return;
    // Only while it is still this item's: another item may show the record now.
    auto expected = sink_;
    ZRPWInfo_prm->SubStream_r.PictureSink_t.compare_exchange_strong(expected, nullptr);
}

panel::TButton* TZRPWViewItem::makeButton(QRect bounds, bool shown) {
    auto* b = new panel::TButton(this);
    b->setGeometry(bounds);
    b->setFont(itemFont());
    b->SetOwnerDraw_b8p(true);
    b->Region_RGN(panel::outlineRegion(panel::cutCornerOutline(
        bounds.width(), bounds.height(), kButtonCut, kButtonCut,
        panel::CutCorners{.topLeft = false, .topRight = true, .bottomRight = false, .bottomLeft = true})));
    QObject::connect(b, &QPushButton::clicked, [this, b] {
        if (OnButtonClick_fm) OnButtonClick_fm(*b, *this);
    });
    b->setVisible(shown);
    return b;
}

panel::TButton* TZRPWViewItem::Button_tp(EButtonTag tag) const {
    switch (tag) {
        case kStartupPC: return Startup_Button_tm;
        case kShutdownPC: return Shutdown_Button_tm;
        case kStartupScreens: return Startup_Screen_Button_tm;
        case kShutdownScreens: return Shutdown_Screen_Button_tm;
    }
    return nullptr;
}

int32_t TZRPWViewItem::ButtonTag(const panel::TButton& button) const {
    for (int tag = kStartupPC; tag <= kShutdownScreens; ++tag)
        if (Button_tp(static_cast<EButtonTag>(tag)) == &button) return tag;
    return -1;
}

void TZRPWViewItem::ShowObjectCaption(const TLanguageManager* language) {
    for (int tag = kStartupPC; tag <= kShutdownScreens; ++tag)
        Button_tp(static_cast<EButtonTag>(tag))->setText(panel::languageText(language, kTextStartPC + tag));
}

void TZRPWViewItem::SetParent(QWidget* parent) {
    panel::TPanel::SetParent(parent);
    if (!parent) return;
    PlayView_Panel_tm->CutCorner_X_n32p = kPlayViewCut;
    PlayView_Panel_tm->CutCorner_Y_n32p = kPlayViewCut;
    PlayView_Panel_tm->SetCutCorner_b8p(true);
}

void TZRPWViewItem::showBackground(const QString& name) { loadSkin(*BG_Image_tm, name); }

void TZRPWViewItem::SetSelected_b8p(bool selected) {
    Selected_b8m = selected;
    showBackground(selected ? kSelected : kNormal);
}

void TZRPWViewItem::SetZRPWInfo_prp(PZRPWInfo record) {
    if (record != ZRPWInfo_prm) detachSink();
    ZRPWInfo_prm = std::move(record);
    if (ZRPWInfo_prm) ZRPWInfo_prm->SubStream_r.PictureSink_t.store(sink_);
    ErroHint_Label_tm->clear();
    ErroHint_Label_tm->hide();
    if (!ZRPWInfo_prm) {
        StateSign_Image_tm->show();
        Name_Label_tm->clear();
        return;
    }
    const auto& r = *ZRPWInfo_prm;
    Name_Label_tm->setText(QString::fromStdU16String(r.Name_pc16) + QStringLiteral("   ") +
                           QString::fromStdU16String(r.Addr_pc16) + sizeText(r));
    StateSign_Image_tm->setVisible(!r.Online_b8);
    PlayView_Panel_tm->update();
}

QString TZRPWViewItem::Name_s16p() const { return Name_Label_tm->text(); }
void TZRPWViewItem::SetName_s16p(const QString& name) { Name_Label_tm->setText(name); }
QString TZRPWViewItem::ErroHint_s16p() const { return ErroHint_Label_tm->text(); }

void TZRPWViewItem::SetErroHint_s16p(const QString& hint) {
    ErroHint_Label_tm->setText(hint);
    const bool shown = !hint.isEmpty();
    StateSign_Image_tm->setVisible(shown);
    ErroHint_Label_tm->setVisible(shown);
    if (shown) PlayView_Panel_tm->update();
}

void TZRPWViewItem::ShowPicture(const QImage& picture) {
    picture_ = picture;
    PlayView_Panel_tm->update();
}

void TZRPWViewItem::centreSign() {
    const QSize s = StateSign_Image_tm->size();
    StateSign_Image_tm->move((PlayView_Panel_tm->width() - s.width()) / 2, (PlayView_Panel_tm->height() - s.height()) / 2);
}

void TZRPWViewItem::layout() {
    BG_Image_tm->setGeometry(rect());
    BG_Image_tm->lower();
    centreSign();
}

void TZRPWViewItem::resizeEvent(QResizeEvent* event) {
    panel::TPanel::resizeEvent(event);
    layout();
    fireResize();
}

void TZRPWViewItem::showHoverFace(bool hovered) { showBackground(hovered ? kHovered : kNormal); }

void TZRPWViewItem::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void TZRPWViewItem::dragMoveEvent(QDragMoveEvent* event) {
    if (OnDragOver_fm && OnDragOver_fm(*this, *event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TZRPWViewItem::dropEvent(QDropEvent* event) {
    if (OnDragDrop_fm) OnDragDrop_fm(*this, *event);
}

}  // namespace console
