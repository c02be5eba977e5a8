#include "host/contents/docker.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

#include "host/contents/player_launcher.h"
#include "host/panel/kit/image.h"
#include "host/viewers/viewer/play_context.h"
#include "host/viewers/viewer/window_viewer.h"
#include "platform/process.h"
#include "platform/screens.h"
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

TDocker::TDocker(const ProxyEnvironment& env)
    : docked_(hooksOf(env)), captureWidth_(env.dockerCaptureWidth), captureKind_(env.captureKind) {
    monitor_.setInterval(1000);
    QObject::connect(&monitor_, &QTimer::timeout, this, [this] {
        docked_.MonitorDockApp();
        publishCapture();
    });
    id_ = registerDockerInbox({[this] { SwitchDockMode(); }, [this](const QImage& image) { showCapture(image); }});
}

TDocker::~TDocker() {
    unregisterDockerInbox(id_);
    stop();
}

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
    if (captureWidth_ > 0) makeCapture();
    return true;
}

void TDocker::stop() {
    monitor_.stop();
    endCapture();
    docked_.Undock();
    delete captureHost_;  // only once the docked window is out of it
    captureHost_ = nullptr;
    if (viewer_) viewer_->removeEventFilter(this);
    delete panel_;
    panel_ = nullptr;
    viewer_ = nullptr;
    editing_ = false;
}

bool TDocker::startClientEdit() {
    if (!docked_.Docked_b8p()) return false;
    editing_ = true;
    publishCapture();
    if (docked_.DockType_u8p() == DockType::Window) platform::focusForeignWindow(docked_.window());
    return true;
}

bool TDocker::stopClientEdit() {
    if (!docked_.Docked_b8p()) return false;
    editing_ = false;
    publishCapture();
    return true;
}

bool TDocker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == viewer_ && event->type() == QEvent::Resize && panel_) {
        panel_->setGeometry(viewer_->rect());
        if (capturePanel_) capturePanel_->setGeometry(viewer_->rect());
        if (!capturing_) docked_.resize(viewer_->width(), viewer_->height());
        publishCapture();
    }
    return false;
}

void TDocker::makeCapture() {
    capturePanel_ = new panel::TImage(viewer_);
    capturePanel_->setScaledContents(true);
    capturePanel_->setGeometry(viewer_->rect());
    capturePanel_->hide();
    capture_ = std::make_unique<TThread_CaptureDocker>(captureWidth_, id_);
    publishCapture();
}

// Joined before anything it reads is undone.
void TDocker::endCapture() {
    capture_.reset();
    if (capturing_) leaveCapture();
    capturing_ = false;
    delete capturePanel_;
    capturePanel_ = nullptr;
}

void TDocker::publishCapture() {
    if (!capture_) return;
    DockerCaptureState s;
    s.parented = viewer_ && panel_ && docked_.Docked_b8p();
    s.capturing = capturing_;
    s.coverVisible = !editing_;
    s.viewerWidth = viewer_ ? viewer_->width() : 0;
    if (docked_.DirectCaptureDockWindow_b8p())
        s.source = docked_.window();
    else if (captureHost_)
        s.source = uint64_t(captureHost_->winId());
    capture_->publish(s);
}

void TDocker::SwitchDockMode() {
    if (!viewer_ || !panel_ || !capturePanel_ || !docked_.Docked_b8p()) return;
    const bool small = !editing_ && viewer_->width() < captureWidth_;
    if (capturing_ == small) return;
    if (capturing_) {
        leaveCapture();
        capturing_ = false;
    } else if (enterCapture()) {
        capturing_ = true;
    }
    publishCapture();
}

// The docked window itself moves into a window of its own: the docker's
// native window stays the viewer's, as re-creating it would destroy what it holds.
bool TDocker::enterCapture() {
    QWidget* background = viewer_->window();
    const QRect bg = background->geometry();
    const int width = std::clamp(bg.width(), 1, 1920), height = std::clamp(bg.height(), 1, 1080);
    QPoint at;
    if (captureKind_ && captureKind_() != 0) {
        at = QPoint(bg.left() + (bg.width() - width) / 2, bg.top() + (bg.height() - height) / 2);
    } else {
        const auto desktop = platform::desktopRect();
        at = QPoint(desktop.left - 2 * width, desktop.top);
    }
    if (!captureHost_) {
        // no window manager may place it back on the desktop, nor list it
        captureHost_ = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        captureHost_->setAttribute(Qt::WA_NativeWindow);
        captureHost_->setAttribute(Qt::WA_ShowWithoutActivating);
        captureHost_->setAttribute(Qt::WA_DontCreateNativeAncestors);
        captureHost_->setAutoFillBackground(true);
        captureHost_->setStyleSheet(QStringLiteral("background: black"));
    }
    captureHost_->setGeometry(QRect(at, QSize(width, height)));
    captureHost_->show();
    if (!docked_.moveToHost(uint64_t(captureHost_->winId()), width, height)) {
        captureHost_->hide();
        return false;
    }
    captureHost_->lower();
    background->raise();
    capturePanel_->setGeometry(viewer_->rect());
    capturePanel_->show();
    capturePanel_->lower();
    panel_->hide();
    return true;
}

void TDocker::leaveCapture() {
    panel_->show();
    panel_->lower();
    docked_.moveToHost(uint64_t(panel_->winId()), std::max(1, viewer_->width()), std::max(1, viewer_->height()));
    if (capturePanel_) capturePanel_->hide();
    if (captureHost_) captureHost_->hide();
}

void TDocker::showCapture(const QImage& image) {
    if (capturing_ && capturePanel_) capturePanel_->SetPicture(image);
}

}  // namespace contents
