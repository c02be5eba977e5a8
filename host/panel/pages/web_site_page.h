#pragma once
// The operator panel's web-site page: the editor of one site over the web-site
// list, its add, delete and delete-all buttons, and the double-click that shows
// a site in the current viewer. The list belongs to the host (it also answers
// the control server); the page shows it and edits it. Main thread only.
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

#include "host/panel/kit/caption_table.h"
#include "host/panel/lists/website_list_view.h"
#include "host/panel/pages/source_page_kit.h"

namespace panel {

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TLabel;
class TPanel;
class TSpinEdit;

class TWebSitePage : public QWidget {
public:
    struct Links {
        // An OK/Cancel box at the cursor; true on OK.
        std::function<bool(int32_t textItem, int32_t captionItem)> confirm;
        SendToQFW sendToQFW;
        // The login block the host's settings keep for this address (empty: none).
        std::function<std::u16string(const std::u16string& address, const std::u16string& user,
                                     const std::u16string& password)>
            autoLoginText;
        // Stops the current viewer's play and shows the page; false without a current viewer.
        std::function<bool(const std::u16string& text, uint8_t browser, uint32_t updateSeconds, bool timedUpdate)>
            showInCurrentViewer;
        std::function<QString(int32_t item)> text;  // language texts; empty captions without
    };
    static constexpr int32_t kMaxUpdateSeconds = 0x7FFFFFFF;

    TWebSitePage(Links links, TWebsiteListView& list, QWidget* parent = nullptr);
    ~TWebSitePage() override;

    // The buttons' handlers; tag < 0 skips the question. False: nothing changed.
    bool Add_WEB_Button_tcClick();
    bool Del_WEB_Button_tcClick(int32_t tag = 0);
    bool DelAll_WEB_Button_tcClick(int32_t tag = 0);
    void WEB_SimpleOnOff_Button_tcClick();
    // The captions of the current language.
    void ShowObjectCaption();
    void WebsiteListView_OnSelectItem(TWebsiteListItem* item, bool selected);
    bool WebsiteListView_OnItemDblClick(TWebsiteListItem& item);

    TEdit& Name_WEB_Edit() { return *Name_WEB_Edit_tc; }
    TEdit& URL_WEB_Edit() { return *URL_WEB_Edit_tc; }
    TCheckBox& AudoAddr_WEB_CheckBox() { return *AudoAddr_WEB_CheckBox_tc; }
    TComboBox& Kernel_WEB_ComboBox() { return *Kernel_WEB_ComboBox_tc; }
    TCheckBox& AutoLogin_WEB_CheckBox() { return *AutoLogin_WEB_CheckBox_tc; }
    TEdit& UserName_WEB_Edit() { return *UserName_WEB_Edit_tc; }
    TEdit& Password_WEB_Edit() { return *Password_WEB_Edit_tc; }
    TCheckBox& TimeUpdate_WEB_CheckBox() { return *TimeUpdate_WEB_CheckBox_tc; }
    TSpinEdit& TimeUpdate_WEB_SpinEdit() { return *TimeUpdate_WEB_SpinEdit_tc; }
    TButton& WEB_SimpleOnOff_Button() { return *WEB_SimpleOnOff_Button_tc; }
    TPanel& WEB_Functions_Panel() { return *WEB_Functions_Panel_tc; }
    TButton& Add_WEB_Button() { return *Add_WEB_Button_tc; }
    TWebsiteListView* WebsiteListView() const { return WebsiteListView_tc.data(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void createControls();
    void layOut();
    void notice(uint16_t subType);
    bool confirmed(int32_t tag);

    Links links_;
    QPointer<TWebsiteListView> WebsiteListView_tc;  // the host's; detached when the page goes
    TPanel* WEB_Functions_Panel_tc = nullptr;
    TButton* WEB_SimpleOnOff_Button_tc = nullptr;
    TEdit* Name_WEB_Edit_tc = nullptr;
    TEdit* URL_WEB_Edit_tc = nullptr;
    TCheckBox* AudoAddr_WEB_CheckBox_tc = nullptr;
    TComboBox* Kernel_WEB_ComboBox_tc = nullptr;
    TCheckBox* AutoLogin_WEB_CheckBox_tc = nullptr;
    TEdit* UserName_WEB_Edit_tc = nullptr;
    TEdit* Password_WEB_Edit_tc = nullptr;
    TCheckBox* TimeUpdate_WEB_CheckBox_tc = nullptr;
    TSpinEdit* TimeUpdate_WEB_SpinEdit_tc = nullptr;
    TButton* Add_WEB_Button_tc = nullptr;
    TButton* Del_WEB_Button_tc = nullptr;
    TButton* DelAll_WEB_Button_tc = nullptr;
    TLabel* Name_WEB_Label_tc = nullptr;
    TLabel* Addr_WEB_Label_tc = nullptr;
    TLabel* Kernel_WEB_Label_tc = nullptr;
    TLabel* UserName_WEB_Label_tc = nullptr;
    TLabel* Password_WEB_Label_tc = nullptr;
    TCaptionTable captions_;
};

}  // namespace panel
