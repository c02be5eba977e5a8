#pragma once
// The logo that stands in the wall's top-right corner while the host is
// minimised; a double-click brings the wall back. It comes to the front
// every 6 s while shown, since other programs' windows may cover it. Main
// thread only.
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>

#include "common/config/logo_container.h"
#include "host/viewers/geometry/rect.h"

// The sign's size for a logo: 100 x 100 for a square; else the short side is
// 88 while the long side is less than twice it, 64 beyond, and the long side
// keeps the logo's ratio (truncated). A logo without size counts as square.
QSize minimisedSignSize(uint32_t logoWidth, uint32_t logoHeight);

class TMinisizeSystemSingForm : public QWidget {
public:
    struct Hooks {
        std::function<viewers::TRect()> wallRect;  // the limit rectangle while limited, else the wall
        std::function<void()> restoreWall;         // main form to normal, viewers shown
    };

    TMinisizeSystemSingForm(const common::LogoPicture& logo, Hooks hooks);

    // Sizes and places the sign anew, shows it and starts the 6 s raise.
    void ShowSign();
    void CloseSign();
    bool Raising() const { return Timer1_.isActive(); }
    const QLabel& Logo_Image_tc() const { return logoImage_; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void setColor(int32_t color);

    Hooks hooks_;
    QSize logoSize_;
    QLabel logoImage_;
    QTimer Timer1_;
};
