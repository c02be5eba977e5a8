#pragma once
// The tile of the consoles' item lists: a thumbnail face on a white panel,
// the item's name beside it and a background picture for the hovered and
// selected states. Dragging hands the tile to the program's drag object.
// Main thread only.
#include <QCursor>
#include <QMouseEvent>
#include <QString>
#include <QWheelEvent>

#include <cstdint>
#include <functional>
#include <initializer_list>

#include "host/panel/kit/drag_start.h"
#include "host/panel/kit/panel.h"

namespace panel {
class TImage;
class TLabel;
}  // namespace panel

namespace console {

// What every item of the consoles' lists shares with its owner: mouse input
// on the item or its parts reaches the owner's handlers with the item as
// sender (a finger's move only while it presses), entering (once until a real
// leave) and leaving show the hover and the normal face unless the item is
// selected, and drags go through the program's drag object. Item is the
// deriving class, the handlers' sender.
template <class Item>
class TListItemPanel : public panel::TPanel {
public:
    using NotifyEvent = std::function<void(Item& Sender)>;
    using MouseEvent = std::function<void(Item& Sender, QMouseEvent& event)>;
    using WheelEvent = std::function<void(Item& Sender, QWheelEvent& event)>;
    using EndDragEvent = std::function<void(Item& Sender, bool Dropped)>;

    bool Selected_b8p() const { return Selected_b8m; }
    bool MouseDowning_b8m() const { return mouseDowning_; }
    bool MouseEntered_b8m() const { return mouseEntered_; }

    // Drags started by the owner go through the program's drag object.
    void BeginDrag() {
        if (auto* starter = panel::dragStarter()) starter->StartDrag(this, false);
    }
    void EndDrag(bool dropped) {
        if (auto* starter = panel::dragStarter()) starter->Finished();
        if (OnEndDrag_fm) OnEndDrag_fm(item(), dropped);
    }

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

protected:
    explicit TListItemPanel(QWidget* parent) : panel::TPanel(parent) {
        OnMouseDown = [this](panel::TPanel&, QMouseEvent& e) {
            mouseDowning_ = true;
            if (OnMouseDown_fm) OnMouseDown_fm(item(), e);
        };
        OnMouseUp = [this](panel::TPanel&, QMouseEvent& e) {
            mouseDowning_ = false;
            if (OnMouseUp_fm) OnMouseUp_fm(item(), e);
        };
        OnMouseMove = [this](panel::TPanel&, QMouseEvent& e) {
            // A finger moving over the list without pressing is no move.
            const bool touchHover =
                e.device() && e.device()->type() == QInputDevice::DeviceType::TouchScreen && !mouseDowning_;
            if (!touchHover && OnMouseMove_fm) OnMouseMove_fm(item(), e);
        };
        OnClick = [this](panel::TPanel&) {
            if (OnClick_fm) OnClick_fm(item());
        };
        OnMouseEnter = [this](panel::TPanel&) { entered(); };
        OnMouseLeave = [this](panel::TPanel&) { left(); };
    }

    // Their mouse input is the item's, in the item's coordinates; only the
    // item's own enter and leave count.
    static void passMouseThrough(std::initializer_list<QWidget*> parts) {
        for (QWidget* part : parts) part->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The face while the pointer is over an item that is not selected, and
    // after it left. Also called while the item goes, when this does nothing.
    virtual void showHoverFace(bool /*hovered*/) {}
    void fireResize() {
        if (OnResize_fm) OnResize_fm(item());
    }

    void mouseDoubleClickEvent(QMouseEvent*) override {
        if (OnDblClick_fm) OnDblClick_fm(item());
    }
    void wheelEvent(QWheelEvent* event) override {
        if (OnMouseWheel_fm) OnMouseWheel_fm(item(), *event);
    }

    bool Selected_b8m = false;

private:
    Item& item() { return static_cast<Item&>(*this); }
    void entered() {
        if (mouseEntered_) return;
        mouseEntered_ = true;
        if (!Selected_b8m) showHoverFace(true);
        if (OnMouseEnter_fm) OnMouseEnter_fm(item());
    }
    void left() {
        if (rect().contains(mapFromGlobal(QCursor::pos()))) return;
        mouseEntered_ = false;
        if (!Selected_b8m) showHoverFace(false);
        if (OnMouseLeave_fm) OnMouseLeave_fm(item());
    }

    bool mouseDowning_ = false;
    bool mouseEntered_ = false;
};

class TViewItemBase : public TListItemPanel<TViewItemBase> {
public:
    // Sender is the tile's parent (the list), as the lists expect.
    using SelectItemEvent = std::function<void(QWidget* Sender, TViewItemBase& Item, bool Selected)>;

    explicit TViewItemBase(QWidget* parent = nullptr);

    void SetParent(QWidget* parent);

    panel::TImage* BG_Image_tp() const { return bg_; }
    panel::TPanel* Face_Panel_tp() const { return facePanel_; }
    panel::TImage* Face_Image_tp() const { return face_; }
    panel::TLabel* Name_Label_tp() const { return label_; }

    QString Name_s16p() const { return Name_s16m; }
    void SetName_s16p(const QString& name);  // the label shows the file-name part
    void SetSelected_b8p(bool selected);  // fires OnSelectItem_fm even when unchanged

    int32_t Index_n32p = 0;
    uint32_t Content_u32p = 0;
    uint8_t Kind_u8p = 0;
    int32_t Tag_n32c = 0;

    SelectItemEvent OnSelectItem_fm;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showHoverFace(bool hovered) override;

private:
    void layout();
    void showBackground(const QString& name);

    panel::TImage* bg_;
    panel::TPanel* facePanel_;
    panel::TImage* face_;
    panel::TLabel* label_;
    QString Name_s16m;
};

}  // namespace console
