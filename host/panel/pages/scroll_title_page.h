#pragma once
// The scrolling-titles page: the title list (check = shown on the wall) and
// the editor of the selected title. Add, modify and delete go to the titles
// manager, which keeps the file, tells tickerband and reports the list to
// the control server; the page keeps its own copy of each listed record.
// A control the page writes itself carries Tag -1 meanwhile, so its handler
// does not act on the page's own write. Main thread only.
#include <QWidget>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/base/title_record.h"
#include "host/panel/kit/caption_table.h"

class QPlainTextEdit;
class TLanguageManager;

namespace panel {

class TButton;
class TCheckBox;
class TComboBox;
class TFDListView;
class TPanel;
class TRadioButton;
class TSpinEdit;
class TTrackBar;

class TScrollTitlePage : public QWidget {
public:
    using Info = common::RScrollTitle_Info;
    // The titles manager's operations, as the page uses them.
    struct Links {
        std::function<std::vector<Info>()> titles;
        std::function<bool(const Info&)> add;        // Add_Title
        std::function<bool(const Info&)> modify;     // Modify_Title (saves the list)
        std::function<bool(uint32_t id)> remove;     // Delete_Title
        std::function<void(uint32_t id)> create;     // 951 when shown
        std::function<void(uint32_t id)> change;     // 952 when shown
        std::function<void(uint32_t id)> close;      // 953, the mark cleared
        std::function<void()> closeAll;              // 953 $FFFFFFFF
        std::function<int(const Info*, const Info*)> compare;  // 0: nothing shown differs
        std::function<uint32_t()> newId;             // a random id when empty
    };

    TScrollTitlePage(Links links, const TLanguageManager* language, QWidget* parent = nullptr);
    ~TScrollTitlePage() override;

    // Copies the editor's controls into the title, field by field, and tells
    // whether any field changed.
    bool ReadTitleEditor(Info& title, const std::u16string& name) const;
    void ShowTitleInEditor(const Info& title);

    // $AC10: the check marks follow the manager's in-use flags.
    void TitlesInUseChanged();
    // $AC11 from a console: lParam 0 with a new or changed record, lParam 1
    // with an id to delete (0 or all-ones: every title).
    void UpdateFromConsole(int64_t wParam, int64_t lParam, const Info* title);

    void ScrollTitle_Add_Button_tcClick();
    void ScrollTitle_Modify_Button_tcClick();
    void ScrollTitle_Del_Button_tcClick();
    void ShowObjectCaption();

    TFDListView* ScrollTitle_Titles_ListView() const { return ScrollTitle_Titles_ListView_tc; }
    TButton* ScrollTitle_Add_Button() const { return ScrollTitle_Add_Button_tc; }
    TButton* ScrollTitle_Modify_Button() const { return ScrollTitle_Modify_Button_tc; }
    TButton* ScrollTitle_Del_Button() const { return ScrollTitle_Del_Button_tc; }
    TRadioButton* ScrollToword_RadioButton(uint8_t kind) const;  // 0 centre .. 4 down
    TTrackBar* ScrollSpeed_TrackBar() const { return ScrollSpeed_TrackBar_tc; }
    TSpinEdit* Area_SpinEdit(int i) const { return area_[static_cast<size_t>(i)]; }  // X, Y, W, H
    TPanel* TitleFontColor_Panel() const { return TitleFontColor_Panel_tc; }
    TSpinEdit* TitleFontSize_SpinEdit() const { return TitleFontSize_SpinEdit_tc; }
    TComboBox* TitleFontName_ComboBox() const { return TitleFontName_ComboBox_tc; }
    TRadioButton* TitleToword_H_RadioButton() const { return TitleToword_H_RadioButton_tc; }
    TRadioButton* TitleToword_V_RadioButton() const { return TitleToword_V_RadioButton_tc; }
    TCheckBox* UseBG_CheckBox() const { return UseBG_CheckBox_tc; }
    TTrackBar* BGAlphaBlend_TrackBar() const { return BGAlphaBlend_TrackBar_tc; }
    TPanel* BGColor_Panel() const { return BGColor_Panel_tc; }
    QPlainTextEdit* TitleContext_Memo() const { return TitleContext_Memo_tc; }

    // The row that lists the title, or -1.
    int RowOf(uint32_t id) const;
    const Info* RecordOf(int row) const;

private:
    void createList();
    void createEditor();
    void fillList();
    int addRow(const Info& title);
    void deleteRow(int row);
    void rowChecked(int row, bool& checked);
    void rowEdited(int row, const QString& text);
    void rowSelected();
    Info* record(int row) const;
    uint32_t freshId() const;
    void consoleRecord(const Info& title);
    void clearAll();

    Links links_;
    const TLanguageManager* language_;
    std::map<uint32_t, Info> records_;  // the listed copies; rows point at them

    TFDListView* ScrollTitle_Titles_ListView_tc = nullptr;
    TButton* ScrollTitle_Add_Button_tc = nullptr;
    TButton* ScrollTitle_Modify_Button_tc = nullptr;
    TButton* ScrollTitle_Del_Button_tc = nullptr;
    std::vector<TRadioButton*> toword_;  // centre, left, right, up, down
    TTrackBar* ScrollSpeed_TrackBar_tc = nullptr;
    std::vector<TSpinEdit*> area_;       // X, Y, W, H
    TPanel* TitleFontColor_Panel_tc = nullptr;
    TSpinEdit* TitleFontSize_SpinEdit_tc = nullptr;
    TComboBox* TitleFontName_ComboBox_tc = nullptr;
    TRadioButton* TitleToword_H_RadioButton_tc = nullptr;
    TRadioButton* TitleToword_V_RadioButton_tc = nullptr;
    TCheckBox* UseBG_CheckBox_tc = nullptr;
    TTrackBar* BGAlphaBlend_TrackBar_tc = nullptr;
    TPanel* BGColor_Panel_tc = nullptr;
    QPlainTextEdit* TitleContext_Memo_tc = nullptr;
    TCaptionTable captions_;
};

}  // namespace panel
