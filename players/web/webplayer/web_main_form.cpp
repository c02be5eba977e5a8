/*
 * Shows one web page in a frameless window that is either on its own over the wall or docked as a
 * child of the viewer's play window. The work goes in steps that arrive as posted messages:
 * event() hands them to table_, and pageCommand() loads, fits, docks or restores a saved position.
 * A load undocks the form first; Loaded_Url_b8m falls when loading starts and rises in
 * navigationComplete(), and fitting and saved positions wait for it. The pending login and the
 * scroll step are shared under a mutex and an atomic, while widgets and timers are worked on the
 * form's own thread.
 */
#include "players/web/webplayer/web_main_form.h"

#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>

#include <cmath>

#include "players/web/webplayer/web_page_controler.h"
#include "players/web/webplayer/web_player_link.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/log.h"
#include "platform/native_window.h"
#include "platform/text.h"
#include "platform/window_geometry.h"

namespace webplayer {

namespace {

const platform::Log gLog("webplayer");
constexpr int kScrollBarRoom = 18;
constexpr int kScrollPixels = 5;
constexpr double kZoomMax = 5.0, kZoomMin = 0.25, kZoomStep = 0.1;

// A page that opens its new windows in place: the web player shows one page.
class InPlacePage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;
    // Returning this page makes the engine load the new window's address here, replacing the page
    // shown.
    QWebEnginePage* createWindow(WebWindowType) override { return this; }
};

}  // namespace

TMainForm::TMainForm(const RWebPlayerLine& line, std::filesystem::path folder)
    : line_(line), folder_(std::move(folder)), positions_(folder_ / "Pos"),
      hiddenList_(folder_ / "HS" / "URLL.ifm") {
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    setWindowTitle(QString::fromStdU16String(line.caption));
    setAttribute(Qt::WA_NativeWindow);
    setStyleSheet(QStringLiteral("background: #092C60;"));
    resize(878, 634);
    UpdateKind_u8m = platform::IniFile(folder_ / "Config.ini").ReadInteger("WEB", "KIND", 0);
    WebBrowser_ = new QWebEngineView(this);
    WebBrowser_->setPage(new InPlacePage(WebBrowser_));
    // Right and Bottom hold the width and height in sourceRect, so they go in as a size.
    WebBrowser_->setGeometry(0, 0, line.sourceRect.Right, line.sourceRect.Bottom);
    // Input reaches the page only while the host's edit mode is on.
    WebBrowser_->setEnabled(false);
    QWebEnginePage* page = WebBrowser_->page();
    // The load timer keeps running: a page that never finishes still docks
    // when it ends, rather than staying a window of its own over the wall.
    connect(page, &QWebEnginePage::loadStarted, this, [this] { Loaded_Url_b8m = false; });
    // A failed load docks at once instead of waiting for the timer, and leaves Loaded_Url_b8m
    // false, so kStepFit does nothing for it. A good load doesn't dock here; it only reports
    // through navigationComplete().
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        UpateURL_Timer_tc.stop();
        if (!ok) {
            if (!Docked_b8m) platform::postMessage(this, kMsgPageCommand, 0, kStepDock);
            return;
        }
        navigationComplete(WebBrowser_->url());
    });
    ScrollTimer_.setInterval(100);
    connect(&ScrollTimer_, &QTimer::timeout, this, [this] { scrollTick(); });
    UpateURL_Timer_tc.setInterval(3000);
    UpateURL_Timer_tc.setSingleShot(true);
    connect(&UpateURL_Timer_tc, &QTimer::timeout, this,
            [this] { platform::postMessage(this, kMsgPageCommand, 0, kStepDock); });
    // The product is taken in 64 bits and capped to what the timer's int holds: 3,000,000 seconds
    // would be 3,000,000,000 ms and becomes 2,147,483,647.
    Update_Timer_tc.setInterval(static_cast<int>(std::min<uint64_t>(line.updateSeconds * 1000ull, INT32_MAX)));
    connect(&Update_Timer_tc, &QTimer::timeout, this, [this] { WebBrowser_->reload(); });

    table_.route(kMsgPageCommand, [this](platform::MessageEvent& e) { pageCommand(e.wParam(), e.lParam()); });
    // lParam -1 removes the controller and 0 builds one. An id of 0 or of all ones counts as no
    // controller, and nothing is built.
    table_.route(kMsgPageControler, [this](platform::MessageEvent& e) {
        if (e.lParam() == -1) return RemoveControler();
        if (e.lParam() != 0 || !link_) return;
        const uint64_t id = link_->controlerId();
        if (id != 0 && id != ~0ULL) SetControlerParent(link_->controlerWindow());
    });
    table_.route(kMsgApplyPosition, [this](platform::MessageEvent& e) {
        if (auto* file = e.payloadAs<std::filesystem::path>()) applyPositionFile(*file);
    });
}

