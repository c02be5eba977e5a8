#pragma once
// What the main window's source files share: the window's colours and sizes,
// and small helpers for its controls. Only the window's own files include it.
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRect>

#include <cstdint>

#include "console/controls/png_button.h"
#include "console/multi/window/main_layout.h"
#include "host/panel/kit/label.h"
#include "host/panel/kit/panel.h"
#include "platform/log.h"

namespace console::window_parts {

inline const platform::Log& log() {
    static const platform::Log instance("console.window");
    return instance;
}

constexpr int32_t kFormColor = 6302729;
constexpr int32_t kEdgeColor = 15432225;
constexpr int32_t kLabelColor = 16752472;
constexpr int32_t kEditorBorderColor = 10569739;
constexpr int32_t kBlack = 0;
constexpr int32_t kFunctionButtonWidth = 192;
constexpr int32_t kFunctionButtonHeight = 63;
constexpr int32_t kFunctionButtonStep = 138;
constexpr int32_t kLogoHeight = 60;
constexpr uint8_t kBarAlphaOut = 100;
constexpr uint8_t kBarAlphaIn = 240;
constexpr int32_t kEditorHeight = 120;

// The system's colours are 0x00BBGGRR.
inline QColor bgr(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

inline void setLabelColor(TPNGButton& b, int32_t color) {
    QPalette p = b.Caption_tp()->palette();
    p.setColor(QPalette::WindowText, bgr(color));
    b.Caption_tp()->setPalette(p);
}

inline void setLabelFont(TPNGButton& b, int points, bool bold = false) {
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(points);
    f.setBold(bold);
    b.Caption_tp()->setFont(f);
}

inline QRect qrect(const common::TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }
inline QRect qrect(const RPlace& r) { return QRect(r.Left, r.Top, r.Width, r.Height); }

}  // namespace console::window_parts
