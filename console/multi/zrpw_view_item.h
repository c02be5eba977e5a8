#pragma once
// One host in the console's host list: a small live picture of its wall,
// its name, address and work-area size, an off-line sign, an error hint,
// and buttons for the host PC and its screens. Every mouse event on the item
// or its parts reaches the owner with the item; a button's click with that
// button too. Main thread only.
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

#include "console/controls/view_item_base.h"
#include "console/multi/zrpw_info.h"
#include "host/panel/tiles/tile_graveyard.h"

class QDragMoveEvent;
class QDropEvent;
class TLanguageManager;

namespace panel {
class TButton;
class TImage;
class TLabel;
}  // namespace panel

namespace console {

class TZRPWViewItem : public TListItemPanel<TZRPWViewItem> {
public:
    using DragOverEvent = std::function<bool(TZRPWViewItem& Sender, QDragMoveEvent& event)>;  // true: accepted
    using DragDropEvent = std::function<void(TZRPWViewItem& Sender, QDropEvent& event)>;
    using FOnButtonClickEvent_TZRPWViewItem = std::function<void(panel::TButton& Sender, TZRPWViewItem& Item)>;

    // Button tags, as the owner acts on them.
    enum EButtonTag : int32_t { kStartupPC = 0, kShutdownPC = 1, kStartupScreens = 2, kShutdownScreens = 3 };

    TZRPWViewItem(QWidget* Owner_ti, int32_t Width_n32i, int32_t Height_n32i,
                  const TLanguageManager* language = nullptr);
    ~TZRPWViewItem() override;

    void SetParent(QWidget* parent);  // cuts the picture panel's corners once there is a parent

    void Lock() { lock_.Lock(); }
    void Unlock() { lock_.Unlock(); }
    bool Locked_b8p() const { return lock_.Locked_b8p(); }
    // For the list's retirement through panel::TileGraveyard.
    const panel::TileLock& TileLock_r() const { return lock_; }

    // Captions again from the language texts (after a language change).
    void ShowObjectCaption(const TLanguageManager* language);

    uint64_t ID_u64p() const { return ID_u64m; }
    void SetID_u64p(uint64_t id) { ID_u64m = id; }
    int32_t Index_n32p() const { return Index_n32m; }
    void SetIndex_n32p(int32_t index) { Index_n32m = index; }
    void SetSelected_b8p(bool selected);

    const PZRPWInfo& ZRPWInfo_prp() const { return ZRPWInfo_prm; }
    // Also makes the item the record's sub picture sink (and no longer the
    // previous record's).
    void SetZRPWInfo_prp(PZRPWInfo record);
    QString Name_s16p() const;
    void SetName_s16p(const QString& name);
    QString ErroHint_s16p() const;
    void SetErroHint_s16p(const QString& hint);

    // The host's sub preview, drawn smoothly scaled into the picture panel.
    // The record's sink hands pictures from any thread to this one.
    void ShowPicture(const QImage& picture);
    const QImage& Picture() const { return picture_; }

    panel::TImage* BG_Image_tp() const { return BG_Image_tm; }
    panel::TPanel* PlayView_Panel_tp() const { return PlayView_Panel_tm; }
    panel::TImage* StateSign_Image_tp() const { return StateSign_Image_tm; }
    panel::TLabel* Name_Label_tp() const { return Name_Label_tm; }
    panel::TLabel* ErroHint_Label_tp() const { return ErroHint_Label_tm; }
    panel::TButton* Button_tp(EButtonTag tag) const;
    // The tag of one of the item's buttons (-1 for any other).
    int32_t ButtonTag(const panel::TButton& button) const;

    DragOverEvent OnDragOver_fm;
    DragDropEvent OnDragDrop_fm;
    FOnButtonClickEvent_TZRPWViewItem OnButtonClick_fm;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showHoverFace(bool hovered) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct RPictureSlot;
    using FPictureSink = std::function<void(const QImage&)>;

    void detachSink();
    panel::TButton* makeButton(QRect bounds, bool shown);
    void showBackground(const QString& name);
    void centreSign();
    void layout();

    panel::TLabel* Name_Label_tm;
    panel::TImage* BG_Image_tm;
    panel::TPanel* PlayView_Panel_tm;
    panel::TImage* StateSign_Image_tm;
    panel::TLabel* ErroHint_Label_tm;
    panel::TButton* Startup_Button_tm;
    panel::TButton* Shutdown_Button_tm;
    panel::TButton* Startup_Screen_Button_tm;
    panel::TButton* Shutdown_Screen_Button_tm;
    uint64_t ID_u64m = 0;
    int32_t Index_n32m = 0;
    panel::TileLock lock_;
    PZRPWInfo ZRPWInfo_prm;
    QImage picture_;
    std::shared_ptr<RPictureSlot> slot_;
    std::shared_ptr<const FPictureSink> sink_;
};

}  // namespace console
