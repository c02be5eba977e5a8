#pragma once
// The Qt application of the platform tests: one per process, made on first use,
// and a wait that keeps its event loop turning.
#include <QCoreApplication>

#include <chrono>
#include <functional>

#include "testsupport/wait.h"

namespace platformtest {

inline QCoreApplication& app() {
    // A binary that also tests widgets has made its QApplication already.
    if (QCoreApplication* made = QCoreApplication::instance())
        return *made;
    static int argc = 1;
    static char name[] = "platform_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

// Delivers posted events while waiting, as the programs' main loops do.
inline bool waitDelivering(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    app();
    return testsupport::waitFor(
        [&] {
            QCoreApplication::processEvents();
            return condition();
        },
        timeout);
}

}  // namespace platformtest
