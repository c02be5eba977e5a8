#pragma once
// The host's tray icon and system menu (Maximise, Minimise, Exit), shown only
// where the desktop has a system tray. Maximise and Minimise act through hooks
// of the viewer face and the minimised sign; Exit asks the main window to end.
#include <QObject>

#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;
class TLanguageManager;

class TTrayMenu : public QObject {
public:
    struct Actions {
        std::function<void()> maximise, minimise, exit;
    };
    // Texts: the language manager's items 78, 1598 and 1091 (English when null).
    TTrayMenu(Actions actions, const TLanguageManager* language);
    ~TTrayMenu() override;
    // False when the desktop has no system tray (headless runs).
    bool Show();
    QMenu* menu() { return menu_.get(); }

private:
    Actions actions_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
};
