#pragma once
// The current host's cases as a horizontal strip of tiles: each with its
// picture, its cycling check, its play time and a fold-out week plan. Edits go
// to the host at once through the commands the owner gives; the host's pushes
// rebuild the strip. Tiles live as the other lists' do: a tile removed while
// it is locked (being filled, or under the moving strip) waits in the tile
// graveyard. Main thread only.
#include <QLineEdit>
#include <QPoint>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "console/controls/scroll_box.h"
#include "console/multi/cases/case_records.h"
#include "host/panel/kit/panel.h"
#include "host/panel/tiles/tile_graveyard.h"

class TLanguageManager;

namespace panel {
class TButton;
class TCheckBox;
class TImage;
class TLabel;
}  // namespace panel

namespace console {

class TNumberBox;
class TVideoPreviewCaseSet;

// The tiles' faces and the team editor's tabs among the skin pictures.
void registerCasePictures();

// One weekday of a tile's plan: its check, its name and its start time.
class TWeekTimeItem : public panel::TPanel {
public:
    using WeekCheckedEvent = std::function<void(TWeekTimeItem& Sender, uint8_t Week, bool& Checked)>;
    using WeekTimeEvent = std::function<void(TWeekTimeItem& Sender, uint8_t Week, uint32_t Time)>;
    static constexpr int kWidth = 160, kHeight = 32;

    TWeekTimeItem(QWidget* parent, uint8_t week);
    uint8_t Week_u8p() const { return Week_u8m; }
    bool Checked() const;
    // Neither setter reports back.
    void SetChecked(bool on);
    uint32_t Time_u32p() const { return OldTime_u32m; }
    void SetTime_u32p(uint32_t seconds);
    void SetWeekCaption(const QString& text);
    panel::TCheckBox& CheckBox() const { return *Check_CheckBox_tm; }
    QLineEdit& TimeEdit() const { return *Time_Edit_tm; }

    WeekCheckedEvent OnWeekChecked;
    WeekTimeEvent OnWeekTimeChanged;

private:
    void timeLeft();

    panel::TCheckBox* Check_CheckBox_tm;
    panel::TLabel* Week_Label_tm;
    QLineEdit* Time_Edit_tm;  // "HH:mm:ss"
    uint8_t Week_u8m;
    uint32_t OldTime_u32m = 0;
};

class TCaseViewItem : public panel::TPanel {
public:
    using NotifyEvent = std::function<void(TCaseViewItem& Sender)>;
    using CheckedEvent = std::function<void(TCaseViewItem& Sender, bool& Checked)>;
    using WeekCheckedEvent = std::function<void(TCaseViewItem& Sender, uint8_t Week, bool& Checked)>;
    using WeekTimeEvent = std::function<void(TCaseViewItem& Sender, uint8_t Week, uint32_t Time)>;
    static constexpr int kWidth = 351, kHeight = 240;
    static constexpr int kFoldWidth = TWeekTimeItem::kWidth + 4;
    static constexpr int32_t kDefaultPlayTime = 15;

    TCaseViewItem(QWidget* owner, int32_t width, int32_t height, const TLanguageManager* language);

    void Lock() { lock_.Lock(); }
    void Unlock() { lock_.Unlock(); }
    bool Locked() const { return lock_.Locked_b8p(); }
    const panel::TileLock& TileLock() const { return lock_; }
    void ShowObjectCaption();

