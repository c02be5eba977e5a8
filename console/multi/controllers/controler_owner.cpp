/*
 * Keeps the tiles of the three lists in step with the host's messages. A pushed player entry finds
 * its tile by viewer and player handle, or adds one, and then refreshes it; play status and slide
 * messages touch existing tiles only. In the other direction, the handlers wired to a new media
 * tile encode its events and pass them to sendFor. The tile's Tag joins the two paths: it is
 * negative while a pushed value is written, which keeps the host's own state from going back to it
 * as a command.
 */
#include "console/multi/controllers/controler_owner.h"

#include <QFileInfo>
#include <QImage>

#include "console/controls/skin.h"
#include "host/panel/kit/image.h"

namespace console {
namespace {
constexpr int32_t kMediaTileWidth = 600;
// The owner's mark on a tile while a pushed status is applied.
constexpr int32_t kApplyingPush = -1;
}  // namespace

TControlerOwner::TControlerOwner(Settings settings) : s_(std::move(settings)) {}

// A list's update opens at the first entry of its kind and closes after the whole push, so entries
// of the kinds may come mixed. A kind without entries is not touched here; ClearControllers deals
// with it.
void TControlerOwner::Players(const std::vector<RPlayerEntry>& entries) {
    bool media = false, web = false, slides = false;
    for (const RPlayerEntry& e : entries) {
        if (e.Component_u16 == kComponentMediaPlayer && s_.media) {
            if (!media) s_.media->BeginUpdate();
            media = true;
            mediaEntry(e);
        } else if (e.Component_u16 == kComponentWebPlayer && s_.web) {
            if (!web) s_.web->BeginUpdate();
            web = true;
            webEntry(e);
        } else if (e.Component_u16 == kComponentOfficePlayer && s_.slides) {
            if (!slides) s_.slides->BeginUpdate();
            slides = true;
            slideEntry(e);
        }
    }
    if (media) s_.media->EndUpdate();
    if (web) s_.web->EndUpdate();
    if (slides) s_.slides->EndUpdate();
}

void TControlerOwner::ClearControllers(uint16_t component) {
    // The casts give the branches one common pointer type. An unknown component and an absent list
    // both end as null, and nothing happens.
    TControlerListView* list = component == kComponentMediaPlayer ? static_cast<TControlerListView*>(s_.media)
                               : component == kComponentWebPlayer ? static_cast<TControlerListView*>(s_.web)
                               : component == kComponentOfficePlayer ? static_cast<TControlerListView*>(s_.slides)
                                                                      : nullptr;
    if (list && list->ItemCount_n32p() > 0) list->Clear_ViewItem();
}

void TControlerOwner::ClearAll() {
    for (uint16_t c : {kComponentMediaPlayer, kComponentWebPlayer, kComponentOfficePlayer}) ClearControllers(c);
}

QImage TControlerOwner::mediaThumbnail(const QString& name) const {
    if (s_.videoFolder) {
        const auto folder = s_.videoFolder();
        if (!folder.empty()) {
            // The picture is named after the whole file name, extension included: D:\clips\a.mp4
            // gives Ext/a.mp4.bmp in the video folder. Backslashes are turned first because
            // QFileInfo takes them as separators only on Windows.
            const QString file = QString::fromStdString((folder / "Ext").string()) + QLatin1Char('/') +
                                 QFileInfo(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName() +
                                 QStringLiteral(".bmp");
            QImage picture(file);
            if (!picture.isNull()) return picture;
        }
    }
    return skinPicture(QStringLiteral("MediaFile"));
}

void TControlerOwner::mediaEntry(const RPlayerEntry& e) {
    auto* item = s_.media->Get_ViewItem_ByViewer(e.ViewerID_u64, e.PlayerHWND_u64);
    if (!item) {
        // Two tiles and their margins fill the panel's height: 230 gives (230 - 24) / 2 = 103, the
        // same as the fallback.
        const int32_t height = s_.bottomHeight ? (s_.bottomHeight() - 24) / 2 : 103;
        item = s_.media->Add_ViewItem(e.ViewerID_u64, e.PlayerHWND_u64, kMediaTileWidth, height);
        if (!item) return;
        const QImage picture = mediaThumbnail(QString::fromStdU16String(e.Text_s16));
        if (!picture.isNull()) item->TitleImage_Image_tp()->SetPicture(picture);
        item->SetName_s16p(QString::fromStdU16String(e.Text_s16));
        // A new tile takes the playing state without a command.
        item->Tag = kApplyingPush;
        item->SetPlayState(kStatePlaying);
        item->Tag = 0;
        // Name, thumbnail and handlers are set only when the tile is made; later pushes of the
        // same player just clear its updating mark.
        wireMediaCommands(*item);
    }
    item->SetUpdating_b8p(false);
}

void TControlerOwner::webEntry(const RPlayerEntry& e) {
    // Comes before the tile lookup, so the viewer learns its address even if no tile can be added.
    if (s_.viewerAddress) s_.viewerAddress(e.ViewerID_u64, e.Text_s16);
    auto* item = s_.web->Get_ViewItem_ByViewer(e.ViewerID_u64, e.PlayerHWND_u64);
    if (!item)
        item = s_.web->Add_ViewItem(e.ViewerID_u64, e.PlayerHWND_u64, TWEBControlerItem::kWidth,
                                    TWEBControlerItem::kHeight);
    if (!item) return;
    item->SetURL_s16p(QString::fromStdU16String(e.Text_s16));
    item->SetUpdating_b8p(false);
}

void TControlerOwner::slideEntry(const RPlayerEntry& e) {
    auto* item = s_.slides->Get_ViewItem_ByViewer(e.ViewerID_u64, e.PlayerHWND_u64);
    if (!item)
        item = s_.slides->Add_ViewItem(e.ViewerID_u64, e.PlayerHWND_u64, TPPTControlerItem::kWidth,
                                       TPPTControlerItem::kHeight);
    if (!item) return;
    // Unlike a media tile's name, the slides are decoded again at each push, for new and existing
    // tiles alike.
    item->DecodeSlides(QString::fromStdU16String(e.Text_s16), e.Index_u16);
    item->SetUpdating_b8p(false);
}

void TControlerOwner::PlayStatus(const RMediaPlayStatus& st) {
    if (!s_.media) return;
    auto* item = s_.media->Get_ViewItem_ByViewer(st.ViewerID_u64, st.PlayerHWND_u64);
    if (!item) return;
    // No return may come between here and the reset to 0, or the tile's commands would stay
    // silenced.
    item->Tag = kApplyingPush;
    if (st.Duration_n64 != item->Max_n64p()) {
        item->SetMin_n64p(0);
        item->SetMax_n64p(st.Duration_n64);
    }
    // The state goes before speed and sound because a stopped tile ignores both. A change to
    // stopped also folds the range back to its minimum, so the next status with a nonzero duration
    // sets the range again.
    if (st.State_n32 != item->State_e32p()) item->SetPlayState(st.State_n32);
    item->SetPosition_n64p(st.Position_n64);
    // The tile holds a snapped speed. A pushed 1.5 differs from the stored 2.0 each time, but
    // snaps to 2.0 again and changes nothing.
    if (st.Speed_f32 != item->Speed_f32p()) item->SetSpeed_f32p(st.Speed_f32);
    if ((st.Sound_u8 != 0) != item->Sound_b8p()) item->SetSound_b8p(st.Sound_u8 != 0);
    if (st.Volume_u8 != item->Volume_u8p()) item->SetVolume_u8p(st.Volume_u8);
    item->Tag = 0;
}

void TControlerOwner::CurrentSlide(uint64_t playerHwnd, uint64_t viewerId, int16_t slide) {
    if (!s_.slides) return;
    // The lookup takes viewer then player, the reverse of this method's parameters; both are
    // uint64_t, so the compiler would not notice a swap.
    if (auto* item = s_.slides->Get_ViewItem_ByViewer(viewerId, playerHwnd)) item->SetCurrentSlide(slide);
}

void TControlerOwner::PlayerClosed(uint64_t id) {
    if (s_.media) s_.media->Del_ViewItemByID(id);
}

bool TControlerOwner::sendFor(const TMediaPlayControlerItem& item, const std::vector<uint8_t>& message) const {
    // False means not sent: the tile is under a push, there is no link, or the link itself
    // refused.
    if (item.Tag < 0 || !s_.send) return false;
    return s_.send(message);
}

void TControlerOwner::wireMediaCommands(TMediaPlayControlerItem& item) {
    // The handlers hold a bare this, so the owner must outlive any event of the tiles it wired. A
    // stop is not sent; playing and paused share one command with a flag.
    item.OnPlayChange = [this](TMediaPlayControlerItem& i, int32_t, int32_t now) {
        if (now == kStatePlaying || now == kStatePaused)
            sendFor(i, mediaPlayCommand(i.Target(), now == kStatePlaying));
    };
    item.OnSpeedChange = [this](TMediaPlayControlerItem& i, float speed) {
        sendFor(i, mediaSpeedCommand(i.Target(), speed));
    };
    item.OnPositionChange = [this](TMediaPlayControlerItem& i, int64_t position) {
        sendFor(i, mediaSeekCommand(i.Target(), position));
    };
    item.OnSoundChange = [this](TMediaPlayControlerItem& i, bool on) {
        // Sound and volume travel in one command, so each of the two handlers fills in the other
        // half from the tile's present value.
        sendFor(i, mediaSoundCommand(i.Target(), on, i.Volume_u8p()));
    };
    item.OnVolumeChange = [this](TMediaPlayControlerItem& i, int32_t volume) {
        // Clamped before narrowing: 300 becomes 255, where a bare cast would give 44.
        sendFor(i, mediaSoundCommand(i.Target(), i.Sound_b8p(), uint8_t(std::clamp(volume, 0, 255))));
    };
}

}  // namespace console