TMainForm::~TMainForm() = default;

uint64_t TMainForm::windowId() const { return platform::nativeWindowIdOf(this); }

bool TMainForm::event(QEvent* e) {
    if (table_.dispatch(e)) return true;
    return QWidget::event(e);
}

// Wraps the foreign window on first use and keeps the wrapper. Until this form has a native window
// of its own the result is null, and dock() then places the form by screen coordinates.
QWindow* TMainForm::playWindow() {
    if (!playWindow_ && line_.playWindow != 0 && windowHandle() &&
        platform::nativeWindowIdOf(this) != 0)
        playWindow_ = QWindow::fromWinId(static_cast<WId>(line_.playWindow));
    return playWindow_;
}

// The toolkit knows nothing of a foreign window's size: the X server is asked.
QSize TMainForm::playSize() const {
    if (const auto g = platform::windowGeometry(line_.playWindow)) return {g->width, g->height};
    // Without an answer from the server, the width and height of the command line stand in.
    return {line_.sourceRect.Right, line_.sourceRect.Bottom};
}

// With hidden scroll bars the area is 18 pixels larger each way, so 640x480 becomes 658x498. Once
// docked, the play window clips the surplus, and the bars with it.
QRect TMainForm::browserRect() const {
    QSize s = playSize();
    if (HideScrollBar_b8m) s += QSize(kScrollBarRoom, kScrollBarRoom);
    return {QPoint(0, 0), s};
}

void TMainForm::undock() {
    const auto g = platform::windowGeometry(line_.playWindow);
    const QPoint at = g ? QPoint(g->left, g->top) : QPoint(line_.sourceRect.Left, line_.sourceRect.Top);
    // The parent goes first: after that the geometry counts in screen coordinates, and the form
    // lands on the spot the play window covers.
    if (windowHandle()) windowHandle()->setParent(nullptr);
    setGeometry(QRect(at, playSize()));
    show();
    raise();
    Docked_b8m = false;
}

void TMainForm::dock() {
    const QRect r = browserRect();
    QWindow* play = playWindow();
    if (!Docked_b8m && play && windowHandle()) windowHandle()->setParent(play);
    // Inside the play window positions count from its corner, hence 0,0; without one the form
    // takes its place on the screen from the command line.
    setGeometry(play ? r : QRect(QPoint(line_.sourceRect.Left, line_.sourceRect.Top), r.size()));
    WebBrowser_->setGeometry(r);
    show();
    Docked_b8m = true;
}

void TMainForm::UpdatePage(const std::u16string& url) {
    // Starting the timer again also drops the deadline of an earlier load, so each address gets
    // its full 3 seconds before the form docks.
    UpateURL_Timer_tc.start();
    WebBrowser_->setUrl(QUrl(QString::fromStdU16String(url)));
}

void TMainForm::pageCommand(int64_t wParam, int64_t lParam) {
    switch (lParam) {
    case kStepLoad: {
        undock();
        const auto host = link_ ? link_->hostUrl() : std::nullopt;
        if (host && UpdateKind_u8m == 1) WebBrowser_->stop();
        // The host's address comes first, then the link's current one, then that of the command
        // line. loadDone() follows as soon as the load is under way, not when the page has
        // finished.
        UpdatePage(host ? *host : (link_ ? link_->currentUrl() : line_.url));
        if (link_) link_->loadDone();
        break;
    }
    case kStepFit:
        if (!Loaded_Url_b8m) break;
        // wParam 0 asks for the automatic zoom; kStepReapply sends 1 when a saved position brings
        // its own zoom, which must not be overwritten.
        fit(wParam == 0);
        dock();
        break;
    case kStepReapply: {
        const QSize s = playSize();
        const auto file = positions_.find(link_ ? link_->viewerId() : line_.viewerId, s.width(), s.height(),
                                          line_.manualCreate, WebBrowser_->url().toString().toStdU16String());
        // Posted ahead of kStepFit, so that the saved zoom and offsets are in place before the
        // form is fitted and docked.
        if (file) platform::postMessage(this, kMsgApplyPosition, 0, 0, platform::makePayload(*file));
        WebBrowser_->setGeometry(browserRect());
        if (Loaded_Url_b8m) platform::postMessage(this, kMsgPageCommand, file ? 1 : 0, kStepFit);
        break;
    }
    case kStepInput: WebBrowser_->setEnabled(wParam != 0); break;
    case kStepSavePosition: SavePagePosition(); break;
    case kStepShowScrollBars: SetScrollBarsHidden(false); break;
    case kStepHideScrollBars: SetScrollBarsHidden(true); break;
    case kStepRefresh:
        WebBrowser_->reload();
        if (link_) link_->loadDone();
        break;
    case kStepDock: dock(); break;
    default: break;
    }
}

