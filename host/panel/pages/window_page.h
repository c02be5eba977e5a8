#pragma once
// The viewer-manager page of the operator panel: the current viewer's
// z-order, the split lines, splitting by numbers or by the 7 x 7 grid, the
// split templates, closing and stopping viewers, sound, moving the active
// viewer, the viewer mode, the viewer and wall colours, the wall picture, the
// pointer size and handing the mouse to the sub-controller. The wall itself
// is reached only through Links, so the page stays below the host core.
// Main thread only.
#include <QPoint>
#include <QWidget>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "common/base/rect.h"
#include "common/config/local_basic_info.h"
#include "host/panel/kit/caption_table.h"

namespace panel {

class TButton;
class TCheckBox;
class TComboBox;
class TLabel;
class TListView;
class TPanel;
class TRadioButton;
class TSpinEdit;

// The 7 x 7 grid picker: a cell under the pointer lights the block from the
// top-left cell to it; a press picks that many rows and columns.
class TWindowSpliter : public QWidget {
public:
    static constexpr int kCells = 7;
    static constexpr int kCellSize = 24;
    static constexpr int kGap = 2;
    struct Pick {
        int32_t rows;
        int32_t columns;
        bool operator==(const Pick&) const = default;
    };
    std::function<void(Pick)> OnWindowSpliterClick;
    std::function<void(Pick)> OnWindowSpliterMatrixChange;

    explicit TWindowSpliter(QWidget* parent = nullptr);
    static std::optional<Pick> pickAt(QPoint at);  // nullopt off the cells
    std::optional<Pick> lit() const { return lit_; }
    void ResetColor();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::optional<Pick> lit_;
};

class TWindowPage : public QWidget {
public:
    // The active viewer as the move box needs it: wall pixels.
    struct ActiveViewerBounds {
        common::TRect bounds;
        bool parentMissing = false;  // a sub-viewer whose parent is gone
    };
    enum class ESound : uint8_t { NoMedia, Playing, Silent };

    struct Links {
        uint8_t appKind = 1;  // [LOCALKIND] KIND: kinds 2 and 12 keep the full-desktop box ticked
        std::function<QString(int32_t item)> text;
        std::function<bool()> caseCycling;
        std::function<void(QPoint at)> refuseWhileCycling;  // box 1839, caption 119, OK only
        // An OK/Cancel box at a screen point; true on OK.
        std::function<bool(const QString& text, int32_t captionItem, QPoint at)> confirm;
        std::function<void()> writeDownUndo;

        std::function<void(int16_t step)> zOrder;  // on the current viewer; none: nothing
        std::function<bool()> splitLinesHidden;
        std::function<void(bool hide)> setSplitLinesHidden;  // shown or hidden, stored, peers told
        std::function<void(bool desktop, int32_t rows, int32_t columns)> doSplitWindow;
        std::function<std::vector<QString>()> templates;  // the template file's, in order
        std::function<void(size_t index)> showTemplate;
        std::function<bool()> hasCurrentViewer;
        std::function<void()> freeCurrentViewer;  // then no viewer is active
        std::function<void()> freeAllViewers;
        std::function<void()> stopAllPreview;
        std::function<void()> closeAllSound;
        std::function<void()> openAllSound;
        std::function<ESound()> activeSound;
        // The sound of the viewer a volume notice names; NoMedia for one that is gone.
        std::function<ESound(int64_t viewer)> viewerSound;
        std::function<void()> closeActiveSound;
        std::function<void()> openActiveSound;
        std::function<std::optional<ActiveViewerBounds>()> activeViewer;
        std::function<void(const common::TRect& wallRect)> moveActiveViewer;

        std::function<common::RLocalBasicInfo()> basicInfo;
        std::function<bool(const common::RLocalBasicInfo&)> saveBasicInfo;  // made the current record
        std::function<void()> refreshViewerColor;
        std::function<void(int32_t colour)> setBackgroundColor;
        std::function<int32_t()> backgroundColor;
        std::function<int32_t(std::span<const uint8_t>)> sendToQFW;   // nothing while not logged in
        std::function<int32_t(std::span<const uint8_t>)> sendToBXOG;  // nothing while not logged in

        std::function<bool()> hasBackgroundPicture;
        std::function<void()> clearBackgroundPicture;
        std::function<void(const std::filesystem::path& file)> showBackgroundPicture;
        // The picture-file tiles, lent to the chooser while it shows; none: an empty chooser.
        std::function<QWidget*()> pictureTiles;
        std::function<std::optional<std::filesystem::path>()> selectedPicture;
        std::function<void(const QString& caption)> setPageTitle;  // empty: the bar's own caption
        std::function<void(bool modified)> setPanelModified;

