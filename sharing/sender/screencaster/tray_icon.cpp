#include "sharing/sender/screencaster/tray_icon.h"

#include <QCursor>
#include <QSystemTrayIcon>
#include <QTimer>

namespace screencaster {

TTrayIcon::TTrayIcon(const QIcon& defaultIcon, QObject* parent)
    : QObject(parent), Icon_uim(defaultIcon), DefaultIcon_uim(defaultIcon) {
    Timer_tm = new QTimer(this);
    Timer_tm->setInterval(1000);
    connect(Timer_tm, &QTimer::timeout, this, [this] { AnimateNextIcon(); });
    tray_ = new QSystemTrayIcon(Icon_uim, this);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
        switch (why) {
            case QSystemTrayIcon::Trigger:
                if (OnClick) OnClick();
                break;
            case QSystemTrayIcon::DoubleClick:
                if (OnDblClick) OnDblClick();
                break;
            case QSystemTrayIcon::Context:
                if (OnRightMouseUp) OnRightMouseUp(QCursor::pos());
                break;
            default:
                break;
        }
    });
}

TTrayIcon::~TTrayIcon() { tray_->hide(); }

void TTrayIcon::SetVisible_b8p(bool visible) {
    if (visible == Visible_b8m) return;
    Visible_b8m = visible;
    if (!(Animate_b8m && !AnimateIconList_auim.isEmpty())) Icon_uim = DefaultIcon_uim;
    Refresh();
    tray_->setVisible(visible);
    FollowVisibility();
}

void TTrayIcon::SetHint_s16p(const QString& hint) {
    if (hint == Hint_s16m) return;
    Hint_s16m = hint;
    tray_->setToolTip(Tip());
}

QString TTrayIcon::Tip() const { return Hint_s16m.left(kHintLimit); }

void TTrayIcon::ShowBalloonHint() {
    static constexpr QSystemTrayIcon::MessageIcon kIcons[] = {QSystemTrayIcon::NoIcon, QSystemTrayIcon::Information,
                                                              QSystemTrayIcon::Warning, QSystemTrayIcon::Critical};
    tray_->showMessage(BalloonTitle_s16m, BalloonHint_s16m, kIcons[static_cast<int>(BalloonFlags_e8m)],
                       BalloonTimeout_n32m);
}

void TTrayIcon::SetDefaultIcon_uip(const QIcon& icon) {
    DefaultIcon_uim = icon;
    Icon_uim = icon;
    Refresh();
}

void TTrayIcon::SetAnimateIconList(const QList<QIcon>& icons) {
    SetAnimate_b8p(false);
    AnimateIconList_auim = icons;
    CurrentIconIndex_u8m = 0;
}

void TTrayIcon::SetAnimate_b8p(bool animate) {
    if (animate == Animate_b8m) return;
    Animate_b8m = animate;
    FollowVisibility();
    // A stopped animation leaves the list's current icon in place.
}

void TTrayIcon::SetAnimateInterval_u32p(int ms) { Timer_tm->setInterval(ms); }
int TTrayIcon::AnimateInterval_u32p() const { return Timer_tm->interval(); }
bool TTrayIcon::Animating() const { return Timer_tm->isActive(); }

void TTrayIcon::AnimateNextIcon() {
    if (OnAnimate) OnAnimate();
    if (AnimateIconList_auim.isEmpty()) return;
    CurrentIconIndex_u8m = (CurrentIconIndex_u8m + 1) % int(AnimateIconList_auim.size());
    Icon_uim = AnimateIconList_auim[CurrentIconIndex_u8m];
    Refresh();
}

void TTrayIcon::Refresh() { tray_->setIcon(Icon_uim); }

void TTrayIcon::FollowVisibility() {
    const bool run = Animate_b8m && !AnimateIconList_auim.isEmpty() && Visible_b8m;
    if (run && !Timer_tm->isActive()) Timer_tm->start();
    if (!run) Timer_tm->stop();
}

}  // namespace screencaster
