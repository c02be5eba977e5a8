#include "console/touch/login_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include "common/config/language_manager.h"
#include "console/touch/auto_align_splicing.h"
#include "console/touch/qdmx_message_manager.h"
#include "host/panel/kit/language_text.h"
#include "platform/log.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "platform/text.h"

namespace console::touch {
namespace {

const platform::Log gLog("touch.login");

void pauseDelivering(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

TLoginForm::TLoginForm(Settings settings) : settings_(std::move(settings)) {
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog);
    SetCaption(QString::fromUtf8("登录"));
    const int top = TitleHeight_n32p() + 8;
    BG_Panel_tc = new QWidget(this);
    BG_Panel_tc->setGeometry(48, top, 300, 170);
    const auto row = [&](int y, panel::TLabel*& label, panel::TEdit*& edit) {
        label = new panel::TLabel(BG_Panel_tc);
        label->setGeometry(0, y, 60, 28);
        edit = new panel::TEdit(BG_Panel_tc);
        edit->setGeometry(70, y, 220, 28);
    };
    row(0, Addr_Label_tc, Addr_Edit_tc);
    row(40, User_Label_tc, User_Edit_tc);
    row(80, Password_Label_tc, Password_Edit_tc);
    Password_Edit_tc->setEchoMode(QLineEdit::Password);
    Login_Button_tc = new panel::TButton(BG_Panel_tc);
    Login_Button_tc->setGeometry(70, 125, 150, 36);
    Login_Button_tc->setDefault(true);
    Keyboard_Button_tc = new panel::TButton(BG_Panel_tc);
    Keyboard_Button_tc->setGeometry(230, 125, 60, 36);
    QObject::connect(Login_Button_tc, &QPushButton::clicked, this, [this] { Login_Button_tcClick(); });
    QObject::connect(Keyboard_Button_tc, &QPushButton::clicked, this, [this] { Keyboard_Button_tcClick(); });
    resize(BG_Panel_tc->geometry().right() + 1 + 48, BG_Panel_tc->geometry().bottom() + 1 + 24);

    InitInfo_Panel_tc = new QWidget(this);
    InitInfo_Panel_tc->setGeometry(32, TitleHeight_n32p() + 24, 360, 110);
    InitTitle_Label_tc = new panel::TLabel(InitInfo_Panel_tc);
    InitTitle_Label_tc->setGeometry(0, 0, 360, 28);
    DownloadTypes_ProgressBar_tc = new QProgressBar(InitInfo_Panel_tc);
    DownloadTypes_ProgressBar_tc->setGeometry(0, 36, 360, 24);
    DownloadTypes_ProgressBar_tc->setRange(0, 5);
    DownloadFiles_ProgressBar_tc = new QProgressBar(InitInfo_Panel_tc);
    DownloadFiles_ProgressBar_tc->setGeometry(0, 70, 360, 24);
    InitInfo_Panel_tc->hide();

    if (settings_.link) {
        const auto stored = settings_.link->LocalInfo_rp();
        Addr_Edit_tc->SetText(QString::fromStdString(stored.Addr_ac8));
        User_Edit_tc->SetText(QString::fromStdU16String(stored.UserName_ac16));
    }
    Restart_b8c = settings_.restart.has_value();
    ShowObjectCaption();
}

void TLoginForm::ShowObjectCaption() {
    const auto* language = settings_.language;
    const auto text = [&](int number, const char* fallback) {
        const QString t = panel::languageText(language, number);
        return t.isEmpty() ? QString::fromUtf8(fallback) : t;
    };
    Addr_Label_tc->setText(text(37, "地址"));
    User_Label_tc->setText(text(103, "用户"));
    Password_Label_tc->setText(text(104, "密码"));
    Login_Button_tc->setText(text(107, "登录"));
    InitTitle_Label_tc->setText(text(206, "正在初始化，请稍候......"));
}

void TLoginForm::centre() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

void TLoginForm::showEvent(QShowEvent* e) {
    panel::TForm::showEvent(e);
    centre();
    if (!Restart_b8c || restartPosted_ || !settings_.link) return;
    restartPosted_ = true;
    const auto& restart = *settings_.restart;
    Addr_Edit_tc->SetText(QString::fromStdString(restart.address));
    User_Edit_tc->SetText(QString::fromStdU16String(restart.user));
    // Only the store knows the password, and only for the same login.
    const auto stored = settings_.link->LocalInfo_rp();
    if (stored.Addr_ac8 == restart.address && stored.UserName_ac16 == restart.user)
        Password_Edit_tc->SetText(QString::fromStdU16String(stored.Password_ac16));
    platform::postMessage(this, kMsgClickLogin, 0, 0);
}

bool TLoginForm::event(QEvent* e) {
    if (e->type() == static_cast<QEvent::Type>(kMsgClickLogin)) {
        Login_Button_tcClick();
        return true;
    }
    return panel::TForm::event(e);
}

void TLoginForm::closeEvent(QCloseEvent* e) {
    if (Initing_b8m) {
        e->ignore();
        return;
    }
    closed_ = true;
    panel::TForm::closeEvent(e);
}

bool TLoginForm::Run() {
    show();
    while (!closed_ && isVisible()) pauseDelivering(20);
    return accepted_;
}

void TLoginForm::Keyboard_Button_tcClick() {
    const auto result = platform::spawnProcess(settings_.folders.KeyboardLauncher(), {});
    (void)result;
}

void TLoginForm::Login_Button_tcClick() {
    if (Initing_b8m || !settings_.link) return;
    std::string address = Addr_Edit_tc->Text().toStdString();
    std::u16string user = User_Edit_tc->Text().toStdU16String();
    if (address.empty() || user.empty()) return;
    RLocalInfo typed = cutLocalInfo({kDefaultPort, address, user, Password_Edit_tc->Text().toStdU16String()});
    if (!settings_.link->Login_BXOG(typed.Addr_ac8, settings_.port, typed.UserName_ac16, typed.Password_ac16)) {
        const QString refusal = panel::languageText(settings_.language, 1873);
        gLog.warn("login to %s refused or failed", typed.Addr_ac8.c_str());
        if (settings_.showMessage)
            settings_.showMessage(refusal);
        else
            QMessageBox::warning(this, windowTitle(), refusal);
        return;
    }
    BG_Panel_tc->hide();
    Initing_b8m = true;
    InitInfo_Panel_tc->show();
    resize(InitInfo_Panel_tc->geometry().right() + 1 + 32, InitInfo_Panel_tc->geometry().bottom() + 1 + 32);
    centre();
    repaint();
    if (settings_.align) settings_.align->Align(*settings_.link);
    StartupHooks steps = settings_.steps;
    steps.progress = [this, outer = settings_.steps.progress](int step) {
        DownloadTypes_ProgressBar_tc->setValue(step);
        repaint();
        if (outer) outer(step);
    };
    steps.files = [this, outer = settings_.steps.files](size_t done, size_t total) {
        DownloadFiles_ProgressBar_tc->setRange(0, static_cast<int>(std::min<size_t>(total, INT32_MAX)));
        DownloadFiles_ProgressBar_tc->setValue(static_cast<int>(std::min(done, total)));
        repaint();
        if (outer) outer(done, total);
    };
    runStartupSteps(*settings_.link, settings_.folders, steps);
    if (settings_.language) {
        const uint32_t id = GetServerLanguageID(*settings_.link);
        if (id != 0xFFFFFFFFu) settings_.language->SetCurrentLanguageID_u32p(id);
    }
    repaint();
    pauseDelivering(500);
    Initing_b8m = false;
    accepted_ = true;
    close();
}

}  // namespace console::touch