        // Message 1124 to the pointer overlay "KWXSC"; false when its window is missing.
        std::function<bool(int64_t wParam, int64_t lParam)> postToPointer;
        std::function<void()> releaseCursorClip;
        std::function<bool()> subControllerReady;  // "KWX_QDMX_QFW" present and logged in
        std::function<void()> clipCursorToQFW;
        std::function<void()> closePanel;
    };

    static constexpr uint16_t kColourSubType = 547;
    // The 24-byte colour message: Kind 1 viewer colour, 0 wall colour.
    static std::array<uint8_t, 24> colourMessage(bool viewer, int32_t colour, uint16_t receiver);
    // Where the move box takes its rectangle from: typed, or the viewer's own.
    static common::TRect resetRectangle(int32_t x, int32_t y, int32_t w, int32_t h,
                                        const ActiveViewerBounds& viewer);

    explicit TWindowPage(Links links, QWidget* parent = nullptr);

    TButton* SplitLine_Button() const { return SplitLine_Button_tc; }
    TButton* SplitWindow_Button() const { return SplitWindow_Button_tc; }
    TButton* Sound_Button() const { return Sound_Button_tc; }
    TButton* CloseWindow_Button() const { return CloseWindow_Button_tc; }
    TButton* ResetWindow_Button() const { return ResetWindow_Button_tc; }
    TButton* SplitKind_Button() const { return SplitKind_Button_tc; }
    TButton* Background_Button() const { return Background_Button_tc; }
    TCheckBox* SplitDesktop_CheckBox() const { return SplitDesktop_CheckBox_tc; }
    TSpinEdit* Split_X_NumberBox() const { return Split_X_NumberBox_tc; }
    TSpinEdit* Split_Y_NumberBox() const { return Split_Y_NumberBox_tc; }
    TSpinEdit* X_SpinEdit() const { return X_SpinEdit_tc; }
    TSpinEdit* Y_SpinEdit() const { return Y_SpinEdit_tc; }
    TSpinEdit* W_SpinEdit() const { return W_SpinEdit_tc; }
    TSpinEdit* H_SpinEdit() const { return H_SpinEdit_tc; }
    TRadioButton* SwitchViewerMode_RadioButton() const { return SwitchViewerMode_RadioButton_tc; }
    TRadioButton* DragViewerMode_RadioButton() const { return DragViewerMode_RadioButton_tc; }
    TComboBox* ViewerColor_ColorBox() const { return ViewerColor_ColorBox_tc; }
    TComboBox* Background_Color_ColorBox() const { return Background_Color_ColorBox_tc; }
    TListView* ViewerSplitsTemplatesBox() const { return ViewerSplitsTemplatesBox_tc; }
    TWindowSpliter* WindowSpliter() const { return WindowSpliter_tc; }
    TPanel* SetBackground_Panel() const { return SetBackground_Panel_tc; }
    TPanel* OprationHint_Panel() const { return OprationHint_Panel_tc; }

