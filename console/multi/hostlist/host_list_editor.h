#pragma once
// The edits and buttons beside the host strip: address, name, MAC and
// password of the selected host (the password masked), add, delete and
// modify, and the power buttons for all hosts. What they do is the host
// list panel's; this is their place in the window. Main thread only.
#include <QObject>
#include <QWidget>

#include <cstdint>

class TLanguageManager;

namespace console {

class TButton;
class TEdit;
class THostListPanel;
class TZRPWListView;
struct RHostEdits;

class THostListEditor : public QObject {
public:
    // The controls go on panel; the list's selection fills the edits.
    THostListEditor(QWidget* panel, THostListPanel& hosts, TZRPWListView& list,
                    const TLanguageManager* language = nullptr);

    RHostEdits Edits() const;
    void SetEdits(const RHostEdits& edits);
    void ShowObjectCaption();

    TEdit* ZRPW_Addr_Edit_tc = nullptr;
    TEdit* ZRPW_Name_Edit_tc = nullptr;
    TEdit* ZRPW_MAC_Edit_tc = nullptr;
    TEdit* ZRPW_Password_Edit_tc = nullptr;
    TButton* ZRPW_Add_Button_tc = nullptr;
    TButton* ZRPW_Del_Button_tc = nullptr;
    TButton* ZRPW_Modify_Button_tc = nullptr;
    TButton* ZRPW_StartupAll_Button_tc = nullptr;   // hidden in the layout
    TButton* ZRPW_ShutdownAll_Button_tc = nullptr;  // hidden in the layout
    TButton* ZRPW_StartupAll_Screen_Button_tc = nullptr;
    TButton* ZRPW_ShutdownAll_Screen_Button_tc = nullptr;

protected:
    // The panel takes its size when the window shows its tab: the rows follow.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layout();
    QWidget* panel_;
    THostListPanel& hosts_;
    TZRPWListView& list_;
    const TLanguageManager* language_;
};

}  // namespace console
