#pragma once
// What the tiles of the three controller lists share: the identity that is
// fresh each time a tile is shown and 0 while it waits in its list's pool,
// the player and viewer it steers, the update mark of a pushed list, the
// background faces for normal, hovered and selected, and the thumbnail the
// list cuts out of the wall picture. Main thread only.
#include <QSize>
#include <QString>

#include <cstdint>

#include "console/controls/view_item_base.h"
#include "console/multi/controllers/controler_commands.h"

namespace panel {
class TImage;
}

namespace console {

class TControlerItem : public TListItemPanel<TControlerItem> {
public:
    ~TControlerItem() override;

    uint64_t ID_u64p() const { return ID_u64m; }
    int32_t Index_n32p() const { return Index_n32m; }
    void SetIndex_n32p(int32_t index) { Index_n32m = index; }
    bool Updating_b8p() const { return Updating_b8m; }
    void SetUpdating_b8p(bool on) { Updating_b8m = on; }
    void SetSelected_b8p(bool selected);
    uint64_t PlayerHWND_u64p() const { return PlayerHWND_u64m; }
    void SetPlayerHWND_u64p(uint64_t hwnd) { PlayerHWND_u64m = hwnd; }
    uint64_t WindowViewerID_u64p() const { return WindowViewerID_u64m; }
    RControlerTarget Target() const { return {ID_u64m, PlayerHWND_u64m, WindowViewerID_u64m}; }

    // A new tile's life (fresh identity) for that viewer and size.
    void Recreate(uint64_t viewerId, int32_t width, int32_t height);
    // Back to the pool: hidden, identity and viewer 0, owner's handlers gone.
    void FreeToIdle();

    // The thumbnail's face, and how many cuts it took.
    panel::TImage* Thumbnail_tp() const { return thumbnail_; }
    uint64_t ThumbnailsCut() const { return thumbnailsCut_; }
    void ShowThumbnail(const QImage& picture);

    // The panel's Tag is the owner's guard: negative while it applies a
    // pushed state, and then the owner's command handlers send nothing.

protected:
    // names: the background faces "<base>_1", "_2" hover, "_3" selected.
    TControlerItem(const QString& backgroundBase, QWidget* parent);
    panel::TImage* background() const { return background_; }
    void setThumbnail(panel::TImage* thumbnail) { thumbnail_ = thumbnail; }
    // The kind's own reset at create, reuse and return to the pool.
    virtual void resetState() {}
    virtual void clearOwnerHandlers() {}
    virtual void layOut() {}
    void showHoverFace(bool hovered) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showBackground(int face);

    QString backgroundBase_;
    panel::TImage* background_;
    panel::TImage* thumbnail_ = nullptr;
    uint64_t ID_u64m = 0;
    int32_t Index_n32m = -1;
    bool Updating_b8m = false;
    uint64_t PlayerHWND_u64m = 0;
    uint64_t WindowViewerID_u64m = 0;
    uint64_t thumbnailsCut_ = 0;
};

}  // namespace console
