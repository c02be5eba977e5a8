/*
 * Docks a foreign window into a native panel inside a viewer and keeps it there until stopped.
 * start builds the panel, docks, then adds cover, toolbar and, with a capture width above 0, the
 * capture side. From then on a one-second timer, the viewer's resize events and the edit toggles
 * change the state, and publishCapture hands the capture thread a fresh copy of it. That thread
 * answers through the inbox registered under id_, which leads back to SwitchDockMode and
 * showCapture on the main thread. stop undoes it all in an order that matters, since windows are
 * parented in one another.
 */
#include "host/contents/docker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>

#include "host/contents/player_launcher.h"
#include "host/panel/kit/image.h"
#include "host/panel/kit/language_text.h"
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
    // The launcher pointer is captured by value, so the hook does not depend on env outliving the
    // docker. The start time goes along with the pid because a pid alone may be reused by another
    // process; if it can't be read, nothing is ended.
    h.endProgram = [launcher](int pid) {
        const auto started = platform::processStartTime(pid);
        if (launcher && started) launcher->endAfterGrace({pid, *started});
    };
    return h;
}

}  // namespace

TDocker::TDocker(const ProxyEnvironment& env)
    : docked_(hooksOf(env)),
      captureWidth_(env.dockerCaptureWidth),
      captureKind_(env.captureKind),
      language_(env.language),
      keeper_(env.launcher, {"docked program", "", [this] { return redock(); }, {}, {}, {}, false},
              reportsToViewer([this] { return owner_; }, this)) {
    monitor_.setInterval(1000);
    QObject::connect(&monitor_, &QTimer::timeout, this, [this] { monitorStep(); });
    id_ = registerDockerInbox({[this] { SwitchDockMode(); }, [this](const QImage& image) { showCapture(image); }});
}

TDocker::~TDocker() {
    // Unregistered first: a switch or picture still queued then finds no inbox and is dropped
    // instead of reaching a half-destroyed docker.
    unregisterDockerInbox(id_);
    stop();
}

// Refuses when a panel already exists, so a second start needs a stop in between. On failure the
// panel is deleted again and nothing is left to stop.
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
    // Cleared before the toolbar is made: its constructor sets the button's picture, and that is
    // skipped while closed() answers true, as it does after a stop.
    closed_ = false;
    const auto host = uint64_t(panel_->winId());
    // A viewer not laid out yet may be 0 wide or high; the docked window still gets at least 1 by
    // 1.
    const int w = std::max(1, viewer.width()), h = std::max(1, viewer.height());
    bool docked = false;
    owner_ = &viewer;
    windowLost_ = 0;
    if (r.subKind == viewers::kSubKindDockedApp) {
        // Kept as a member because redock starts the same program again from it.
        app_ = {r.appId, std::filesystem::path(r.program), r.parameters, r.alarm};
        docked = docked_.DockApp(app_, host, w, h);
        // Its program ended, it is started and docked again as asked.
        if (docked) keeper_.watch({docked_.processId(), platform::processStartTime(docked_.processId()).value_or(0)});
    } else {
        docked = docked_.DockWindow(r.windowHandle, host, w, h);
    }
    if (docked) monitor_.start();
    if (!docked) {
        delete panel_;
        panel_ = nullptr;
        viewer_ = nullptr;
        return false;
    }
    makeCoverAndToolbar();
    viewer.installEventFilter(this);
    if (captureWidth_ > 0) makeCapture();
    return true;
}

// The order counts. The keeper goes first so it cannot redock a program that is being let go;
// endCapture needs panel_ and viewer_ to move the window back; Undock comes before the deletes, as
// destroying a parent window destroys its children too.
void TDocker::stop() {
    keeper_.release();
    monitor_.stop();
    closed_ = true;
    if (toolbar_) toolbar_->stopTimer();
    endCapture();
    docked_.Undock();
    delete captureHost_;  // only once the docked window is out of it
    captureHost_ = nullptr;
    cover_.reset();
    toolbar_.reset();
    if (viewer_) viewer_->removeEventFilter(this);
    delete panel_;
    panel_ = nullptr;
    viewer_ = nullptr;
    editing_ = false;
}

// editing_ changes before the rest, because the button's picture, its hint and the published state
// are read from it. With editing on, PointerAt refuses to bring the bar back, so it stays away
// until editing ends. If the docker was capturing, the thread now finds it no longer small and
// asks to switch back.
bool TDocker::startClientEdit() {
    if (!docked_.Docked_b8p()) return false;
    editing_ = true;
    showCover(false);
    if (toolbar_) {
        toolbar_->RefreshEditPicture();
        toolbar_->HideToolBar();
        toolbar_->bar().hide();
    }
    publishCapture();
    if (docked_.DockType_u8p() == DockType::Window) platform::focusForeignWindow(docked_.window());
    return true;
}

