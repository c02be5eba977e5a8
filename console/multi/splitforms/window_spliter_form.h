#pragma once
// The wall mirror's split form: splits the wall, the current viewer or the
// area drawn on the mirror into rows and columns (by the 7 x 7 picker or the
// two boxes), opens and closes viewers, stacks the current viewer, applies
// typed bounds to it, toggles the wall's split lines and sets the viewers'
// background colour. Borderless, on top, moved by dragging it inside the
// main form. One instance; the mirror sets its mode (Tag) before showing it
// and keeps its X, Y, W, H boxes. Every change goes to the current host
// through the links. Main thread only.
#include <QDialog>

#include <cstdint>
#include <functional>
#include <optional>

#include "common/base/rect.h"
#include "console/multi/splitforms/mirror_form.h"
#include "host/panel/kit/caption_table.h"
#include "platform/messages.h"

namespace panel {
class TCheckBox;
class TLabel;
class TPanel;
class TWindowSpliter;
}  // namespace panel

namespace console {

class TButton;
class TComboBox;
class TNumberBox;

class TWindowSpliterForm : public QDialog {
public:
    static constexpr int32_t kViewerMode = 0;
    static constexpr int32_t kAreaMode = 1;
    static constexpr int kMinSplit = 1;
    static constexpr int kMaxSplit = 16;

    struct Links {
        TMirrorFormLinks form;
        std::function<std::optional<uint64_t>()> currentViewerID;  // none: no current viewer
        // viewerID 0: the whole wall.
        std::function<void(uint64_t viewerID, int32_t rows, int32_t columns)> splitViewer;
        std::function<void(int32_t rows, int32_t columns)> splitArea;  // the area drawn on the mirror
        std::function<bool()> splitLinesHidden;  // as the host last said
        std::function<void()> toggleSplitLines;
        std::function<int32_t()> viewerColour;  // the current host's
        std::function<void(int32_t colour)> setViewerColour;
        std::function<void()> closeAllViewers;
        std::function<void()> hideActiveMark;
        std::function<void()> closeViewer;          // the drawn area when shown, else the current viewer
        std::function<void()> createManualViewer;   // a free viewer on the drawn area
        // 0 top, -1 bottom, 1 one layer up, -2 one layer down.
        std::function<void(uint64_t viewerID, int16_t zOrder)> zOrder;
        std::function<void(uint64_t viewerID, const common::TRect& wallBounds)> resetBounds;
        std::function<void()> hideMainMark;  // the main form's mark panel
    };

    explicit TWindowSpliterForm(Links links, QWidget* parent = nullptr);

    int32_t Tag = kViewerMode;

    // The current viewer's wall rectangle as the mirror shows it.
    void SetCurrentViewerBounds(int32_t x, int32_t y, int32_t w, int32_t h);

    void ShowObjectCaption();
    void RefreshSplitLineCaption();

    // Handlers, as the controls call them.
    void WindowSpliterClick(int32_t rows, int32_t columns);
    void WindowSpliterMatrixChange(int32_t rows, int32_t columns);
    void Spliter_Split_Button_tcClick();
    void Spliter_SplitLine_Button_tcClick();
    void ViewerColor_ColorBox_tcChange();
    void Viewer_CloseAll_Button_tcClick();
    void Viewer_Close_Button_tcClick();
    void Viewer_Open_Button_tcClick();
    void CurrentViewer_ZOrder(int16_t zOrder);
    void CurrentViewer_Reset_Button_tcClick();
    // Sets the colour box without sending anything.
    void ShowViewerColour(int32_t colour);

    // Ends the band and the mode once, however the form goes.
    void done(int result) override;

    panel::TWindowSpliter* WindowSpliter_tm() const { return WindowSpliter_tm_; }
    panel::TCheckBox* Spliter_SplitWall_CheckBox_tc() const { return splitWall_; }
    TNumberBox* Spliter_Row_NumberBox_tc() const { return rows_; }
    TNumberBox* Spliter_Column_NumberBox_tc() const { return columns_; }
    TButton* Spliter_Split_Button_tc() const { return split_; }
    TButton* Spliter_SplitLine_Button_tc() const { return splitLine_; }
    TComboBox* ViewerColor_ColorBox_tc() const { return colour_; }
    TButton* Viewer_CloseAll_Button_tc() const { return closeAll_; }
    TButton* Viewer_Close_Button_tc() const { return close_; }
    TButton* Viewer_Open_Button_tc() const { return open_; }
    panel::TPanel* CurrentViewer_Panel_tc() const { return current_; }
    TNumberBox* CurrentViewer_X_NumberBox_tc() const { return x_; }
    TNumberBox* CurrentViewer_Y_NumberBox_tc() const { return y_; }
    TNumberBox* CurrentViewer_W_NumberBox_tc() const { return w_; }
    TNumberBox* CurrentViewer_H_NumberBox_tc() const { return h_; }
    TButton* CurrentViewer_ToFront_Button_tc() const { return toFront_; }
    TButton* CurrentViewer_ToBottom_Button_tc() const { return toBottom_; }
    TButton* CurrentViewer_ToUpper_Button_tc() const { return toUpper_; }
    TButton* CurrentViewer_ToNext_Button_tc() const { return toNext_; }
    TButton* CurrentViewer_Reset_Button_tc() const { return reset_; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void createControls();
    void createSplitControls();
    void createCurrentViewerPanel();
    panel::TLabel* label(QWidget* parent, QRect at, int32_t caption);
    void FormShow();
    void FormClose();
    void split(int32_t rows, int32_t columns);
    TButton* button(QWidget* parent, QRect at, int32_t caption, std::function<void()> click);
    TNumberBox* numberBox(QWidget* parent, QRect at, int minimum, int maximum);
    void guarded(const char* what, const std::function<void()>& body);

    Links links_;
    TFormDrag drag_;
    platform::MessageTable messages_{"split-form"};
    panel::TCaptionTable captions_;
    bool closed_ = false;  // FormClose ran for this showing
    int32_t ViewerColor_Tag_n32m = 0;  // negative: the box is being set, nothing goes out

    panel::TWindowSpliter* WindowSpliter_tm_ = nullptr;
    panel::TCheckBox* splitWall_ = nullptr;
    TNumberBox* rows_ = nullptr;
    TNumberBox* columns_ = nullptr;
    TButton* split_ = nullptr;
    TButton* splitLine_ = nullptr;
    TComboBox* colour_ = nullptr;
    TButton* closeAll_ = nullptr;
    TButton* close_ = nullptr;
    TButton* open_ = nullptr;
    panel::TPanel* current_ = nullptr;
    TNumberBox* x_ = nullptr;
    TNumberBox* y_ = nullptr;
    TNumberBox* w_ = nullptr;
    TNumberBox* h_ = nullptr;
    TButton* toFront_ = nullptr;
    TButton* toBottom_ = nullptr;
    TButton* toUpper_ = nullptr;
    TButton* toNext_ = nullptr;
    TButton* reset_ = nullptr;
};

}  // namespace console
