#pragma once
// The console's editor of the current host's scrolling titles: the titles
// with their shown marks and in-place names, and for the selected one its
// area, orientation, direction, speed, font, colours, text and background.
// Every change goes to the host at once as a create (542), modify (543) or
// delete (544) while the host is logged in; the host record's copy changes
// in any case. Not modal; it frees itself when closed. Main thread only.
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "common/base/message.h"
#include "common/base/title_record.h"
#include "console/multi/settings/form_support.h"
#include "console/multi/zrpw_info.h"
#include "host/panel/kit/caption_table.h"

class TLanguageManager;

namespace panel {
class TButton;
class TCheckBox;
class TFDListView;
class TPanel;
class TRadioButton;
}  // namespace panel

namespace console {

class TComboBox;
class TMemo;
class TNumberBox;
class TQDMX_MessageManager;
class TTrackCtrlBar;
class TZRPWManager;

// The face the default font name is drawn with (the name itself is not an
// installed family here).
constexpr char16_t kTitleDefaultFont[] = u"黑体";
constexpr char16_t kCjkFace[] = u"Noto Sans CJK SC";

class TScrollTitleForm : public QWidget {
public:
    struct Settings {
        TZRPWManager* hosts = nullptr;
        TQDMX_MessageManager* links = nullptr;
        const TLanguageManager* language = nullptr;
        QWidget* mainForm = nullptr;  // the form is dragged inside it
        // The installed font families; QFontDatabase's when empty.
        std::function<QStringList()> families;
        // A new title's id; CreateID32 when empty.
        std::function<uint32_t()> newId;
        // A console of one host sends as itself over its own link; empty:
        // through links, as the multi-host console.
        uint16_t sender = kComponentMultiConsole;
        std::function<int64_t(const PZRPWInfo& host, std::span<const uint8_t> message)> send;
    };

    static constexpr int kWidth = 1000;
    static constexpr int kHeight = 620;

    explicit TScrollTitleForm(Settings settings);
    ~TScrollTitleForm() override;

    void ShowObjectCaption();
    // 44049 of the host manager: LParam 0 rebuild, 1 caption, 2 shown mark,
    // 3 both (WParam the title id), 4 add the title given. Sends nothing.
    void TitleChanged(int64_t wParam, int64_t lParam, const common::RScrollTitle_Info* title);

    // The operator's actions, as the controls call them.
    void Add_Button_tcClick();
    void Del_Button_tcClick();
    void SelectRow(int row);  // -1: none
    void FontColorChosen(int32_t colour);
    void BGColorChosen(int32_t colour);
    void OrientationClick(uint8_t toword);
    void ControlChanged();  // any other control changed or was left

    int SelectedRow() const { return selectedRow_; }
    std::optional<common::RScrollTitle_Info> Selected() const { return selected_; }

    panel::TFDListView* ScrollTitle_Titles_ListView_tc = nullptr;
    panel::TButton* Add_Button_tc = nullptr;
    panel::TButton* Del_Button_tc = nullptr;
    TTrackCtrlBar* ScrollSpeed_TrackBar_tc = nullptr;
    TTrackCtrlBar* BGAlphaBlend_TrackBar_tc = nullptr;
    std::array<TNumberBox*, 4> Area_NumberBox_tc{};  // X, Y, width, height
    panel::TRadioButton* TitleToword_H_RadioButton_tc = nullptr;
    panel::TRadioButton* TitleToword_V_RadioButton_tc = nullptr;
    std::array<panel::TRadioButton*, 5> ScrollToword_RadioButton_tc{};  // centred, left, right, up, down
    TComboBox* TitleFontName_ComboBox_tc = nullptr;
    TNumberBox* TitleFontSize_NumberBox_tc = nullptr;
    panel::TPanel* TitleFontColor_Panel_tc = nullptr;
    TMemo* TitleContext_Memo_tc = nullptr;
    panel::TCheckBox* UseBG_CheckBox_tc = nullptr;
    panel::TPanel* BGColor_Panel_tc = nullptr;
    QPointer<QWidget> ColourGrid_tc;  // open while a colour is chosen

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void createControls();
    void fillList();
    int rowOf(uint32_t id) const;
    uint32_t idOf(int row) const;
    std::optional<common::RScrollTitle_Info> titleOf(uint32_t id) const;
    void addRow(const common::RScrollTitle_Info& title);
    // The selected title, as the controls and its row's caption show it.
    common::RScrollTitle_Info gathered() const;
    void showTitle(const common::RScrollTitle_Info& title);
    void showNeutral();
    void leaveSelected();
    // Keeps the title in the host record and sends modify when it changed.
    void commit(const common::RScrollTitle_Info& title);
    void rowChecked(int row, bool checked);
    void openColourGrid(panel::TPanel& from, void (TScrollTitleForm::*chosen)(int32_t));
    PZRPWInfo currentHost() const;
    bool send(uint16_t subType, const std::vector<uint8_t>& body);
    QString uniqueName() const;
    QString text(int32_t number) const;

    Settings settings_;
    panel::TCaptionTable captions_;
    ControlMarks marks_;
    std::vector<std::unique_ptr<TTrackCtrlBar>> bars_;
    int selectedRow_ = -1;
    std::optional<common::RScrollTitle_Info> selected_;
    QPoint MousePoint_rm;
};

// The title commands as the control server takes them.
std::vector<uint8_t> titleCommandBody(const common::RScrollTitle_Info& title);
// A title's area after its orientation changed: the sides swapped when the
// old shape does not suit the new orientation, held inside the work area.
common::TRect orientedArea(const common::TRect& area, uint8_t toword, const common::TRect& workArea);

}  // namespace console