void TMainForm::fit(bool automaticZoom) {
    const QRect r = browserRect();
    // The view gets its size before the form does; otherwise resizeEvent() would find a difference
    // and post another kStepReapply.
    WebBrowser_->setGeometry(r);
    resize(r.size());
    if (automaticZoom) autoZoomFactor();
}

void TMainForm::autoZoomFactor() {
    if (!playWindow_ && line_.playWindow == 0) return;
    const int width = playSize().width();
    if (line_.zoomOutWidth > 0 && this->width() < line_.zoomOutWidth) {
        const double factor = static_cast<double>(width) / line_.zoomOutWidth;
        if (factor != ZoomLevel_f64m) {
            ZoomLevel_f64m = factor;
            WebBrowser_->setZoomFactor(std::clamp(factor, kZoomMin, kZoomMax));
        }
    } else if (ZoomLevel_f64m != 1.0) {
        ZoomLevel_f64m = 1.0;
        WebBrowser_->setZoomFactor(1.0);
    }
}

void TMainForm::navigationComplete(const QUrl& url) {
    const std::u16string text = url.toString().toStdU16String();
    if (text.find(u"about:blank") != std::u16string::npos) return;
    if (link_ && link_->currentUrl() == link_->sourceUrl()) {
        std::optional<RAutoLogin> login;
        {
            std::lock_guard lock(loginMutex_);
            // The swap empties login_, so a login runs once and a reload doesn't send it again.
            // Only the lock's short scope touches the shared value.
            login.swap(login_);
        }
        if (login && login->armed()) {
            // The page's own script needs its moment after the load.
            const QString script = QString::fromStdU16String(autoLoginScript(*login));
            // With the form as context, the call is dropped if the form is gone before the 400 ms
            // are over.
            QTimer::singleShot(400, this, [this, script] {
                ++loginRuns_;
                runScript(script);
            });
        }
    }
    Loaded_Url_b8m = true;
    // Stopping and starting counts the reload interval anew from the end of this load.
    Update_Timer_tc.stop();
    if (line_.timedUpdate) Update_Timer_tc.start();
    if (controler_) controler_->SetURL(QString::fromStdU16String(text));
    if (link_) link_->navigationComplete(text);
}

// An address without an armed login clears the one still waiting, so it can't be filled into the
// next page.
void TMainForm::takeLogin(RSplitUrl url) {
    std::lock_guard lock(loginMutex_);
    if (url.login && url.login->armed()) login_ = std::move(url.login);
    else login_.reset();
}

void TMainForm::runScript(const QString& script) { WebBrowser_->page()->runJavaScript(script); }

// Scrolls to the absolute offsets kept here; scrolling done by the page itself is not read back.
void TMainForm::scrollPage() {
    runScript(QStringLiteral("window.scrollTo(%1, %2);").arg(DeltaX_n32m).arg(DeltaY_n32m));
}

double TMainForm::zoom() const { return WebBrowser_->zoomFactor(); }

void TMainForm::SetScrollStep(int32_t step) {
    scrollStep_.store(step);
    // A QTimer may be started and stopped only on its own thread, so this part is handed to the
    // form's. The step is stored beforehand, and the next tick reads the newest value.
    QMetaObject::invokeMethod(this, [this, step] {
        if (step == kScrollNone) ScrollTimer_.stop();
        else ScrollTimer_.start();
    });
}

void TMainForm::ZoomStep(bool in) {
    // The engine keeps its zoom as a level, so 5 reads back a hair below 5.
    constexpr double kSlack = 1e-6;
    const double z = WebBrowser_->zoomFactor();
    // The last step is cut to the limit: 4.95 goes to 5 and 0.3 goes down to 0.25.
    if (in && z < kZoomMax - kSlack) WebBrowser_->setZoomFactor(std::min(kZoomMax, z + kZoomStep));
    if (!in && z > kZoomMin + kSlack) WebBrowser_->setZoomFactor(std::max(kZoomMin, z - kZoomStep));
}