bool TDocker::stopClientEdit() {
    if (!docked_.Docked_b8p()) return false;
    editing_ = false;
    showCover(true);
    if (toolbar_) {
        toolbar_->RefreshEditPicture();
        toolbar_->HideToolBar();
    }
    publishCapture();
    return true;
}

// Returns false throughout, so it watches events without keeping them from their receivers. The
// copy fills the viewer from its top left corner, so its positions can be passed on as viewer
// positions.
bool TDocker::eventFilter(QObject* watched, QEvent* event) {
    // While capturing, the copy stands where the cover lay.
    if (watched == capturePanel_ && toolbar_ &&
        (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress))
        toolbar_->PointerAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    if (watched == viewer_ && event->type() == QEvent::Resize && panel_) {
        panel_->setGeometry(viewer_->rect());
        if (capturePanel_) capturePanel_->setGeometry(viewer_->rect());
        // While capturing, the docked window keeps the size of its capture host; leaveCapture
        // gives it the viewer's size of that moment.
        if (!capturing_) docked_.resize(viewer_->width(), viewer_->height());
        publishCapture();
    }
    return false;
}

void TDocker::makeCoverAndToolbar() {
    // In the docker's own window, where the toolkit hands its events on to the viewer.
    cover_ = std::make_unique<TContentCover>(*panel_);
    // Hover moves too: the slid-out toolbar's strip comes back under the pointer.
    panel_->setMouseTracking(true);
    cover_->pointerMoved = [this](QPoint at) {
        // The cover exists before the toolbar does, hence the check.
        if (toolbar_) toolbar_->PointerAt(at);
    };
    DockerToolbarActions a;
    a.editToggle = [this] { toggleEdit(); };
    a.editing = [this] { return editing_; };
    a.closed = [this] { return closed_; };
    a.mouse = [this](QMouseEvent& e, QWidget& from) { forwardToViewer(e, from); };
    if (language_) a.text = [language = language_](int32_t item) { return panel::languageText(language, item); };
    toolbar_ = std::make_unique<TDockerToolbar>(viewer_, std::move(a));
    toolbar_->ShowToolBar();
}

bool TDocker::setToolbarVisible(bool shown) {
    if (!toolbar_) return false;
    toolbar_->SetVisible_Toolbar_b8p(shown);
    return true;
}

// The viewer's resize: the toolbar comes back to the top of the new size.
void TDocker::refreshToolbar() {
    if (toolbar_ && viewer_ && viewer_->width() > 0 && viewer_->height() > 0) toolbar_->RefreshToolBar();
}

void TDocker::showCover(bool shown) {
    if (cover_) cover_->setShown(shown);
}

// Entering edit mode is refused while the viewer or its case is cycling, but leaving it is not.
// The cast holds because viewer_ is set from a TWindowViewer in start. After leaving, the bar
// slides out at once; after entering it stays, as its timer does not hide it while editing.
void TDocker::toggleEdit() {
    if (!toolbar_ || !docked_.Docked_b8p() || toolbar_->Moving_b8p()) return;
    if (!editing_) {
        auto* viewer = static_cast<viewers::TWindowViewer*>(viewer_);
        const auto& caseCycling = viewer->context().links.caseCycling;
        if (viewer->Cycling_b8p() || (caseCycling && caseCycling())) return;
    }
    editing_ = !editing_;
    toolbar_->RefreshEditPicture();
    showCover(!editing_);
    if (!editing_) toolbar_->HideToolBar();
    publishCapture();
}

void TDocker::BringToFront() {
    if (!panel_) return;
    // Panel first, bar last, so the bar ends up above it.
    panel_->raise();
    showCover(!editing_);
    if (toolbar_) toolbar_->bar().raise();
    if (docked_.Docked_b8p() && docked_.DockType_u8p() == DockType::Window)
        platform::focusForeignWindow(docked_.window());
}

void TDocker::SendToBack() {
    // The reverse order of BringToFront: the panel is lowered last and so lies beneath the bar.
    if (toolbar_) toolbar_->bar().lower();
    if (panel_) panel_->lower();
}

