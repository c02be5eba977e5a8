#pragma once
// The operator panel's application page: the editor of one program over the
// program list, its add, delete, delete-all and modify buttons, and the
// double-click that docks a program into the current viewer. The list is the
// host's (it also answers the control server). Main thread only.
#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "host/panel/kit/caption_table.h"
#include "host/panel/lists/app_list_view.h"
#include "host/panel/pages/source_page_kit.h"

namespace panel {

class TButton;
class TEdit;
class TLabel;
class TPanel;

class TAppDockPage : public QWidget {
public:
    struct Links {
        std::function<bool(int32_t textItem, int32_t captionItem)> confirm;  // at the cursor; true on OK
        SendToQFW sendToQFW;
        // Stops the current viewer's play and docks; false without a current viewer.
        std::function<bool(uint64_t id, const std::u16string& program, const std::u16string& parameters,
                           const std::u16string& alarmContent)>
            dockInCurrentViewer;
        std::function<QString(int32_t item)> text;  // language texts; empty captions without
    };

    TAppDockPage(Links links, TAppListView& list, QWidget* parent = nullptr);
    ~TAppDockPage() override;

    // The buttons' handlers; tag < 0 skips the question. False: nothing changed.
    bool Add_AppDock_Button_tcClick();
    bool Del_AppDock_Button_tcClick(int32_t tag = 0);
    bool DelAll_AppDock_Button_tcClick(int32_t tag = 0);
    bool Modify_AppDock_Button_tcClick();
    void AppDock_SimpleOnOff_Button_tcClick();
    // The captions of the current language.
    void ShowObjectCaption();
    void App_OnSelectItem(TAppListItem* item, bool selected);
    bool App_OnItemDblClick(TAppListItem& item);

    TEdit& AppDock_Name_Edit() { return *AppDock_Name_Edit_tc; }
    TEdit& AppDock_EXEFile_Edit() { return *AppDock_EXEFile_Edit_tc; }
    TEdit& AppDock_StartParam_Edit() { return *AppDock_StartParam_Edit_tc; }
    TEdit& AppDock_AlarmContent_Edit() { return *AppDock_AlarmContent_Edit_tc; }
    TButton& AppDock_SimpleOnOff_Button() { return *AppDock_SimpleOnOff_Button_tc; }
    TPanel& AppDock_Functions_Panel() { return *AppDock_Functions_Panel_tc; }
    TButton& Add_AppDock_Button() { return *Add_AppDock_Button_tc; }
    TAppListView* AppListView() const { return AppListView_tc.data(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void createControls();
    void layOut();
    void notice(uint16_t subType);
    bool confirmed(int32_t tag);

    Links links_;
    QPointer<TAppListView> AppListView_tc;  // the host's; detached when the page goes
    TPanel* AppDock_Functions_Panel_tc = nullptr;
    TButton* AppDock_SimpleOnOff_Button_tc = nullptr;
    TEdit* AppDock_Name_Edit_tc = nullptr;
    TEdit* AppDock_EXEFile_Edit_tc = nullptr;
    TEdit* AppDock_StartParam_Edit_tc = nullptr;
    TEdit* AppDock_AlarmContent_Edit_tc = nullptr;
    TButton* Add_AppDock_Button_tc = nullptr;
    TButton* Del_AppDock_Button_tc = nullptr;
    TButton* DelAll_AppDock_Button_tc = nullptr;
    TButton* Modify_AppDock_Button_tc = nullptr;
    std::array<TLabel*, 4> labels_{};  // name, program, parameters, description
    TCaptionTable captions_;
};

}  // namespace panel
