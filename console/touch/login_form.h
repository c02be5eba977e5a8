#pragma once
// The touch console's login form: address, user and password, the login
// through the control link, then the start-up steps with their progress
// bars; closed with OK once they are over. After a restart it fills the
// address and user from the command line and logs in by itself.
#include <QProgressBar>

#include <functional>
#include <optional>

#include "console/touch/local_info.h"
#include "console/touch/startup.h"
#include "host/panel/kit/button.h"
#include "host/panel/kit/edit.h"
#include "host/panel/kit/form.h"
#include "host/panel/kit/label.h"
#include "host/panel/kit/panel.h"

class TLanguageManager;

namespace console::touch {

class TAutoAlignSplicing;
class TQDMX_MessageManager;

constexpr int kMsgClickLogin = 2026;

class TLoginForm : public panel::TForm {
public:
    struct Settings {
        TQDMX_MessageManager* link = nullptr;
        TAutoAlignSplicing* align = nullptr;
        TLanguageManager* language = nullptr;
        TouchFolders folders;
        std::optional<RestartLogin> restart;
        StartupHooks steps;
        // The control server's port: the system's fixed one; tests point it at a fake.
        uint16_t port = kDefaultPort;
        // Shows a refusal; a message box unless a test takes it.
        std::function<void(const QString&)> showMessage;
    };

    explicit TLoginForm(Settings settings);

    // Shows the form and waits until it closes; true when it closed with OK.
    bool Run();
    void Login_Button_tcClick();
    void Keyboard_Button_tcClick();
    bool Initing_b8p() const { return Initing_b8m; }
    bool Accepted() const { return accepted_; }

    panel::TEdit* Addr_Edit_tc = nullptr;
    panel::TEdit* User_Edit_tc = nullptr;
    panel::TEdit* Password_Edit_tc = nullptr;
    panel::TButton* Login_Button_tc = nullptr;
    panel::TButton* Keyboard_Button_tc = nullptr;
    QProgressBar* DownloadTypes_ProgressBar_tc = nullptr;
    QProgressBar* DownloadFiles_ProgressBar_tc = nullptr;

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void ShowObjectCaption();
    void centre();

    Settings settings_;
    QWidget* BG_Panel_tc = nullptr;
    QWidget* InitInfo_Panel_tc = nullptr;
    panel::TLabel* Addr_Label_tc = nullptr;
    panel::TLabel* User_Label_tc = nullptr;
    panel::TLabel* Password_Label_tc = nullptr;
    panel::TLabel* InitTitle_Label_tc = nullptr;
    bool Initing_b8m = false;
    bool Restart_b8c = false;
    bool accepted_ = false;
    bool closed_ = false;
    bool restartPosted_ = false;
};

}  // namespace console::touch
