#pragma once
// The host's tray icon and system menu (Maximise, Minimise, Exit), shown only
// where the desktop has a system tray. Maximise and Minimise act through hooks
// of the viewer face and the minimised sign; Exit asks the main window to end.
// A bare X server has no tray: there a right click on the wall where no viewer
// lies (all of it while the wall is minimised) opens the same menu.
#include <QObject>

#include <functional>
#include <memory>

class QMenu;
class QPoint;
class QSystemTrayIcon;
class TLanguageManager;
namespace viewers {
class TBackground;
}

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
    // The menu at a desktop point, as the tray's right click opens it.
    void PopupAt(const QPoint& at);
    // The menu on every right-button release on the wall's background.
    void OpenOnBareWallClicks(viewers::TBackground& wall);
    QMenu* menu() { return menu_.get(); }

private:
    Actions actions_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
};
