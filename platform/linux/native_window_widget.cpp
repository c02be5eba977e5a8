// Apart from the Xlib half: Xlib's macros (Bool, Status, CursorShape) break Qt's headers.
#include <QGuiApplication>
#include <QWidget>

#include "platform/native_window.h"

namespace platform {

uint64_t nativeWindowIdOf(const QWidget* widget) {
    if (!widget || QGuiApplication::platformName() != QLatin1String("xcb")) return 0;
    if (!widget->isWindow() && !widget->testAttribute(Qt::WA_NativeWindow)) return 0;
    return static_cast<uint64_t>(widget->winId());
}

}  // namespace platform
