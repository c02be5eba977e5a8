/*
 * Builds one menu of three actions and offers it in two ways: Show hangs it on a tray icon, and
 * where that returns false the caller can have OpenOnBareWallClicks pop it up instead. The actions
 * are hooks given by the caller, and an unset one does nothing. The texts are read once, in the
 * constructor.
 */
#include "host/core/start/tray_menu.h"

#include <QCursor>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

#include "common/config/language_manager.h"
#include "host/viewers/geometry/background.h"
#include "platform/log.h"
#include "platform/text.h"

namespace {

const platform::Log gLog("tray");

// The fallback serves both a missing language manager and an item whose name comes back empty.
QString textOf(const TLanguageManager* language, int item, const char* fallback) {
    if (language) {
        const auto text = language->GetItemName(item);
        if (!text.empty()) return QString::fromStdU16String(text);
    }
    return QString::fromUtf8(fallback);
}

// The menu draws its items 16 pixels taller and wider than their text, in the
// wall's blues: selected rgb(117,116,227), otherwise rgb(83,82,190).
constexpr const char* kMenuStyle =
    "QMenu { background: rgb(83,82,190); color: white; }"
    "QMenu::item { padding: 8px 8px 8px 8px; background: rgb(83,82,190); }"
    "QMenu::item:selected { background: rgb(117,116,227); }";

}  // namespace

TTrayMenu::TTrayMenu(Actions actions, const TLanguageManager* language)
    : actions_(std::move(actions)), menu_(std::make_unique<QMenu>()) {
    menu_->setStyleSheet(kMenuStyle);
    const auto add = [&](int item, const char* fallback, const std::function<void()>& act) {
        QObject::connect(menu_->addAction(textOf(language, item, fallback)), &QAction::triggered, this, [act] {
            if (act) act();
        });
    };
    add(78, "Maximise", actions_.maximise);
    add(1598, "Minimise", actions_.minimise);
    add(1091, "Exit", actions_.exit);
}

TTrayMenu::~TTrayMenu() = default;

bool TTrayMenu::Show() {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        gLog.info("no system tray on this desktop: the host shows no tray icon");
        return false;
    }
    QPixmap pixmap(16, 16);
    // The icon is a plain blue square drawn here, so no image file has to be found.
    pixmap.fill(QColor(0, 102, 204));
    icon_ = std::make_unique<QSystemTrayIcon>(QIcon(pixmap));
    // setContextMenu does not take ownership. menu_ is declared before icon_ and so is destroyed
    // after it, and the icon never holds a dead menu.
    icon_->setContextMenu(menu_.get());
    connect(icon_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
        if (why == QSystemTrayIcon::DoubleClick && actions_.maximise) actions_.maximise();
    });
    icon_->show();
    return true;
}

// popup returns at once and does not wait for a choice, so the wall keeps running while the menu
// is open.
void TTrayMenu::PopupAt(const QPoint& at) { menu_->popup(at); }

void TTrayMenu::OpenOnBareWallClicks(viewers::TBackground& wall) {
    auto& up = wall.events().OnMouseUp;
    // The handler already in place is moved into the new one and runs first, so both take effect.
    // A second call would wrap this one too and pop the menu up twice for each click. The lambda
    // holds this, so the menu must live as long as the wall can fire it.
    up = [this, before = std::move(up)](QWidget* sender, const viewers::MouseInfo& m) {
        if (before) before(sender, m);
        if (m.button == Qt::RightButton) PopupAt(QCursor::pos());
    };
    gLog.info("the system menu opens on a right click on the bare wall");
}