    uint64_t ID_u64p() const { return Head_r.ID_u64; }
    // Loads <folder><id>.bmp when it exists, else shows no picture.
    void SetID_u64p(uint64_t id, const std::filesystem::path& pictureFolder);
    void SetPicture(const QImage& picture);
    bool HasPicture() const;
    QImage Picture() const;
    const std::u16string& CaseName_s16p() const { return CaseName_s16m; }
    void SetCaseName_s16p(const std::u16string& name);
    QString ShownName() const;
    int32_t PlayTime_n32p() const { return PlayTime_n32m; }
    void SetPlayTime_n32p(int32_t seconds);
    // True, taking the box's value, when the box differs from the stored time.
    bool PlayTimeChanged();
    TNumberBox& PlayTimeBox() const { return *PlayTime_NumberBox_tm; }
    bool Checked_b8p() const;
    void SetChecked_b8p(bool on);  // does not report back
    panel::TCheckBox& CheckBox() const { return *Check_CheckBox_tm; }
    bool Selected_b8p() const { return Selected_b8m; }
    void SetSelected_b8p(bool on);
    bool Visible_WeekItem_b8p() const { return weekShown_; }
    void SetVisible_WeekItem_b8p(bool on);
    panel::TButton& PlanButton() const { return *Plan_Button_tm; }
    QWidget& PicturePanel() const { return *Picture_Panel_tm; }
    // Weekdays above 6 are ignored; reads give false or 0.
    bool GetChecked_WeekItem(uint8_t week) const;
    void SetChecked_WeekItem(uint8_t week, bool on);
    uint32_t GetPlanTime_WeekItem(uint8_t week) const;
    void SetPlanTime_WeekItem(uint8_t week, uint32_t seconds);
    TWeekTimeItem* WeekItem(uint8_t week) const { return week < 7 ? weekRows_[week] : nullptr; }
    // The look: 1 normal, 2 under the pointer, 3 selected; plus the fold.
    QString LookName() const;

    RPreviewCaseInfo_Head Head_r;  // the tile's own copy of the host's head
    int32_t Index_n32m = 0;
    bool MouseEntered_b8m = false;
    int32_t Tag_n32c = 0;

    NotifyEvent OnClick, OnDblClick, OnExit_PlayTimer, OnWeekItemShow;
    CheckedEvent OnChecked;
    WeekCheckedEvent OnChecked_WeekItem;
    WeekTimeEvent OnTimeChanged_WeekItem;
    std::function<void(TCaseViewItem& Sender, QMouseEvent& event)> OnItemMouseDown, OnItemMouseMove, OnItemMouseUp;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void placeParts();

    const TLanguageManager* language_;
    panel::TileLock lock_;
    panel::TPanel* Picture_Panel_tm;
    panel::TImage* Picture_Image_tm;
    panel::TCheckBox* Check_CheckBox_tm;
    panel::TLabel* Name_Label_tm;
    panel::TPanel* Time_Panel_tm;
    panel::TLabel* Time_Label_tm;
    TNumberBox* PlayTime_NumberBox_tm;
    panel::TButton* Plan_Button_tm;
    std::array<TWeekTimeItem*, 7> weekRows_{};
    bool Selected_b8m = false;
    bool weekShown_ = false;
    int32_t PlayTime_n32m = kDefaultPlayTime;
    std::u16string CaseName_s16m;
};

// What the strip sends and asks; an empty member does nothing.
struct RCaseCommands {
    std::function<bool()> loggedIn;      // the current host
    std::function<bool()> casesCycling;  // the current host cycles its cases
    std::function<void(uint64_t id, bool checked)> checked;
    std::function<void(uint64_t id, uint16_t seconds)> playTime;
    std::function<void(uint64_t id, uint8_t week, bool checked)> weekChecked;
    std::function<void(uint64_t id, uint8_t week, uint32_t seconds)> weekTime;
    // A weekday check the plan rule refused: the message box over the list.
    std::function<void(QWidget& list)> refused;
    // A tile dragged off the strip (its own drag picture).
    std::function<void(TCaseViewItem& tile)> startDrag;
};

class TCaseListView : public TScrollBox {
public:
    static constexpr int kGap = 8, kTop = 3;
    static constexpr int kMoveStart = 50, kMoveStep = 30, kWheelStep = 30, kDragStart = 30;
    static constexpr uint16_t kLeastPlayTime = 10;

    TCaseListView(QWidget* parent, TVideoPreviewCaseSet& pictures, const TLanguageManager* language = nullptr);
    ~TCaseListView() override;

