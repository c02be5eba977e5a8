// The consoles' edits of the operator panel's web sites (529, 530) and
// applications (531, 532). They press the panel's own buttons, with no
// question asked, so a console's edit is stored, mirrored and noticed exactly
// as the operator's; the panel stays hidden if it was.
#include "host/core/port/viewer_command_dispatch.h"

#include <QWidget>

#include "host/panel/kit/check_box.h"
#include "host/panel/kit/combo_box.h"
#include "host/panel/kit/edit.h"
#include "host/panel/kit/spin_edit.h"
#include "host/panel/lists/app_list_view.h"
#include "host/panel/lists/utf16_lines.h"
#include "host/panel/lists/website_list_view.h"
#include "host/panel/pages/app_dock_page.h"
#include "host/panel/pages/web_site_page.h"

namespace {

constexpr int32_t kNoQuestion = -1;

// Pressing a button may bring the panel up; a row leaves it as it found it.
class KeptPanelVisibility {
public:
    explicit KeptPanelVisibility(QWidget* panel) : panel_(panel), wasVisible_(panel && panel->isVisible()) {}
    ~KeptPanelVisibility() {
        if (panel_ && !wasVisible_ && panel_->isVisible()) panel_->hide();
    }

private:
    QWidget* panel_;
    bool wasVisible_;
};

void setText(panel::TEdit& edit, const std::u16string& text) { edit.setText(QString::fromStdU16String(text)); }

// The lists keep a text per line: one with a line break would split into two
// and shift every site or program after it.
bool anyBreaksLine(std::initializer_list<const std::u16string*> texts) {
    for (const auto* t : texts)
        if (panel::breaksLine(*t)) return true;
    return false;
}

}  // namespace

bool ViewerCommandDispatch::addWebSite(const Command& c) {
    auto r = c.body();
    const uint8_t kernel = r.u8();
    const auto name = readCountedString(r);
    const auto url = readCountedString(r);
    const uint8_t autoLogin = r.u8();
    const auto user = readCountedString(r);
    const auto password = readCountedString(r);
    const uint8_t timed = r.u8();
    const int32_t period = r.i32();
    if (r.failed() || !name || !url || !user || !password) return false;
    if (anyBreaksLine({&*name, &*url, &*user})) {
        log_.warn("a console's web site refused: its name, address or user name holds a line break");
        return true;
    }
    panel::TWebSitePage* page = links_.webSitePage ? links_.webSitePage() : nullptr;
    if (!page) {
        unwired("web-site page", "a console's new web site");
        return true;
    }
    KeptPanelVisibility kept(links_.operatorPanel ? links_.operatorPanel() : nullptr);
    setText(page->Name_WEB_Edit(), *name);
    setText(page->URL_WEB_Edit(), *url);
    page->AudoAddr_WEB_CheckBox().setChecked(c.head.Value_n16 != 0);
    page->Kernel_WEB_ComboBox().setCurrentIndex(kernel != 0 ? 1 : 0);
    page->AutoLogin_WEB_CheckBox().setChecked(autoLogin != 0);
    setText(page->UserName_WEB_Edit(), *user);
    setText(page->Password_WEB_Edit(), *password);
    page->TimeUpdate_WEB_CheckBox().setChecked(timed != 0);
    page->TimeUpdate_WEB_SpinEdit().SetValue(period);  // held to the edit's range
    page->Add_WEB_Button_tcClick();
    return true;
}

bool ViewerCommandDispatch::deleteWebSite(const Command& c) {
    panel::TWebSitePage* page = links_.webSitePage ? links_.webSitePage() : nullptr;
    if (!page || !page->WebsiteListView()) {
        unwired("web-site page", "a console's deleting of web sites");
        return true;
    }
    KeptPanelVisibility kept(links_.operatorPanel ? links_.operatorPanel() : nullptr);
    const int16_t index = c.head.Value_n16;
    if (index < 0) {
        page->DelAll_WEB_Button_tcClick(kNoQuestion);
        return true;
    }
    auto& list = *page->WebsiteListView();
    if (index >= list.ItemCount_n32p()) return true;
    list.SetItemIndex_n32p(index);
    page->Del_WEB_Button_tcClick(kNoQuestion);
    return true;
}

bool ViewerCommandDispatch::addApplication(const Command& c) {
    auto r = c.body();
    const auto name = readCountedString(r);
    const auto program = readCountedString(r);
    const auto parameters = readCountedString(r);
    if (r.failed() || !name || !program || !parameters) return false;
    if (anyBreaksLine({&*name, &*program, &*parameters})) {
        log_.warn("a console's application refused: its name, program or parameters hold a line break");
        return true;
    }
    panel::TAppDockPage* page = links_.appDockPage ? links_.appDockPage() : nullptr;
    if (!page) {
        unwired("application page", "a console's new application");
        return true;
    }
    KeptPanelVisibility kept(links_.operatorPanel ? links_.operatorPanel() : nullptr);
    setText(page->AppDock_Name_Edit(), *name);
    setText(page->AppDock_EXEFile_Edit(), *program);
    setText(page->AppDock_StartParam_Edit(), *parameters);
    page->AppDock_AlarmContent_Edit().clear();  // the command carries none
    page->Add_AppDock_Button_tcClick();
    return true;
}

bool ViewerCommandDispatch::deleteApplication(const Command& c) {
    panel::TAppDockPage* page = links_.appDockPage ? links_.appDockPage() : nullptr;
    if (!page || !page->AppListView()) {
        unwired("application page", "a console's deleting of applications");
        return true;
    }
    KeptPanelVisibility kept(links_.operatorPanel ? links_.operatorPanel() : nullptr);
    const int16_t index = c.head.Value_n16;
    if (index < 0) {
        page->DelAll_AppDock_Button_tcClick(kNoQuestion);
        return true;
    }
    auto& list = *page->AppListView();
    if (index >= list.ItemCount_n32p()) return true;
    list.SetItemIndex_n32p(index);
    page->Del_AppDock_Button_tcClick(kNoQuestion);
    return true;
}
