#pragma once
// The screencaster's icon in the desktop's tray: a hint, balloon messages, an
// optional animation through a list of icons, and the clicks on it. Not shown
// until made visible; where the desktop has no tray it shows nothing at all.
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>

class QSystemTrayIcon;
class QTimer;

namespace screencaster {

constexpr int kHintLimit = 127;
constexpr int kBalloonTitleLimit = 63;
constexpr int kBalloonTextLimit = 255;

class TTrayIcon : public QObject {
public:
    enum class EBalloonFlags { bfNone, bfInfo, bfWarning, bfError };

    explicit TTrayIcon(const QIcon& defaultIcon, QObject* parent = nullptr);
    ~TTrayIcon() override;

    void SetVisible_b8p(bool visible);
    bool Visible_b8p() const { return Visible_b8m; }
    void SetHint_s16p(const QString& hint);
    // What the tray shows as the hint: the hint cut to what the tray keeps.
    QString Tip() const;
    void SetBalloonHint_s16p(const QString& text) { BalloonHint_s16m = text.left(kBalloonTextLimit); }
    void SetBalloonTitle_s16p(const QString& title) { BalloonTitle_s16m = title.left(kBalloonTitleLimit); }
    void SetBalloonTimeout_n32p(int ms) { BalloonTimeout_n32m = ms; }
    void SetBalloonFlags_e8p(EBalloonFlags flags) { BalloonFlags_e8m = flags; }
    void ShowBalloonHint();
    void SetDefaultIcon_uip(const QIcon& icon);
    void SetAnimateIconList(const QList<QIcon>& icons);
    void SetAnimate_b8p(bool animate);
    void SetAnimateInterval_u32p(int ms);
    int AnimateInterval_u32p() const;
    bool Animating() const;  // the animation timer runs
    int CurrentIconIndex_u8p() const { return CurrentIconIndex_u8m; }
    void AnimateNextIcon();
    QSystemTrayIcon* Icon() const { return tray_; }

    std::function<void()> OnClick, OnDblClick, OnAnimate;
    // The context button, at the cursor position.
    std::function<void(const QPoint& at)> OnRightMouseUp;

private:
    void Refresh();
    void FollowVisibility();

    bool Animate_b8m = false;
    QString BalloonHint_s16m, BalloonTitle_s16m, Hint_s16m;
    EBalloonFlags BalloonFlags_e8m = EBalloonFlags::bfNone;
    int BalloonTimeout_n32m = 10000;
    QIcon Icon_uim, DefaultIcon_uim;
    int CurrentIconIndex_u8m = 0;
    QList<QIcon> AnimateIconList_auim;
    bool Visible_b8m = false;
    QTimer* Timer_tm = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
};

}  // namespace screencaster
