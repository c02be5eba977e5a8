#pragma once
// A wall for the viewer tests: a monitor layout set from code, the geometry
// measured from it, and the background with its viewers, on whatever Qt
// platform the process runs (offscreen unless a test says otherwise).
#include <gtest/gtest.h>

#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "host/viewers/tests/monitor_layouts.h"
#include "host/viewers/face/viewer_engine.h"
#include "platform/screens.h"
#include "testsupport/scratch.h"
#include "testsupport/wait.h"

namespace viewers::testing {

inline QApplication& app() {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "host_viewers_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: a GUI application torn down among the other statics at
    // exit outlives parts of its platform plugin.
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

inline bool waitDelivering(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    app();
    return testsupport::waitFor(
        [&] {
            QCoreApplication::processEvents();
            return condition();
        },
        timeout);
}

// columns x rows monitors of 1920 x 1080, row by row, the first primary.
inline std::string gridLayout(int columns, int rows) {
    std::string out;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            if (!out.empty()) out += ",";
            if (out.empty()) out += "*";
            out += "1920x1080+" + std::to_string(c * 1920) + "+" + std::to_string(r * 1080);
        }
    return out;
}

struct WallRig {
    // layout empty: the monitors the platform reports (a real X server).
    explicit WallRig(const std::string& layout, ViewerLinks links = {}, ViewerConfig config = {},
                     TWindowViewerFace::Settings face = {}) {
        app();
        if (!layout.empty()) platform::setMonitorLayout(*platform::parseMonitorLayout(layout));
        geometry = std::make_unique<TAutoAlignSplicing>(dir.path());
        geometry->Align(false);
        ViewerEngine::Settings s;
        s.background.systemDir = dir.path() / "System";
        s.background.wallColor = 0x000000FF;
        s.config = std::move(config);
        s.face = face;
        engine = std::make_unique<ViewerEngine>(*geometry, std::move(s), std::move(links));
        engine->face().Show();
        QCoreApplication::processEvents();
    }
    ~WallRig() {
        engine.reset();
        platform::clearMonitorLayout();
    }
    TWindowViewerFace& face() { return engine->face(); }
    TBackground& background() { return engine->background(); }
    const std::vector<TWindowViewer*>& viewers() { return face().WindowViewerList_tp(); }

    testsupport::ScratchDir dir;
    std::unique_ptr<TAutoAlignSplicing> geometry;
    std::unique_ptr<ViewerEngine> engine;
};

}  // namespace viewers::testing

namespace viewers {
inline void PrintTo(const RCoordinateRect& f, std::ostream* os) {
    *os << "{" << f.Left_f64 << ", " << f.Top_f64 << ", " << f.Right_f64 << ", " << f.Bottom_f64 << "}";
}
}  // namespace viewers
