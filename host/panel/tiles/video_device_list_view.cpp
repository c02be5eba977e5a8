/*
 * Shows camera tiles in a grid and encodes their channel data as one message for the control
 * server. Add_ViewItem builds a tile and hands it to adopt, which calls back into placeTiles here,
 * so the whole grid is laid out again at each change. The message is built from each tile's
 * Camera_r, not from the texts it displays.
 */
#include "host/panel/tiles/video_device_list_view.h"

#include <QFont>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "host/panel/kit/check_box.h"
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

}  // namespace

TVideoDeviceViewItem::TVideoDeviceViewItem(QWidget* owner, int32_t width, int32_t height)
    : TViewTile(owner),
      Image_tm(passiveChild(new TImage(this))),
      Name_tm(passiveChild(new TLabel(this))),
      Info_tm(passiveChild(new TLabel(this))),
      CheckBox_tm(new TCheckBox(this)) {
    Image_tm->LoadPNGFromResourceName(QStringLiteral("Camera_Dic"));
    Image_tm->setAlignment(Qt::AlignCenter);
    Image_tm->SetStretch(false);
    Name_tm->setFont(heiti(24));
    Name_tm->setAlignment(Qt::AlignCenter);
    Info_tm->setFont(heiti(14));
    Info_tm->setAlignment(Qt::AlignCenter);
    CheckBox_tm->resize(25, 25);
    CheckBox_tm->hide();
    // The tile's own event passes the state by value, so its handler cannot alter the box's flag.
    CheckBox_tm->OnChecked = [this](TCheckBox&, bool& checked) {
        if (OnChecked) OnChecked(*this, checked);
    };
    resize(std::max(1, width), std::max(1, height));
    // OnResize is still empty here, so this first layout notifies no one.
    layOut();
    SetDisplayDragImage(this);
}

// Stacks picture, information line and name. In a tile 200 x 160 the picture takes rows 0 to 79,
// the information line the next 40, and the name the last 40, both texts 192 wide. Under a height
// of 120 the name shrinks to nothing.
void TVideoDeviceViewItem::layOut() {
    const int w = width(), h = height();
    Image_tm->setGeometry(0, 0, w, kPictureHeight);
    Info_tm->setGeometry(4, kPictureHeight, std::max(0, w - 8), 40);
    Name_tm->setGeometry(4, kPictureHeight + 40, std::max(0, w - 8), std::max(0, h - kPictureHeight - 40));
    CheckBox_tm->move(0, 0);
    CheckBox_tm->raise();
    if (OnResize) OnResize(*this);
}

void TVideoDeviceViewItem::resizeEvent(QResizeEvent* event) {
    TViewTile::resizeEvent(event);
    layOut();
}

// Asks isHidden() because isVisible() would also be false while a parent is hidden.
bool TVideoDeviceViewItem::CheckBoxes_b8p() const { return !CheckBox_tm->isHidden(); }
void TVideoDeviceViewItem::SetCheckBoxes_b8p(bool on) { CheckBox_tm->setVisible(on); }
bool TVideoDeviceViewItem::Checked_b8p() const { return CheckBox_tm->isChecked(); }
void TVideoDeviceViewItem::SetChecked_b8p(bool on) { CheckBox_tm->setChecked(on); }
QString TVideoDeviceViewItem::Name_s16p() const { return Name_tm->text(); }
void TVideoDeviceViewItem::SetName_s16p(const QString& name) { Name_tm->setText(name); }
QString TVideoDeviceViewItem::Info_s16p() const { return Info_tm->text(); }
void TVideoDeviceViewItem::SetInfo_s16p(const QString& info) { Info_tm->setText(info); }

TVideoDeviceListView::TVideoDeviceListView(QWidget* owner, Links links) : TTileBox(owner), links_(std::move(links)) {}