// The toolbar's presses and moves that are not its own reach the viewer as
// if the toolbar were not there, so a click on it still selects the viewer.
void TDocker::forwardToViewer(QMouseEvent& e, QWidget& from) {
    if (!viewer_) return;
    // Goes through global coordinates, since the bar and its button have origins of their own.
    // sendEvent delivers before it returns, so the copy may live on the stack.
    const QPointF at = viewer_->mapFromGlobal(from.mapToGlobal(e.position()));
    QMouseEvent copy(e.type(), at, e.globalPosition(), e.button(), e.buttons(), e.modifiers());
    QCoreApplication::sendEvent(viewer_, &copy);
}

// A program that replaced its window maps the new one above the cover.
// A desktop window that is gone (its program ended) cannot be started
// again: the viewer shows why.
void TDocker::monitorStep() {
    if (docked_.DockType_u8p() == DockType::Window) {
        if (docked_.window() && platform::foreignWindowRect(docked_.window())) {
            // One failed look is forgiven: the count restarts when the window is found again.
            // Comparing with exactly 2 reports a loss once, on the second miss in a row, and not
            // again on the third or later.
            windowLost_ = 0;
        } else if (++windowLost_ == 2 && owner_) {
            owner_->contentGaveUp(this, u"the window is gone");
        }
        return;
    }
    // The handle is compared around the call to notice a replaced window. The state is published
    // afterwards because the handle itself may be the source the capture thread copies.
    const uint64_t before = docked_.window();
    docked_.MonitorDockApp();
    if (docked_.window() != before && !editing_) showCover(true);
    publishCapture();
}

// The keeper's way to start the program again, in the panel that is still there. An empty result
// means nothing was started; a start time of 0 means the process runs but its time could not be
// read.
RStartedChild TDocker::redock() {
    if (!panel_ || !viewer_) return {};
    docked_.Undock();  // what is left of the old one
    const int w = std::max(1, viewer_->width()), h = std::max(1, viewer_->height());
    if (!docked_.DockApp(app_, uint64_t(panel_->winId()), w, h)) return {};
    if (!editing_) showCover(true);
    const int pid = docked_.processId();
    return {pid, platform::processStartTime(pid).value_or(0)};
}

void TDocker::makeCapture() {
    capturePanel_ = new panel::TImage(viewer_);
    capturePanel_->setScaledContents(true);
    capturePanel_->setMouseTracking(true);
    capturePanel_->installEventFilter(this);
    capturePanel_->setGeometry(viewer_->rect());
    capturePanel_->hide();
    capture_ = std::make_unique<TThread_CaptureDocker>(captureWidth_, id_);
    // Until this first publish the thread holds a default state, which is not parented and so
    // leaves it idle.
    publishCapture();
}

// Joined before anything it reads is undone.
void TDocker::endCapture() {
    capture_.reset();
    // Uses panel_ and capturePanel_, so it runs before the copy is deleted. A picture still queued
    // at this point is ignored by showCapture, which checks both capturing_ and the pointer.
    if (capturing_) leaveCapture();
    capturing_ = false;
    delete capturePanel_;
    capturePanel_ = nullptr;
}

// To be called after a change to anything copied here: the thread sees no other state of the
// docker. The source is the docked window itself if that can be captured directly, otherwise the
// host around it, or 0 before a host is made.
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
    // Worked out anew, as things may have changed since the thread asked. With a capture width of
    // 400, a viewer 399 wide is small and one of 400 is not. A repeated request finds capturing_
    // equal to small and does nothing.
    const bool small = !editing_ && viewer_->width() < captureWidth_;
    if (capturing_ == small) return;
    if (capturing_) {
        leaveCapture();
        // If enterCapture fails, capturing_ stays false and the thread asks again on a later pass.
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
    // At most 1920 by 1080. A background of 2560 by 1440 at 0,0 gives the centred position
    // 320,180; in the other case, on a desktop starting at 0, the host's left edge is at -3840 and
    // its right edge near -1920.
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
    // Moved before the viewer's widgets change, so on failure hiding the host is enough and the
    // panel still shows the docked window.
    if (!docked_.moveToHost(uint64_t(captureHost_->winId()), width, height)) {
        captureHost_->hide();
        return false;
    }
    captureHost_->lower();
    background->raise();
    capturePanel_->setGeometry(viewer_->rect());
    capturePanel_->show();
    capturePanel_->lower();
    // The cover goes out of sight along with the panel, which is why the event filter takes
    // pointer moves from the copy.
    panel_->hide();
    return true;
}

// Needs panel_ and viewer_, and leaves capturing_ for the caller to clear. The host is hidden only
// after the docked window was asked to move out, and is kept for the next capture.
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
