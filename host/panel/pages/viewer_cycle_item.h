/*
 * Holds an entry's settings partly in plain members and partly in its controls: play time,
 * editability and the presence of the sound switch are read back from the widgets. An owner sets
 * the properties and hooks the callbacks it needs, and the protected event handlers call those
 * that are set. Several members are only carried for the owner and change nothing on screen.
 */
#pragma once
// One entry of a cycle team as the panel shows it: kind icon and name, play
// time (a spinner while editable, a label otherwise), a sound switch and a
// read-only text of what the entry plays. Clicks and drags anywhere on the
// text or the labels reach the entry itself, so the whole entry drags as one.
#include <QPlainTextEdit>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>

#include "host/panel/kit/image.h"
#include "host/panel/kit/label.h"
#include "host/panel/kit/panel.h"
#include "host/panel/kit/spin_edit.h"

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class TLanguageManager;

namespace panel {

// The language manager is kept as a plain pointer and used again whenever the kind or play-time
// text is renewed, so it must outlive the entry.
class TViewerCycleItem : public TPanel {
public:
    using ItemEvent = std::function<void(TViewerCycleItem& Sender)>;
    using MouseEvent = std::function<void(TViewerCycleItem& Sender, QMouseEvent& event)>;
    // Source: the widget the drag came from (null for a foreign drag).
    using DragOverEvent = std::function<void(TViewerCycleItem& Sender, QWidget* Source, bool& Accept)>;
    using DragDropEvent = std::function<void(TViewerCycleItem& Sender, QWidget* Source)>;
    // The constructor raises smaller sizes to this minimum: 300 by 80 becomes 420 by 110. Later
    // resizes are not held to it here.
    static constexpr int kMinWidth = 420;
    static constexpr int kMinHeight = 110;
    // The volume of a new entry and of one whose sound has just been switched on.
    static constexpr uint8_t kSoundVolume = 50;

    TViewerCycleItem(QWidget* owner, int32_t Width_n32i, int32_t Height_n32i,
                     const TLanguageManager* language = nullptr);

    // Colours the spinner's buttons along with the panel; calling TPanel::SetColor directly would
    // leave them out.
    void SetColor(int32_t color);
    int32_t Index_n32p() const { return Index_n32m; }
    void SetIndex_n32p(int32_t i) { Index_n32m = i; }
    bool CanDrag_b8p() const { return CanDrag_b8m; }
    void SetCanDrag_b8p(bool on) { CanDrag_b8m = on; }
    bool CanDrop_b8p() const { return CanDrop_b8m; }
    void SetCanDrop_b8p(bool on) { CanDrop_b8m = on; }
    // Uses isHidden, not isVisible, so an entry made editable counts as such even before its
    // parent window is shown.
    bool CanModify_b8p() const { return !PlayTime_SpinEdit_tm->isHidden(); }
    void SetCanModify_b8p(bool on);
    bool CanSound_b8p() const { return !Sound_Image_tm->isHidden(); }
    // Only shows or hides the switch; the sound state and the volume keep their values, but
    // ToggleSound does nothing while it is hidden.
    void SetCanSound_b8p(bool on) { Sound_Image_tm->setVisible(on); }
    uint8_t ItemKind_u8p() const { return ItemKind_u8m; }
    void SetItemKind_u8p(uint8_t kind);
    uint8_t ItemSubKind_u8p() const { return ItemSubKind_u8m; }
    void SetItemSubKind_u8p(uint8_t subKind);
    // Read straight from the spinner, so an operator's edit counts at once, without a setter call.
    // The range starts at 1, so the cast meets no negative value.
    uint32_t PlayTime_u32p() const { return static_cast<uint32_t>(PlayTime_SpinEdit_tm->value()); }
    void SetPlayTime_u32p(uint32_t seconds);
    bool Sound_b8p() const { return Sound_b8m; }
    // Changes the flag and the icon but not the volume; ToggleSound sets all three.
    void SetSound_b8p(bool on);
    uint8_t Volume_u8p() const { return Volume_u8m; }
    // Leaves the flag and the icon as they are. The value still matters to the next ToggleSound,
    // which switches off from any volume but 0.
    void SetVolume_u8p(uint8_t v) { Volume_u8m = v; }
    bool TimedUpdate_b8p() const { return TimedUpdate_b8m; }
    // Kept for the owner together with UpdateTime_u32m; no timer runs in the entry.
    void SetTimedUpdate_b8p(bool on) { TimedUpdate_b8m = on; }
    uint32_t UpdateTime_u32p() const { return UpdateTime_u32m; }
    void SetUpdateTime_u32p(uint32_t s) { UpdateTime_u32m = s; }
    const QString& Content_s16p() const { return Content_s16m; }
    // Stores the text as given and shows it in the memo, whereas SetContext_s16p only stores its
    // text.
    void SetContent_s16p(const QString& text);
    const QString& Context_s16p() const { return Context_s16m; }
    void SetContext_s16p(const QString& text) { Context_s16m = text; }
    // Where the last left press fell, in global coordinates; not updated while CanDrag_b8p is
    // false.
    QPoint MouseDownPoint_rp() const { return MousePoint_rm; }
    QString KindText() const { return Kind_Label_tm->text(); }
    QString PlayTimeText() const { return PlayTime_Label_tm->text(); }
    TImage& SoundIcon() { return *Sound_Image_tm; }
    TImage& KindIcon() { return *ItemImage_tm; }

    // The sound switch's click: only on an editable entry with the switch shown.
    void ToggleSound();

    int32_t Tag_n32c = 0;
    // Neither read nor freed by the entry.
    void* Data_pc = nullptr;  // the owner's
    // These may stay empty. OnResize follows each layout pass, not only a change of size.
    ItemEvent OnClick, OnDblClick, OnMouseEnter, OnMouseLeave, OnResize;
    MouseEvent OnMouseDown, OnMouseUp, OnMouseMove;
    DragOverEvent OnDragOver;
    DragDropEvent OnDragDrop;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void layOut();
    void showPlayTime();

    const TLanguageManager* language_;
    TImage* ItemImage_tm;
    TLabel* Kind_Label_tm;
    TLabel* PlayTime_Label_tm;
    // The only store of the play time; there is no separate member to keep in step.
    TSpinEdit* PlayTime_SpinEdit_tm;
    TImage* Sound_Image_tm;
    QPlainTextEdit* Content_Memo_tm;
    int32_t Index_n32m = 0;
    bool CanDrag_b8m = false;
    bool CanDrop_b8m = false;
    // True between a left press and the next release of any button; a release without it is no
    // click.
    bool leftDown_ = false;
    QPoint MousePoint_rm;
    uint8_t ItemKind_u8m = 0;
    uint8_t ItemSubKind_u8m = 0;
    bool Sound_b8m = true;
    uint8_t Volume_u8m = kSoundVolume;
    bool TimedUpdate_b8m = false;
    uint32_t UpdateTime_u32m = 30;
    QString Content_s16m;
    QString Context_s16m;
};

}  // namespace panel
