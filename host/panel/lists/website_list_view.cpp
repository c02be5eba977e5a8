#include "host/panel/lists/website_list_view.h"

#include <QFont>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "host/panel/kit/drag_start.h"
#include "host/panel/kit/image.h"
#include "host/panel/kit/label.h"
#include "host/panel/lists/list_file_io.h"
#include "host/panel/lists/list_tile_text.h"
#include "platform/files.h"
#include "platform/log.h"

namespace panel {
namespace {

const platform::Log gLog("panel");

// Reads and decodes ti.ifm; safe on any thread (the store only opens).
std::vector<RWebsiteSite> readSites(const std::filesystem::path& file, const platform::SecretStore* secrets) {
    auto content = decodeWebsiteFile(readListFile(file), secrets);
    if (content.plainPasswords > 0)
        gLog.info("%s: %zu password(s) in clear, sealed at the next save", file.c_str(), content.plainPasswords);
    if (content.unopened > 0)
        gLog.warn("%s: %zu password(s) sealed with another key, kept as they are", file.c_str(), content.unopened);
    return std::move(content.sites);
}

}  // namespace

std::string_view browserIcon(uint8_t browser) { return browser == 0 ? "Edge_Image_KWX" : "IE_Image_KWX"; }

TWebsiteListItem::TWebsiteListItem(QWidget* owner, int32_t width, int32_t height)
    : TViewTile(owner),
      Image_tm(passiveChild(new TImage(this))),
      Site_Memo_tm(tileMemo(this)),
      Name_Memo_tm(tileMemo(this)) {
    Image_tm->setAlignment(Qt::AlignCenter);
    resize(std::max(1, width), std::max(1, height));
    SetBrowser_u8p(0);
    layOut();
    SetDisplayDragImage(this);
}

void TWebsiteListItem::layOut() {
    const int iconHeight = Image_tm->pixmap().isNull() ? 4 : Image_tm->pixmap().height() + 4;
    Image_tm->setGeometry(0, 0, 150, iconHeight);
    Name_Memo_tm->setGeometry(0, iconHeight, 150, std::max(0, height() - iconHeight));
    const int left = Name_Memo_tm->width() + 12;
    Site_Memo_tm->setGeometry(left, 0, std::max(0, width() - left), height());
}

void TWebsiteListItem::resizeEvent(QResizeEvent* event) {
    TViewTile::resizeEvent(event);
    layOut();
}

void TWebsiteListItem::SetSite(RWebsiteSite site) {
    site_ = std::move(site);
    Site_Memo_tm->setText(toQString(site_.Site_s16));
    Name_Memo_tm->setText(toQString(site_.Name_s16));
    SetBrowser_u8p(site_.Browser_u8);
}

void TWebsiteListItem::SetSite_s16p(std::u16string site) {
    site_.Site_s16 = std::move(site);
    Site_Memo_tm->setText(toQString(site_.Site_s16));
}

void TWebsiteListItem::SetName_s16p(std::u16string name) {
    site_.Name_s16 = std::move(name);
    Name_Memo_tm->setText(toQString(site_.Name_s16));
}

void TWebsiteListItem::SetBrowser_u8p(uint8_t browser) {
    site_.Browser_u8 = browser;
    Image_tm->LoadPNGFromResourceName(QString::fromLatin1(Icon()));
    layOut();
}

void TWebsiteListItem::SetPassword_s16p(std::u16string password) {
    site_.Password_s16 = std::move(password);
    site_.UnopenedPassword_s16.clear();  // a password set here replaces the one that did not open
}

QString TWebsiteListItem::NameKey() const { return toQString(site_.Name_s16); }

TWebsiteListView::TWebsiteListView(QWidget* owner, Links links) : TTileBox(owner), links_(std::move(links)) {
    SetCanDragItem_b8p(true);
}

// Clearing with saving here would leave an empty file at every shutdown.
TWebsiteListView::~TWebsiteListView() {
    LockChangeEvent_b8m = true;
    Clear_ViewItem(false);
}

void TWebsiteListView::SetParent(QWidget* parent) {
    setParent(parent);
    if (parent) Load();
}

void TWebsiteListView::Load() {
    const bool had = ItemCount_n32p() > 0 || filler_.filling();
    filler_.drop();
    TTileBox::Clear_ViewItem();
    const auto where = decodesHere(links_.file) ? TTileFiller<RWebsiteSite>::Where::Here
                                                : TTileFiller<RWebsiteSite>::Where::OwnThread;
    // One change when the list is whole: one per tile would send the growing
    // list to the control server a hundred thousand times.
    filler_.start(
        this, where, [file = links_.file, secrets = links_.secrets] { return readSites(file, secrets); },
        [this](RWebsiteSite&& site) { addTile(std::move(site)); },
        [this, had] {
            if (had || ItemCount_n32p() > 0) changed();
        });
}

std::vector<RWebsiteSite> TWebsiteListView::Sites() const {
    std::vector<RWebsiteSite> sites;
    const auto rest = filler_.rest();
    sites.reserve(static_cast<size_t>(ItemCount_n32p()) + rest.size());
    for (const auto& tile : Snapshot()) sites.push_back(static_cast<const TWebsiteListItem&>(*tile).Site());
    sites.insert(sites.end(), rest.begin(), rest.end());
    return sites;
}

bool TWebsiteListView::Save() const {
    if (!links_.secrets) return false;
    const auto bytes = encodeWebsiteFile(Sites(), *links_.secrets);
    if (!bytes) {
        gLog.error("%s left as it was: a password could not be sealed", links_.file.c_str());
        return false;
    }
    return writeListFile(links_.file, *bytes, platform::FileAccess::OwnerOnly);
}

TWebsiteListItem* TWebsiteListView::addTile(RWebsiteSite site) {
    auto tile = makeTile<TWebsiteListItem>(Content(), kItemWidth, kItemHeight);
    TWebsiteListItem* item = tile.get();
    item->SetSite(std::move(site));
    adopt(std::move(tile));
    item->Unlock();  // filled already: no worker comes for it
    return item;
}

TWebsiteListItem* TWebsiteListView::Add_ViewItem(std::u16string Name_s16i, std::u16string Text_s16i,
                                                 uint8_t Browser_u8i, int32_t ItemWidth_n32i, int32_t ItemHeight_n32i,
                                                 bool Save_b8i) {
    filler_.finish();  // the new site goes after every loaded one
    auto tile = makeTile<TWebsiteListItem>(Content(), ItemWidth_n32i, ItemHeight_n32i);
    TWebsiteListItem* item = tile.get();
    item->SetName_s16p(std::move(Name_s16i));
    item->SetSite_s16p(std::move(Text_s16i));
    item->SetBrowser_u8p(Browser_u8i);
    adopt(std::move(tile));
    item->Unlock();  // filled already: no worker comes for it
    if (Save_b8i) Save();
    changed();
    return item;
}

void TWebsiteListView::Del_ViewItem(int32_t Index_n32i, bool Save_b8i) {
    if (Index_n32i >= ItemCount_n32p()) filler_.finish();
    if (!TTileBox::Del_ViewItem(Index_n32i)) return;
    if (Save_b8i) Save();
    changed();
}

void TWebsiteListView::Clear_ViewItem(bool Save_b8i) {
    const bool loading = filler_.filling();
    filler_.drop();
    if (ItemCount_n32p() == 0 && !loading) return;
    TTileBox::Clear_ViewItem();
    if (Save_b8i) Save();
    changed();
}

TWebsiteListItem* TWebsiteListView::Get_ViewItem(int32_t index) const {
    return static_cast<TWebsiteListItem*>(TileAt(index));
}

TWebsiteListItem* TWebsiteListView::Selected() const { return static_cast<TWebsiteListItem*>(SelectedTile()); }

void TWebsiteListView::UnlockChangeEvent(bool Execute_b8i) {
    LockChangeEvent_b8m = false;
    if (Execute_b8i && OnItemChanged) OnItemChanged(*this);
}

void TWebsiteListView::changed() {
    if (!LockChangeEvent_b8m && OnItemChanged) OnItemChanged(*this);
}

std::vector<uint8_t> encodeWebsiteList(std::span<const RWebsiteSite> sites) {
    common::ByteWriter w;
    for (const auto& s : sites) {
        w.u8(s.Browser_u8);
        writeCountedString(w, s.Name_s16);
        writeCountedString(w, s.Site_s16);
        w.u8(s.AutoLogon_b8 ? 1 : 0);
        writeCountedString(w, s.UserName_s16);
        writeCountedString(w, s.Password_s16);
        w.u8(s.TimedUpdate_b8 ? 1 : 0);
        w.u32(s.UpdateTime_u32);
    }
    return w.take();
}

std::vector<uint8_t> websiteListMessage(std::span<const RWebsiteSite> sites) {
    const auto body = encodeWebsiteList(sites);
    RMessageHead_Head head = makeHead(kMainQuery, kSubWebsiteList, kComponentHost, kComponentControlServer,
                                      static_cast<uint32_t>(kMessageHeadSize + body.size()));
    head.Value_n32 = static_cast<int32_t>(sites.size());
    common::ByteWriter m;
    head.writeTo(m);
    m.bytes(body);
    return m.take();
}

void TWebsiteListView::Do_ItemChange_ToBXOG() {
    if (!links_.sendToBXOG || !links_.controlServerLoggedIn || !links_.controlServerLoggedIn()) return;
    links_.sendToBXOG(websiteListMessage(Sites()));
}

}  // namespace panel
