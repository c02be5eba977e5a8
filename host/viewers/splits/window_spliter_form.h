#pragma once
// The window splitter tool: opened over the rectangle that the operator drew
// with the right button, it splits what lies under the rectangle into the
// rows and columns picked on its grid, joins the split viewers the rectangle
// covers into one, opens a free viewer on the rectangle or closes the viewers
// in it. The viewer collection sets the fields below before it shows the tool
// and does the work in the hooks. Main thread only.
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <cstdint>
#include <functional>

#include "host/viewers/geometry/rect.h"
#include "host/viewers/splits/window_spliter.h"

class TLanguageManager;

namespace viewers {

class TWindowViewer;

class TWindowSpliterForm : public QDialog {
public:
    // The collection's Do_SplitOrJoinWindow.
    using SplitOrJoin = std::function<void(bool InDesktop_b8i, TWindowViewer* WindowViewer_ti, TRect DrawRect_ri,
                                           int32_t RowCount_n32i, int32_t ColumnCount_n32i)>;
    using RectAction = std::function<void(TRect DrawRect_ri)>;
    struct Hooks {
        SplitOrJoin OnSplitOrJoinWindow_fm;
        RectAction OnOpenWindow_fm;   // a free viewer on the rectangle
        RectAction OnCloseWindow_fm;  // free the viewers in the rectangle
    };

    explicit TWindowSpliterForm(const TLanguageManager* language, QWidget* parent = nullptr);

    // Set by the caller before each show.
    bool OnlyOpenWindow_b8c = false;    // the rectangle covers no whole split viewer
    bool CanCloseWindow_b8c = false;    // a top-level viewer lies in the rectangle
    bool CanJoin_b8c = false;           // the rectangle covers whole split viewers
    TWindowViewer* WindowViewer_tc = nullptr;  // the viewer where the rectangle began
    TRect DrawRect_rc;                  // background client coordinates
    Hooks hooks;

    void ShowObjectCaption();
    // Modal; true when the operator chose something, false when it was dismissed.
    bool ShowModalCentredOver(const TRect& screenRect);
    bool ShowModalAtCorner(TPoint screenCorner, const TRect& screenBounds);

    // Where the tool's top-left goes for each way of showing it.
    static QPoint centredOver(QSize tool, const TRect& screenRect);
    static QPoint atCorner(QSize tool, TPoint screenCorner, const TRect& screenBounds);

    TWindowSpliter& Spliter_tc() { return spliter_; }
    QPushButton& Join_Button_tc() { return join_; }
    QPushButton& Open_Button_tc() { return open_; }
    QPushButton& Close_Button_tc() { return close_; }
    QCheckBox& WholeWall_CheckBox_tc() { return wholeWall_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshEnabled();
    void picked(TWindowSpliter::Pick pick);
    void joined();

    const TLanguageManager* language_;
    TWindowSpliter spliter_;
    QLabel lit_;
    QCheckBox wholeWall_;
    QPushButton join_;
    QPushButton open_;
    QPushButton close_;
    QPushButton cancel_;
};

}  // namespace viewers
