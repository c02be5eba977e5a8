#pragma once
// The tile of the consoles' item lists: a thumbnail face on a white panel,
// the item's name beside it and a background picture for the hovered and
// selected states. Dragging hands the tile to the program's drag object.
// Main thread only.
#include <QString>

#include <cstdint>
#include <functional>

#include "host/panel/kit/panel.h"

class QWheelEvent;

namespace panel {
class TImage;
class TLabel;
}  // namespace panel

namespace console {

class TViewItemBase : public panel::TPanel {
public:
    using NotifyEvent = std::function<void(TViewItemBase& Sender)>;
    using MouseEvent = std::function<void(TViewItemBase& Sender, QMouseEvent& event)>;
    using WheelEvent = std::function<void(TViewItemBase& Sender, QWheelEvent& event)>;
    // Sender is the tile's parent (the list), as the lists expect.
    using SelectItemEvent = std::function<void(QWidget* Sender, TViewItemBase& Item, bool Selected)>;
    using EndDragEvent = std::function<void(TViewItemBase& Sender, bool Dropped)>;

    explicit TViewItemBase(QWidget* parent = nullptr);

    void SetParent(QWidget* parent);

    panel::TImage* BG_Image_tp() const { return bg_; }
    panel::TPanel* Face_Panel_tp() const { return facePanel_; }
    panel::TImage* Face_Image_tp() const { return face_; }
    panel::TLabel* Name_Label_tp() const { return label_; }

    QString Name_s16p() const { return Name_s16m; }
    void SetName_s16p(const QString& name);  // the label shows the file-name part
    bool Selected_b8p() const { return Selected_b8m; }
    void SetSelected_b8p(bool selected);  // fires OnSelectItem_fm even when unchanged
    bool MouseDowning_b8m() const { return mouseDowning_; }
    bool MouseEntered_b8m() const { return mouseEntered_; }

    // Drags started by the owner go through the program's drag object.
    void BeginDrag();
    void EndDrag(bool dropped);

    int32_t Index_n32p = 0;
    uint32_t Content_u32p = 0;
    uint8_t Kind_u8p = 0;
    int32_t Tag_n32c = 0;

    NotifyEvent OnResize_fm;
    NotifyEvent OnClick_fm;
    NotifyEvent OnDblClick_fm;
    MouseEvent OnMouseDown_fm;
    MouseEvent OnMouseUp_fm;
    MouseEvent OnMouseMove_fm;
    NotifyEvent OnMouseEnter_fm;
    NotifyEvent OnMouseLeave_fm;
    EndDragEvent OnEndDrag_fm;
    WheelEvent OnMouseWheel_fm;
    SelectItemEvent OnSelectItem_fm;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void layout();
    void showBackground(const QString& name);
    void entered();
    void left();

    panel::TImage* bg_;
    panel::TPanel* facePanel_;
    panel::TImage* face_;
    panel::TLabel* label_;
    QString Name_s16m;
    bool Selected_b8m = false;
    bool mouseDowning_ = false;
    bool mouseEntered_ = false;
};

}  // namespace console