TVideoDeviceViewItem* TVideoDeviceListView::Add_ViewItem(int32_t ItemWidth_n32i, int32_t ItemHeight_n32i) {
    auto tile = makeTile<TVideoDeviceViewItem>(Content(), ItemWidth_n32i, ItemHeight_n32i);
    // Taken before the move; the pointer stays good while the list holds the tile.
    TVideoDeviceViewItem* item = tile.get();
    const int32_t index = adopt(std::move(tile));
    // Numbered from 1 by its place at this moment; a later removal changes the tile's index but
    // not this name.
    item->SetName_s16p(QString::number(index + 1));
    return item;
}

TVideoDeviceViewItem* TVideoDeviceListView::Get_ViewItem(int32_t index) const {
    // The cast holds because Add_ViewItem adopts tiles of this type only; a null stays null.
    return static_cast<TVideoDeviceViewItem*>(TileAt(index));
}

TVideoDeviceViewItem* TVideoDeviceListView::Selected() const {
    return static_cast<TVideoDeviceViewItem*>(SelectedTile());
}

void TVideoDeviceListView::DelChecked_ViewItem() {
    removeWhere([](const TViewTile& t) { return static_cast<const TVideoDeviceViewItem&>(t).Checked_b8p(); }, true);
}

void TVideoDeviceListView::placeTiles(size_t) { ReplaceItem(); }

// Takes the first tile's size for all. In a box 850 wide with tiles 200 x 160 there are 4 columns,
// so tile 5 falls in row 1, column 1, at x = 200 + 8 + 4 = 212 and y = 168 + 4 = 172.
void TVideoDeviceListView::ReplaceItem() {
    std::lock_guard lock(CS_tm);
    if (List_ViewItem_tm.empty()) return;
    const int tileWidth = List_ViewItem_tm[0]->width(), tileHeight = List_ViewItem_tm[0]->height();
    const int columns = tileWidth > 0 ? width() / tileWidth : 0;
    // A box narrower than one tile leaves the tiles where they are; this also keeps zero out of
    // the divisions below.
    if (columns <= 0) return;
    for (size_t k = 0; k < List_ViewItem_tm.size(); ++k) {
        const int row = static_cast<int>(k) / columns, column = static_cast<int>(k) % columns;
        List_ViewItem_tm[k]->move(column * tileWidth + column * kGap + kOrigin, row * (tileHeight + kGap) + kOrigin);
    }
    fitContent();
}

std::vector<uint8_t> TVideoDeviceListView::EncodeVideoDeviceList() const {
    common::ByteWriter w;
    for (const auto& tile : Snapshot()) {
        const auto& item = static_cast<const TVideoDeviceViewItem&>(*tile);
        // A tile without camera data still writes a record, of zeros and empty strings, so there
        // is one record per tile. The order of the writes below is the message's format.
        const RCameraTile c = item.Camera_r.value_or(RCameraTile{});
        w.u64(c.DeviceID_u64);
        w.u16(c.DeviceKind_e16);
        w.u8(c.Online_b8);
        w.u16(c.Channel_u16);
        w.u8(c.CameraKind_u8);
        writeCountedString(w, c.ChannelName_s16);
        writeCountedString(w, c.Host_s16);
    }
    return w.take();
}

// Does nothing unless both links are set and the control server is logged in. The size in the head
// covers head and body together, so the body is encoded first.
void TVideoDeviceListView::Do_ItemChange_ToBXOG() {
    if (!links_.sendToBXOG || !links_.controlServerLoggedIn || !links_.controlServerLoggedIn()) return;
    const auto body = EncodeVideoDeviceList();
    RMessageHead_Head head = makeHead(kMainQuery, kSubCameraList, kComponentHost, kComponentControlServer,
                                      static_cast<uint32_t>(kMessageHeadSize + body.size()));
    head.Value_n32 = ItemCount_n32p();
    common::ByteWriter m;
    head.writeTo(m);
    m.bytes(body);
    links_.sendToBXOG(m.data());
}

}  // namespace panel
