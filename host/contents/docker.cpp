#include "host/contents/docker.h"

#include <QEvent>
#include <QWidget>

#include "host/contents/player_launcher.h"
#include "host/viewers/viewer/play_context.h"
#include "host/viewers/viewer/window_viewer.h"
#include "platform/process.h"
#include "platform/text.h"

namespace contents {
namespace {

DockedWindow::Hooks hooksOf(const ProxyEnvironment& env) {
    DockedWindow::Hooks h;
    h.speak = env.speak;
    TPlayerLauncher* launcher = env.launcher;
    h.endProgram = [launcher](int pid) {
        const auto started = platform::processStartTime(pid);
        if (launcher && started) launcher->endAfterGrace({pid, *started});
    };
    return h;
}

}  // namespace

TDocker::TDocker(const ProxyEnvironment& env) : docked_(hooksOf(env)) {
    monitor_.setInterval(1000);
    QObject::connect(&monitor_, &QTimer::timeout, this, [this] { docked_.MonitorDockApp(); });
}

TDocker::~TDocker() { stop(); }

bool TDocker::start(viewers::TWindowViewer& viewer, const viewers::ContentRequest& r) {
    if (panel_) return false;
    viewer_ = &viewer;
    panel_ = new QWidget(&viewer);
    panel_->setAttribute(Qt::WA_NativeWindow);
    panel_->setAutoFillBackground(true);
    panel_->setStyleSheet(QStringLiteral("background: black"));
    panel_->setGeometry(viewer.rect());
    panel_->show();
    panel_->lower();
    const auto host = uint64_t(panel_->winId());
    const int w = std::max(1, viewer.width()), h = std::max(1, viewer.height());
    bool docked = false;
    if (r.subKind == viewers::kSubKindDockedApp) {
        docked = docked_.DockApp({r.appId, std::filesystem::path(r.program), r.parameters, r.alarm}, host, w, h);
        if (docked) monitor_.start();
    } else {
        docked = docked_.DockWindow(r.windowHandle, host, w, h);
    }
    if (!docked) {
        delete panel_;
        panel_ = nullptr;
        viewer_ = nullptr;
        return false;
    }
    viewer.installEventFilter(this);
    return true;
}

void TDocker::stop() {
    monitor_.stop();
    docked_.Undock();
    if (viewer_) viewer_->removeEventFilter(this);
    delete panel_;
    panel_ = nullptr;
    viewer_ = nullptr;
    editing_ = false;
}

bool TDocker::startClientEdit() {
    if (!docked_.Docked_b8p()) return false;
    editing_ = true;
    if (docked_.DockType_u8p() == DockType::Window) platform::focusForeignWindow(docked_.window());
    return true;
}

bool TDocker::stopClientEdit() {
    if (!docked_.Docked_b8p()) return false;
    editing_ = false;
    return true;
}

bool TDocker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == viewer_ && event->type() == QEvent::Resize && panel_) {
        panel_->setGeometry(viewer_->rect());
        docked_.resize(viewer_->width(), viewer_->height());
    }
    return false;
}

}  // namespace contents