    // The handlers, as the controls call them.
    void CurrentWindow_ZOrder(int16_t step);
    void SplitLine_Button_tcClick();
    void SplitWindow_Button_tcClick();
    void WindowSpliterClick(int32_t rows, int32_t columns);
    void WindowSpliterMatrixChange(int32_t rows, int32_t columns);
    void SplitKind_Button_tcClick();
    void LoadTemplates();
    // The template box's double-click on the selected item.
    void ViewerSplitsTemplatesBoxDblClick();
    // Selects the template and, when the box then has it selected, applies it.
    void PressSplitTemplate(int32_t index);
    // tag: the button's Tag; -1 (a remote command) skips the confirmation.
    void CloseWindow_Button_tcClick(int32_t tag = 0);
    void CloseAllWindow_Button_tcClick(int32_t tag = 0);
    void CloseAllPreview_Button_tcClick();
    void CloseAllSound_Button_tcClick();
    void OpenAllSound_Button_tcClick();
    void Sound_Button_tcClick();
    void ResetWindow_Button_tcClick();
    void ViewerMode_RadioButton_tcClick();
    // Sets the box to the colour and runs its change handler.
    void SelectViewerColor(int32_t colour);
    void SelectBackgroundColor(int32_t colour);
    void ViewerColor_ColorBox_tcChange();
    void Background_Color_ColorBox_tcChange();
    void Background_Button_tcClick();
    void SetBackground_OK_Button_tcClick();
    void SetBackground_Cancel_Button_tcClick();
    bool BackgroundChooserShown() const;
    void Cursor_RadioButton_tcClick(uint8_t size);
    void OnlyQFWCtrl_Button_tcClick();
    // The captions that follow the state and the language.
    void ShowObjectCaption();
    // The current-window group follows the active viewer: its bounds, the
    // close, reset and sound buttons; all disabled without one.
    void RefreshCurrentWindow();
    // A viewer's volume changed: the sound button follows it.
    void ViewerVolumeChanged(int64_t viewer);
    // The split-line button names the lines as they are now shown or hidden.
    void RefreshSplitLineCaption();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString text(int32_t item) const;
    bool refusedWhileCycling();
    bool confirm(int32_t textItem, bool question);
    void undo();
    void split(int32_t rows, int32_t columns);
    void refreshSoundCaption();
    void refreshBackgroundCaption();
    void selectColour(TComboBox* box, int32_t colour);
    int32_t colourOf(const TComboBox* box) const;
    void sendColour(bool viewer, int32_t colour);
    TButton* button(QWidget* parent, int32_t left, int32_t top, int32_t width, std::function<void()> click);
    TSpinEdit* spin(int32_t left, int32_t top, int32_t minimum, int32_t maximum);
    TComboBox* colourBox(int32_t left, int32_t top);
    TLabel* label(QWidget* parent, int32_t left, int32_t top, int32_t width, int32_t item, const QString& fixed = {});
    void createControls();
    void returnTiles();

    Links links_;
    TPanel* CurrentWindow_GroupBox_tc = nullptr;
    TButton* CurrentWindow_ToFront_Button_tc = nullptr;
    TButton* CurrentWindow_ToUpper_Button_tc = nullptr;
    TButton* CurrentWindow_ToNext_Button_tc = nullptr;
    TButton* CurrentWindow_ToBottom_Button_tc = nullptr;
    TPanel* WindowSplit_Panel_tc = nullptr;
    TButton* SplitLine_Button_tc = nullptr;
    TButton* SplitWindow_Button_tc = nullptr;
    TCheckBox* SplitDesktop_CheckBox_tc = nullptr;
    TSpinEdit* Split_X_NumberBox_tc = nullptr;
    TSpinEdit* Split_Y_NumberBox_tc = nullptr;
    TWindowSpliter* WindowSpliter_tc = nullptr;
    TButton* SplitKind_Button_tc = nullptr;
    TListView* ViewerSplitsTemplatesBox_tc = nullptr;
    TPanel* OprationHint_Panel_tc = nullptr;
    TLabel* OprationHint_Label_tc = nullptr;
    TButton* CloseWindow_Button_tc = nullptr;
    TButton* CloseAllWindow_Button_tc = nullptr;
    TButton* CloseAllPreview_Button_tc = nullptr;
    TButton* CloseAllSound_Button_tc = nullptr;
    TButton* OpenAllSound_Button_tc = nullptr;
    TButton* Sound_Button_tc = nullptr;
    TSpinEdit* X_SpinEdit_tc = nullptr;
    TSpinEdit* Y_SpinEdit_tc = nullptr;
    TSpinEdit* W_SpinEdit_tc = nullptr;
    TSpinEdit* H_SpinEdit_tc = nullptr;
    TButton* ResetWindow_Button_tc = nullptr;
    TRadioButton* SwitchViewerMode_RadioButton_tc = nullptr;
    TRadioButton* DragViewerMode_RadioButton_tc = nullptr;
    TComboBox* ViewerColor_ColorBox_tc = nullptr;
    TComboBox* Background_Color_ColorBox_tc = nullptr;
    TButton* Background_Button_tc = nullptr;
    TPanel* SetBackground_Panel_tc = nullptr;
    TButton* SetBackground_OK_Button_tc = nullptr;
    TButton* SetBackground_Cancel_Button_tc = nullptr;
    std::array<TRadioButton*, 3> Cursor_RadioButton_tc{};
    TCaptionTable captions_;  // the fixed captions; the ones following the state are set apart
    TButton* OnlyQFWCtrl_Button_tc = nullptr;
    // The picture tiles while the chooser has them, and how to give them back.
    QWidget* lentTiles_ = nullptr;
    QWidget* tilesHome_ = nullptr;
    int tilesSlot_ = -1;  // in the home's box layout; -1: none
    bool tilesWereShown_ = false;
    bool tilesWereEnabled_ = false;
};

}  // namespace panel
