#include "host/panel/tiles/inputer_list_view.h"

#include <QFont>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "host/panel/kit/drag_start.h"
#include "host/panel/kit/image.h"
#include "host/panel/kit/label.h"

namespace panel {
namespace {

QFont heiti(int size) {
    QFont f(QStringLiteral("黑体"));
    f.setPixelSize(size);
    return f;
}

// Kinds from `from` up, the first row that fits.
struct IconRow {
    uint8_t from;
    std::string_view online, offline;
};
constexpr IconRow kIcons[] = {
    {4, "Inputer_USB_2", "Inputer_USB_1"},
    {1, "Inputer_HDMI_2", "Inputer_HDMI_1"},
    {0, "Inputer_NET_2", "Inputer_NET_1"},
};

TLabel* label(QWidget* parent, int size, bool wrap) {
    auto* l = passiveChild(new TLabel(parent));
    l->setFont(heiti(size));
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    l->setWordWrap(wrap);
    return l;
}

}  // namespace

std::string_view inputerIcon(uint8_t kind, bool online) {
    for (const IconRow& r : kIcons)
        if (kind >= r.from) return online ? r.online : r.offline;
    return {};
}

TInputerViewItem::TInputerViewItem(QWidget* owner, int32_t width, int32_t height)
    : TViewTile(owner),
      Image_tm(passiveChild(new TImage(this))),
      Name_tm(label(this, 24, true)),
      AlarmContent_tm(label(this, 20, true)),
      Info_tm(label(this, 18, false)) {
    Image_tm->setAlignment(Qt::AlignCenter);
    resize(std::max(1, width), std::max(1, height));
    layOut();
    showIcon();
    SetDisplayDragImage(this);
}

void TInputerViewItem::layOut() {
    const int w = width(), h = height();
    const int side = std::max(0, h - 8);
    Image_tm->setGeometry(4, 4, side, side);
    const int left = 4 + side + 4;
    const int textWidth = std::max(0, w - left - 4);
    Name_tm->setGeometry(left, 4, textWidth, 36);
    Info_tm->setGeometry(left, 4 + side - 24, textWidth, 24);
    const int descTop = Name_tm->geometry().bottom() + 1 + 2;
    AlarmContent_tm->setGeometry(left, descTop, textWidth, std::max(0, Info_tm->y() - 2 - descTop));
    if (OnResize) OnResize(*this);
}

void TInputerViewItem::resizeEvent(QResizeEvent* event) {
    TViewTile::resizeEvent(event);
    layOut();
}

void TInputerViewItem::showIcon() { Image_tm->LoadPNGFromResourceName(QString::fromLatin1(Icon())); }

void TInputerViewItem::SetDeveloper_u8p(uint8_t kind) {
    Developer_u8m = kind;
    showIcon();
}

void TInputerViewItem::SetOnline_b8p(bool online) {
    Online_b8m = online;
    showIcon();
}

QString TInputerViewItem::NameKey() const { return Name_tm->text(); }

TInputerListView::TInputerListView(QWidget* owner, Links links) : TTileBox(owner), links_(std::move(links)) {
    SetCanDragItem_b8p(true);
}

TInputerViewItem* TInputerListView::Add_ViewItem(int32_t ItemWidth_n32i, int32_t ItemHeight_n32i) {
    auto tile = makeTile<TInputerViewItem>(Content(), ItemWidth_n32i, ItemHeight_n32i);
    TInputerViewItem* item = tile.get();
    adopt(std::move(tile));
    return item;
}

TInputerViewItem* TInputerListView::Get_InputerViewItem(int32_t index) const {
    return static_cast<TInputerViewItem*>(TileAt(index));
}

TInputerViewItem* TInputerListView::Selected() const { return static_cast<TInputerViewItem*>(SelectedTile()); }

std::vector<uint8_t> TInputerListView::EncodeInputList() const {
    common::ByteWriter w;
    for (const auto& tile : Snapshot()) {
        const RInputerTile s = static_cast<const TInputerViewItem&>(*tile).Source_r.value_or(RInputerTile{});
        w.bytes(s.Head_au8);
        for (const std::u16string* text : {&s.ID_s16, &s.Second_s16, &s.Name_s16, &s.Description_s16})
            writeCountedString(w, *text);
    }
    return w.take();
}

void TInputerListView::Do_ItemChange_ToBXOG(uint32_t StopEditTimes_u32i) {
    if (!links_.sendToBXOG || !links_.controlServerLoggedIn || !links_.controlServerLoggedIn()) return;
    const auto body = EncodeInputList();
    RMessageHead_Head head = makeHead(kMainQuery, kSubInputList, kComponentHost, kComponentControlServer,
                                      static_cast<uint32_t>(kMessageHeadSize + body.size()));
    head.Value_n16 = static_cast<int16_t>(StopEditTimes_u32i & 0xFFFF);
    head.Value_n32 = ItemCount_n32p();
    common::ByteWriter m;
    head.writeTo(m);
    m.bytes(body);
    links_.sendToBXOG(m.data());
}

}  // namespace panel
