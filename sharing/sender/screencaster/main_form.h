#pragma once
// The screencaster's only window: the settings dialog with the link's status
// in its status bar, reached from the tray icon (or shown at start where the
// desktop has no tray).
#include <QWidget>

#include <functional>
#include <mutex>
#include <string>

#include "sharing/sender/qdmx_manager.h"
#include "sharing/sender/screencaster/hot_key.h"
#include "sharing/sender/system_basic_info.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QAction;
class QMenu;
class QTimer;

namespace screencaster {

class TTrayIcon;

constexpr int kNameLimit = 31;
constexpr int kAddressLimit = 127;

// The sender's name as the loginer thread reads it while the dialog may
// change it.
class TSharedName {
public:
    void set(std::u16string name) {
        std::lock_guard lock(mutex_);
        name_ = std::move(name);
    }
    std::u16string get() const {
        std::lock_guard lock(mutex_);
        return name_;
    }

private:
    mutable std::mutex mutex_;
    std::u16string name_;
};

std::u16string nameOf(const sender::RLocalConfigInfo& info);
std::string addressOf(const sender::RLocalConfigInfo& info);

class TMainForm : public QWidget {
public:
    struct Links {
        sender::TSystemBasicInfo* info = nullptr;
        sender::TQDMX_Manager* manager = nullptr;
        TSharedName* name = nullptr;
        // Unset: a new copy of this program with the restart mark.
        std::function<void()> restart;
    };
    explicit TMainForm(Links links);
    ~TMainForm() override;

    void FormShow();
    void OK_Button_tcClick();
    void Cancel_Button_tcClick();
    void State_Timer_tcTimer();
    // A key event seen on the desktop; true when it sent the share request.
    bool OnKeyboardEvent(uint16_t virtualKey, bool down);
    static void Restart();

    // For the tests, which drive the dialog as the presenter would.
    QLineEdit* Addr_Edit_tc = nullptr;
    QLineEdit* Name_Edit_tc = nullptr;
    QCheckBox* Definition_CheckBox_tc = nullptr;
    QComboBox* Shortcut_ComboBox_tc = nullptr;
    QCheckBox* ShortCut_CTRL_CheckBox_tc = nullptr;
    QCheckBox* ShortCut_SHIFT_CheckBox_tc = nullptr;
    QPushButton* OK_Button_tc = nullptr;
    QPushButton* Cancel_Button_tc = nullptr;
    QLabel* LoginState_Label_tc = nullptr;
    QLabel* ShareState_Label_tc = nullptr;
    QLabel* Stream_Label_tc = nullptr;
    TTrayIcon* TrayIcon_tm = nullptr;
    QMenu* PopupMenu = nullptr;
    QAction* MenuItem1 = nullptr;  // "配置"
    QAction* MenuItem2 = nullptr;  // "退出"

protected:
    void showEvent(QShowEvent* event) override;

private:
    void MenuItem2Click();
    static void setLabel(QLabel* label, const QString& text, const char* colour = nullptr);

    Links links_;
    THotKeyState keys_;
    QTimer* State_Timer_tc = nullptr;
};

}  // namespace screencaster
