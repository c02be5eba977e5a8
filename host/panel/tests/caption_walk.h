#pragma once
// Walks the visible captioned controls of a window (buttons, check boxes,
// radio buttons, labels) and finds those an operator cannot read: an empty
// caption, or one drawn too close to the colour behind it. Each control is
// drawn as the window shows it, once with its caption and once without; the
// pixels that differ are its text, and the strongest contrast among them
// (the WCAG ratio of their colours with and without the text) must reach
// kReadable. Parts of composite controls (spin boxes, combo boxes) and
// picture-only controls are not captions and are left out.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "host/panel/kit/button.h"
#include "host/panel/kit/image.h"

namespace paneltest {

// Black text on the panel's face reaches 10 and more, the kit's white on its
// own button face 2.4; white on white is 1. A disabled caption is greyed on
// purpose, but still seen.
constexpr double kReadable = 2.0;
constexpr double kReadableDisabled = 1.5;

inline double luminance(QRgb c) {
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

inline double contrast(QRgb a, QRgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

inline std::string describe(const QWidget& w) {
    std::string s = w.metaObject()->className();
    if (!w.objectName().isEmpty()) s += " " + w.objectName().toStdString();
    const QRect g(w.mapTo(w.window(), QPoint(0, 0)), w.size());
    s += " at " + std::to_string(g.x()) + "," + std::to_string(g.y()) + " " + std::to_string(g.width()) + "x" +
         std::to_string(g.height());
    return s;
}

inline bool insideComposite(const QWidget& w, const QWidget& top) {
    for (const QWidget* p = w.parentWidget(); p != nullptr && p != &top; p = p->parentWidget())
        if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p)) return true;
    return false;
}

// The chevron bars, picture buttons and the kit's pictures (grips among them)
// draw no caption.
inline bool pictureOnly(const QWidget& w) {
    if (dynamic_cast<const panel::TImage*>(&w)) return true;
    if (const auto* b = dynamic_cast<const panel::TButton*>(&w))
        return b->OwnerDraw_b8p() && (b->DrawKind_e8p() == panel::E_Button_DrawKind_SimpleOnOffBar ||
                                      (b->DrawKind_e8p() == panel::E_Button_DrawKind_Image && b->text().isEmpty()));
    if (const auto* l = qobject_cast<const QLabel*>(&w)) return !l->pixmap().isNull() || l->movie() != nullptr;
    return false;
}

inline QImage drawn(QWidget& w) {
    QWidget* window = w.window();
    return window->grab(QRect(w.mapTo(window, QPoint(0, 0)), w.size())).toImage().convertToFormat(QImage::Format_RGB32);
}

inline QString captionOf(const QWidget& w) {
    if (const auto* b = qobject_cast<const QAbstractButton*>(&w)) return b->text();
    if (const auto* l = qobject_cast<const QLabel*>(&w)) return l->text();
    return {};
}

inline void setCaption(QWidget& w, const QString& text) {
    if (auto* b = qobject_cast<QAbstractButton*>(&w)) b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(&w)) l->setText(text);
}

// One line per fault; empty when every caption reads. walked: how many
// captions were looked at.
inline std::vector<std::string> unreadableCaptions(QWidget& top, size_t* walked = nullptr) {
    std::vector<std::string> faults;
    if (walked) *walked = 0;
    for (QWidget* w : top.findChildren<QWidget*>()) {
        if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLabel*>(w)) continue;
        if (!w->isVisibleTo(&top) || w->width() <= 0 || w->height() <= 0) continue;
        if (insideComposite(*w, top) || pictureOnly(*w)) continue;
        if (walked) ++*walked;
        const QString caption = captionOf(*w);
        if (caption.trimmed().isEmpty()) {
            faults.push_back(describe(*w) + ": no caption");
            continue;
        }
        const QImage with = drawn(*w);
        setCaption(*w, QString());
        const QImage without = drawn(*w);
        setCaption(*w, caption);
        double best = 1.0;
        for (int y = 0; y < with.height() && y < without.height(); ++y)
            for (int x = 0; x < with.width() && x < without.width(); ++x)
                if (with.pixel(x, y) != without.pixel(x, y))
                    best = std::max(best, contrast(with.pixel(x, y), without.pixel(x, y)));
        if (best < (w->isEnabled() ? kReadable : kReadableDisabled))
            faults.push_back(describe(*w) + ": \"" + caption.toStdString() + "\" unreadable (contrast " +
                             std::to_string(best) + ")");
    }
    return faults;
}

}  // namespace paneltest
