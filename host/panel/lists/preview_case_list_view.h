#pragma once
// The cases page's list: one wide tile per stored case with its picture, name,
// cycle check, play time and week plan. Edits go straight into the case set
// and the whole list goes to the control server (202). A press on a tile
// selects it, a drag past 10 pixels carries it to the wall (where a drop
// shows the case), the wheel scrolls the list (never a play time it passes).
#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "host/panel/kit/fd_list_view.h"
#include "host/panel/tiles/tile_box.h"
#include "host/viewers/cases/preview_case_info.h"

namespace panel {

// Posted by the case set's refresh event to the list itself.
constexpr int kMsgCaseListRefresh = 0x0464;
constexpr int kCaseTileWidth = 730;
constexpr int kCaseTileHeight = 241;
constexpr uint16_t kCaseListSubType = 202;
constexpr uint16_t kNotCycling = 0xFFFF;
constexpr int32_t kMinPlayTime = 10;

class TPreviewCaseViewItem : public TViewTile {
public:
    TPreviewCaseViewItem(QWidget* owner, double imageRatio, int width, int height);
    QString NameKey() const override { return Name_s16p(); }

    uint64_t ID_u64p = 0;
    QString Name_s16p() const { return Name_tm->text(); }
    void SetName_s16p(const QString& name) { Name_tm->setText(name); }
    bool Checked_b8p() const { return CheckBox_tm->isChecked(); }
    int32_t PlayTime_u32p() const { return PlayTime_NumberBox_tm->value(); }
    bool GetPlanChecked(int day) const;
    void SetPlanChecked(int day, bool on);
    uint32_t GetPlanTime(int day) const;
    void SetPlanTime(int day, uint32_t seconds);
    bool HasImage() const { return !Image_tm->pixmap().isNull(); }

    QLabel* Image_tm;
    QLabel* Name_tm;
    QCheckBox* CheckBox_tm;
    QLabel* PlayTime_Label_tm;
    QSpinBox* PlayTime_NumberBox_tm;
    TFDListView* PlanTimes_ListView_tm;
    bool Locked_b8m = false;  // set while code fills the tile: its handlers do nothing

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class TPreviewCaseListView : public TTileBox {
public:
    using Cases = std::vector<std::shared_ptr<viewers::RPreviewCaseInfo>>;
    struct Links {
        std::function<Cases()> cases;
        std::function<bool(viewers::RPreviewCaseInfo)> replaceCase;  // saves the set
        std::function<std::filesystem::path(uint64_t)> thumbnailFile;
        // Whether checking that weekday of that case breaks the 10-second rule.
        std::function<bool(uint64_t caseId, size_t day)> planConflicts;
        std::function<std::optional<uint8_t>()> cycleKind;  // nullopt while not cycling
        std::function<bool()> loggedIn;
        std::function<void(std::span<const uint8_t>)> send;
        std::function<void(QWidget& over)> refusePlan;  // box 1838
        std::function<QString(int32_t item)> text;      // language items
    };

    TPreviewCaseListView(QWidget* parent, Links links);

    TPreviewCaseViewItem* Add_ViewItem(const QString& Name_s16i, double Imageratio_f64i, int ItemWidth_n32i,
                                       int ItemHeight_n32i);
    using TTileBox::Del_ViewItem;
    bool Del_ViewItem(const QString& Name_s16i) { return Del_ViewItemByName(Name_s16i); }
    TPreviewCaseViewItem* Get_ObjectViewItem(int index) const;
    TPreviewCaseViewItem* Selected() const { return Get_ObjectViewItem(ItemIndex_n32p()); }
    // The index of the case's tile, -1 for none.
    int IndexOfID(uint64_t id) const;

    void Refresh();
    std::vector<uint8_t> EncodeCaseList() const;
    std::vector<uint8_t> CaseListMessage() const;
    void Do_ItemChange_ToBXOG();

    // The edits of a tile and of the consoles' case-plan row; false when
    // refused or nothing changed.
    bool CaseItemChecked(bool checked, uint64_t id);
    bool CaseItemPlayTimeSet(int32_t seconds, uint64_t id);
    bool CaseWeekItemChecked(int day, bool checked, uint64_t id);
    bool CaseWeekItemTimeSet(int day, uint32_t seconds, uint64_t id);

protected:
    bool event(QEvent* e) override;

private:
    TPreviewCaseViewItem* itemOf(uint64_t id) const;
    bool store(viewers::RPreviewCaseInfo changed);
    void fill(TPreviewCaseViewItem& item, const viewers::RPreviewCaseInfo& c);

    Links links_;
};

}  // namespace panel