void TMainForm::ScrollBy(int32_t dx, int32_t dy) {
    // Offsets stop at 0: from 3, a step of -5 gives 0.
    DeltaX_n32m = std::max(0, DeltaX_n32m + dx);
    DeltaY_n32m = std::max(0, DeltaY_n32m + dy);
    scrollPage();
}

void TMainForm::scrollTick() {
    switch (scrollStep_.load()) {
    case kScrollRight: ScrollBy(kScrollPixels, 0); break;
    case kScrollLeft: ScrollBy(-kScrollPixels, 0); break;
    case kScrollDown: ScrollBy(0, kScrollPixels); break;
    case kScrollUp: ScrollBy(0, -kScrollPixels); break;
    case kZoomIn: ZoomStep(true); break;
    case kZoomOut: ZoomStep(false); break;
    default: break;
    }
}

void TMainForm::SavePagePosition() {
    const std::u16string url = WebBrowser_->url().toString().toStdU16String();
    if (url.empty()) return;
    RPagePosition p;
    p.x = DeltaX_n32m;
    p.y = DeltaY_n32m;
    p.zoom = WebBrowser_->zoomFactor();
    p.manualCreate = line_.manualCreate;
    const auto& r = line_.sourceRect;
    // The file takes edges, not sizes: 100,100,640,480 is saved as 100,100,740,580.
    p.viewer = {r.Left, r.Top, r.Left + r.Right, r.Top + r.Bottom};
    p.saved = dateTimeNow();
    p.url = url;
    const QSize s = playSize();
    // Saved under the viewer and the play window's present size, the same values kStepReapply
    // searches with.
    positions_.save(link_ ? link_->viewerId() : line_.viewerId, s.width(), s.height(), p);
}

void TMainForm::applyPositionFile(const std::filesystem::path& file) {
    const std::u16string location = WebBrowser_->url().toString().toStdU16String();
    // The message may arrive after another load has begun, so the page is checked again here.
    if (!Loaded_Url_b8m || location.empty() || location.find(u"about:blank") != std::u16string::npos) return;
    const auto read = platform::readFile(file, kPositionFileBytes * 2);
    if (read.status != platform::FileRead::Status::Read) return;
    const auto p = decodePagePosition(read.bytes);
    if (!p) return;
    DeltaX_n32m = std::max(0, p->x);
    DeltaY_n32m = std::max(0, p->y);
    // NaN would pass through clamp unchanged, hence the test for a finite value.
    if (std::isfinite(p->zoom) && p->zoom != WebBrowser_->zoomFactor())
        WebBrowser_->setZoomFactor(std::clamp(p->zoom, kZoomMin, kZoomMax));
    ZoomLevel_f64m = p->zoom;
    scrollPage();
}

void TMainForm::SetScrollBarsHidden(bool hidden) {
    HideScrollBar_b8m = hidden;
    const std::u16string url = link_ ? link_->currentUrl() : line_.url;
    if (hidden) hiddenList_.add(url);
    else hiddenList_.remove(url);
    // Only the view grows past the form's edges here; the form keeps its size until the next fit
    // or dock.
    WebBrowser_->setGeometry(hidden ? QRect(0, 0, width() + kScrollBarRoom, height() + kScrollBarRoom) : rect());
}

void TMainForm::ToggleScrollBars() {
    // The flag is read inside the queued call, on the form's thread, so two quick toggles cancel
    // out instead of both acting on the same old value.
    QMetaObject::invokeMethod(this, [this] { SetScrollBarsHidden(!HideScrollBar_b8m); });
}

void TMainForm::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (line_.playWindow == 0) return;
    const QRect r = browserRect();
    // Comparing sizes ends the circle: kStepReapply leads to a fit and a dock, which resize the
    // form and come back here with the view already at its size.
    if (r.size() != WebBrowser_->size()) {
        WebBrowser_->setGeometry(r);
        platform::postMessage(this, kMsgPageCommand, 0, kStepReapply);
    }
}

void TMainForm::SetControlerParent(uint32_t parentHandle) {
    // The old controller is destroyed before the new one is built; assignment alone would have
    // both alive for a moment.
    controler_.reset();
    controler_ = std::make_unique<TWEBPageControler>(*this);
    controler_->SetParentHandle(parentHandle);
    // The new controller gets the present address at once, since navigationComplete() passes on
    // only those that load later.
    controler_->SetURL(WebBrowser_->url().toString());
}

void TMainForm::RemoveControler() { controler_.reset(); }

}  // namespace webplayer
