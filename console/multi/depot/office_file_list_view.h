#pragma once
// The main form's list of the current host's office documents (PowerPoint,
// Word, Excel) from the material depot, one tile each. Once a second the
// depot's office lists are compared by their update times with the tiles,
// and only what changed is added or taken away. Double-clicking a tile
// plays the document (the owner's handler); a sideways drag hands the tile
// to the program's drag object. Main thread only: the comparison reads the
// depot's lists as copies.
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "console/controls/scroll_box.h"
#include "console/controls/view_item_base.h"
#include "console/multi/depot/material_depot.h"

namespace console {

// The office faces and the depot form's pictures among the program's resources.
void registerDepotPictures();

// The tile kind of a document's name (0 PowerPoint, 1 Word, 2 Excel), by its
// whole extension without case; -1 for anything else.
int officeKindOf(const QString& name);

class TOfficeFileListView : public TScrollBox {
public:
    using ItemEvent = std::function<void(TOfficeFileListView& Sender, TViewItemBase& Item)>;

    static constexpr int kItemHeight = 110;
    static constexpr int kItemGap = 4;
    static constexpr int kDragAfter = 30;
    static constexpr int kWheelStep = 25;

    TOfficeFileListView(TMaterialDepotManager& depot, QWidget* parent = nullptr);

    uint64_t ID_ZRPW_u64p() const { return ID_ZRPW_u64m; }
    // Another host empties the list; its documents come with the next comparison.
    void SetID_ZRPW_u64p(uint64_t id);

    void Add_ViewItem(const QString& Name, uint8_t Kind);  // an empty name adds nothing
    void Del_ViewItem(int32_t Index);
    void Clear_ViewItem();
    void GetFileList(QStringList& List) const;
    int32_t ItemCount_n32p() const { return static_cast<int32_t>(List_ViewItem_tm.size()); }
    int32_t ItemIndex_n32p() const { return SelectedItem_n32m; }
    TViewItemBase* Item(int32_t index) const;
    TViewItemBase* Selected() const { return Item(SelectedItem_n32m); }
    bool CanDragItem_b8p() const { return CanDragItem_b8m; }
    void SetCanDragItem_b8p(bool on) { CanDragItem_b8m = on; }

    // One comparison with the depot: the timer's step.
    void UpdateFromDepot();

    // The owner plays a double-clicked document.
    ItemEvent OnDblClickItem_fm;
    TViewItemBase::SelectItemEvent OnSelectItem_fm;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void restack();
    void select(int32_t index);
    void scrollBy(int dy);
    void onItemDown(TViewItemBase& item, QMouseEvent& e);
    void onItemMove(TViewItemBase& item, QMouseEvent& e);

    TMaterialDepotManager& depot_;
    QWidget* content_;
    uint64_t ID_ZRPW_u64m = 0;
    std::vector<TViewItemBase*> List_ViewItem_tm;
    int32_t SelectedItem_n32m = -1;
    bool CanDragItem_b8m = true;
    bool Scrolling_b8m = false;
    bool dragging_ = false;
    QPoint MouseDownPoint_rm;
    int scrollAtDown_ = 0;
    std::array<DepotTime, 3> times_{};
    QTimer UpdateOffice_Timer_tm;
};

}  // namespace console