    void SetCommands(RCaseCommands commands) { commands_ = std::move(commands); }
    uint64_t ID_ZRPW_u64p() const { return ID_ZRPW_u64m; }
    // Another host clears every tile first.
    void SetID_ZRPW_u64p(uint64_t hostId);

    // The pushed list (1 / 202): count 0 or below clears; tiles are reused in
    // order, extra ones removed from the end.
    void DecodeItemListData(int32_t count, std::span<const uint8_t> data);
    // A case the host saved (2 / 512 from 24), only for the host shown.
    void DecodeItemData(uint64_t hostId, std::span<const uint8_t> body);

    TCaseViewItem* Add_ViewItem(int32_t width, int32_t height);
    bool Del_ViewItem(int32_t index);
    bool Del_ViewItemByID(uint64_t id);
    void Clear_ViewItem();
    void ShowObjectCaption();
    int32_t ItemCount_n32p() const { return static_cast<int32_t>(List_ViewItem_tm.size()); }
    int32_t ItemIndex_n32p() const { return SelectedItem_n32m; }
    void SetItemIndex_n32p(int32_t index);
    TCaseViewItem* Selected() const { return Get_CaseViewItem(SelectedItem_n32m); }
    TCaseViewItem* Get_CaseViewItem(int32_t index) const;
    TCaseViewItem* ItemByID(uint64_t id) const;
    bool CanDragItem_b8p() const { return CanDragItem_b8m; }
    void SetCanDragItem_b8p(bool on) { CanDragItem_b8m = on; }
    // A console whose case drops show the case also while its host cycles
    // cases lets tiles be dragged then; by default they stay put.
    bool DragWhileCasesCycle_b8p() const { return DragWhileCasesCycle_b8m; }
    void SetDragWhileCasesCycle_b8p(bool on) { DragWhileCasesCycle_b8m = on; }
    bool HasCaseNamed(const std::u16string& name) const;
    QWidget& Strip() const { return *BG_Panel_tm; }
    int StripLeft() const;

    std::function<void(TCaseViewItem& item)> OnItemClick;
    std::function<void(TCaseViewItem& item)> OnItemDblClick;

    // Steps of the pointer on the strip or a tile (list coordinates), also
    // for tests.
    void PointerDown(QPoint at, TCaseViewItem* tile);
    void PointerMove(QPoint at, bool buttonDown);
    void PointerUp();
    void WheelBy(int delta);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void bind(TCaseViewItem& tile);
    void unbind(TCaseViewItem& tile);
    void layoutStrip();
    void moveStripTo(int left);
    void fillTile(TCaseViewItem& tile, const RCaseRecord& record);
    void retire(size_t index);
    void tileChecked(TCaseViewItem& tile, bool& checked);
    void tilePlayTimeLeft(TCaseViewItem& tile);
    void weekChecked(TCaseViewItem& tile, uint8_t week, bool& checked);
    void weekTimeChanged(TCaseViewItem& tile, uint8_t week, uint32_t seconds);
    bool loggedIn() const { return commands_.loggedIn && commands_.loggedIn(); }

    TVideoPreviewCaseSet& pictures_;
    const TLanguageManager* language_;
    RCaseCommands commands_;
    uint64_t ID_ZRPW_u64m = 0;
    QWidget* BG_Panel_tm;
    std::vector<std::shared_ptr<TCaseViewItem>> List_ViewItem_tm;
    int32_t SelectedItem_n32m = -1;
    bool CanDragItem_b8m = true;
    bool DragWhileCasesCycle_b8m = false;
    // The pointer on the strip: where it went down, whether the strip moves.
    bool pointerDown_ = false;
    bool Moving_BGPanel_b8m = false;
    bool tileDragged_ = false;
    QPoint MousePoint_rm;
    int stripAtDown_ = 0;
    TCaseViewItem* pressedTile_ = nullptr;
};

}  // namespace console
