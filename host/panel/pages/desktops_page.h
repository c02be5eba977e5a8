#pragma once
// The desktops page: the input list and the editor of the selected desktop
// sharer (alias, alarm text, controlled system, and the mouse-idle time after
// which a console's editing stops). The sharer records and their file belong
// to the host; the page reaches them through Links. Main thread only.
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/panel/kit/caption_table.h"
#include "host/panel/tiles/inputer_list_view.h"

namespace panel {

class TButton;
class TComboBox;
class TEdit;
class TSpinEdit;

constexpr uint16_t kSubDesktopModified = 541;

// What the operator edits of one sharer.
struct RSharerSettings {
    std::u16string Alias_s16;
    std::u16string AlarmContent_s16;
    uint8_t CtrlOS_u8 = 0;  // 0 Windows, 1 another system
    bool operator==(const RSharerSettings&) const = default;
};

// The notice to the sub-controller after a change: the head (Kind_u8 = the
// system, Value_n16 = the idle time), then the counted id, alias and alarm text.
std::vector<uint8_t> desktopModifiedMessage(const std::u16string& id, const RSharerSettings& settings,
                                            uint32_t stopEditTime);

class TDesktopsPage : public QWidget {
public:
    struct Links {
        TInputerListView::Links list;
        // The stored settings of a sharer; nullopt when the host keeps none.
        std::function<std::optional<RSharerSettings>(const std::u16string& id)> sharer;
        std::function<uint32_t()> stopEditTime;
        // Stores one sharer's settings and the idle time; false when nothing was stored.
        std::function<bool(const std::u16string& id, const RSharerSettings& settings, uint32_t stopEditTime)> save;
        std::function<int32_t(std::span<const uint8_t> message)> sendToQFW;
        std::function<QString(int32_t item)> text;  // language texts; empty captions without
    };
    // The idle time the spin edit takes, in seconds (the notice carries 16 bits).
    static constexpr int32_t kMaxStopEditTime = 32767;

    explicit TDesktopsPage(Links links, QWidget* parent = nullptr);

    TInputerListView* InputerListView() const { return InputerListView_tc; }
    TEdit* Name_Desktops_Edit() const { return Name_Desktops_Edit_tc; }
    TEdit* AlarmContent_Desktops_Edit() const { return AlarmContent_Desktops_Edit_tc; }
    TComboBox* Kind_Desktops_ComboBox() const { return Kind_Desktops_ComboBox_tc; }
    TSpinEdit* Desktops_StopEditTime_SpinEdit() const { return Desktops_StopEditTime_SpinEdit_tc; }
    TButton* Modify_Desktops_Button() const { return Modify_Desktops_Button_tc; }

    // True when the sharer was stored and 541 went out.
    bool Modify_Desktops_Button_tcClick();
    // The captions of the current language.
    void ShowObjectCaption();
    // A console's 541: the sharer's tile selected, the editor filled, modify
    // pressed. False when no tile has that id or nothing changed.
    bool ModifyFromConsole(const std::u16string& id, const std::u16string& name, const std::u16string& alarm,
                           uint8_t kind, int32_t stopEditTime);

private:
    void InputerView_OnSelectItem(TViewTile* tile, bool selected);
    static const std::u16string* sharerIdOf(const TInputerViewItem* tile);
    void showSettings(const RSharerSettings& s);
    void refreshTile(TInputerViewItem& tile, const RSharerSettings& s, uint32_t stopEditTime);

    Links links_;
    TInputerListView* InputerListView_tc = nullptr;
    TEdit* Name_Desktops_Edit_tc = nullptr;
    TEdit* AlarmContent_Desktops_Edit_tc = nullptr;
    TComboBox* Kind_Desktops_ComboBox_tc = nullptr;
    TSpinEdit* Desktops_StopEditTime_SpinEdit_tc = nullptr;
    TButton* Modify_Desktops_Button_tc = nullptr;
    TCaptionTable captions_;
};

}  // namespace panel
