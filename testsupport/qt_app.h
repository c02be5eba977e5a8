#pragma once
// The Qt application of a test process: one per process, made on first use (a
// widget application, on Qt's offscreen platform unless one is chosen, so that
// widget and non-widget cases can share one process), and a wait that keeps
// its event loop turning.
#include <QApplication>
#include <QCoreApplication>

#include <chrono>
#include <cstdlib>
#include <functional>

#include "testsupport/wait.h"

namespace testsupport {

inline char** qtArguments(int& argc) {
    static char name[] = "wall_tests";
    static char* argv[] = {name, nullptr};
    argc = 1;
    return argv;
}

inline QApplication& guiApp() {
    static int argc = 1;
    // Held for the whole process: the application lives until the end.
    static QApplication* instance = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QApplication(argc, qtArguments(argc));
    }();
    return *instance;
}

inline QCoreApplication& coreApp() { return guiApp(); }

// Delivers posted events while waiting, as the programs' main loops do.
inline bool waitDelivering(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    if (!QCoreApplication::instance()) coreApp();
    return waitFor(
        [&] {
            QCoreApplication::processEvents();
            return condition();
        },
        timeout);
}

}  // namespace testsupport
