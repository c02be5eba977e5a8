#pragma once
// The Qt application of a test process: one per process, made on first use,
// and a wait that keeps its event loop turning. guiApp is for tests of widgets
// (their binary links Qt Widgets); coreApp for everything else.
#include <QApplication>
#include <QCoreApplication>

#include <chrono>
#include <functional>

#include "testsupport/wait.h"

namespace testsupport {

inline char** qtArguments(int& argc) {
    static char name[] = "wall_tests";
    static char* argv[] = {name, nullptr};
    argc = 1;
    return argv;
}

inline QCoreApplication& coreApp() {
    static int argc = 1;
    if (!QCoreApplication::instance()) new QCoreApplication(argc, qtArguments(argc));
    return *QCoreApplication::instance();
}

inline QApplication& guiApp() {
    static int argc = 1;
    if (!QCoreApplication::instance()) new QApplication(argc, qtArguments(argc));
    return *qobject_cast<QApplication*>(QCoreApplication::instance());
}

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
