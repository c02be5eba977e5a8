/*
 * Starts one player process per page and steers it with UDP datagrams. Execute launches the player
 * on a blank page and parks the real address, which takeReady sends once the player has told where
 * it listens; from then on UpdatePage sends addresses directly. The stored peer address is the
 * switch between the two states: while its port is zero, send drops whatever it is given. The page
 * last asked for is kept as well, so that the keeper can run Execute again after the player is
 * lost. Close tells the player to end and forgets it.
 */
#include "host/contents/web_viewer.h"

#include <QMouseEvent>

#include "host/contents/web_links.h"
#include "host/contents/web_login_data.h"
#include "host/contents/web_player_commands.h"
#include "common/base/web_address.h"
#include "host/viewers/viewer/window_viewer.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/native_window.h"
#include "platform/text.h"

namespace contents {

namespace {

const platform::Log gLog("contents");
constexpr char16_t kCaptionPrefix[] = u"qvrBrowser_";
constexpr char16_t kBlank[] = u"about:blank";

// Keeps the proxy on the viewer's whole client area.
class ClientAlign : public QObject {
public:
    // Owned by the viewer through the QObject parent, so it goes when the viewer goes, and Qt then
    // drops the event filter itself. It only watches: returning false lets the parent still handle
    // its own resize.
    ClientAlign(QObject* owner, std::function<void()> relay) : QObject(owner), relay_(std::move(relay)) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize) relay_();
        return false;
    }

private:
    std::function<void()> relay_;
};

}  // namespace

// The fields are told apart by position alone, so their order and number must stay. The bounds are
// one field with commas inside: a rectangle with left 100, top 50, right 740 and bottom 410 is
// written as "100,50,640,360;".
std::string webCommandLine(const RWebCommandLine& l) {
    std::string out = ";";
    auto field = [&out](const std::string& v) { out += v + ";"; };
    field(platform::toUtf8(l.caption));
    field(std::to_string(l.viewerId));
    field(std::to_string(l.window));
    field(platform::toUtf8(l.url));
    field(std::to_string(l.kernel));
    field(std::to_string(l.userData));
    field(l.manual ? "1" : "0");
    field(std::to_string(l.bounds.Left) + "," + std::to_string(l.bounds.Top) + "," +
          std::to_string(l.bounds.Width()) + "," + std::to_string(l.bounds.Height()));
    field("0");
    field(std::to_string(l.zoomOutWidth));
    field(l.timedRefresh ? "Y" : "N");
    field(std::to_string(l.refreshSeconds));
    return out;
}

TWebViewer::TWebViewer(QWidget* parent, WebViewerServices services)
    : panel::TPanel(parent),
      services_(std::move(services)),
      keeper_(services_.launcher, {"webplayer", "the page cannot be shown",
                                   [this] {
                                       // Forgetting the old child first makes live() false, so
                                       // Execute starts a new process instead of sending an
                                       // address to the lost one.
                                       child_ = {};
                                       relaunching_ = true;
                                       const bool ok = Execute(ParentViewer_tm, requestUrl_, Kernel_u8m, update_,
                                                               updateSeconds_);
                                       relaunching_ = false;
                                       return ok ? child_ : RStartedChild{};
                                   },
                                   [this](const std::string& why) {
                                       if (reports_.lost) reports_.lost(why);
                                   },
                                   [this] {
                                       if (reports_.back) reports_.back();
                                   },
                                   [this](const std::string& why) {
                                       if (reports_.gaveUp) reports_.gaveUp(why);
                                   }}) {
    SetColor(kWebViewerColor);
    // Filled in only when the caller gave none; Execute calls it without checking.
    if (!services_.windowIdOf) services_.windowIdOf = [](const QWidget* w) { return platform::nativeWindowIdOf(w); };
    // The player docks into this panel by window id, so the panel needs a native window of its
    // own.
    setAttribute(Qt::WA_NativeWindow);
    if (parent) setGeometry(parent->rect());
    // Hover moves too: the faded toolbar's strip comes back under the pointer.
    setMouseTracking(true);
    WebToolbarActions actions;
    actions.update = [this](const QString& t) { updateButton(t.toStdU16String()); };
    actions.editButton = [this] {
        // Entering edit mode is refused while the viewer or its case is cycling; leaving it is
        // always possible.
        if (!Editing_b8m && ParentViewer_tm) {
            const auto& cycling = ParentViewer_tm->context().links.caseCycling;
            if (ParentViewer_tm->Cycling_b8p() || (cycling && cycling())) return;
        }
        setEditing(!Editing_b8m);
    };
    actions.command = [this](uint16_t c) {
        if (c == kWebShowScrollBars || c == kWebHideScrollBars) HideScrollBar_b8m = !HideScrollBar_b8m;
        send(webCommand(c));
    };
    actions.editing = [this] { return Editing_b8m; };
    actions.scrollBarsHidden = [this] { return HideScrollBar_b8m; };
    actions.pointer = services_.pointer;
    toolbar_ = std::make_unique<TWebToolbar>(parent ? parent : this, std::move(actions));
    if (parent) parent->installEventFilter(new ClientAlign(this, [this] {
        if (QWidget* p = parentWidget()) setGeometry(p->rect());
    }));
    show();
    // Over the page, under the toolbar: made once this panel's window exists.
    (void)winId();
    if (parent) CoverPanel_tm = std::make_unique<TContentCover>(*parent, this);
    else CoverPanel_tm = std::make_unique<TContentCover>(*this);
    CoverPanel_tm->pointerMoved = [this](QPoint at) { toolbar_->PointerAt(at); };
    // Raised after the cover is made, since the cover would otherwise lie above the toolbar and
    // take its clicks.
    toolbar_->raise();
    if (services_.links) services_.links->add(this);
}

// Leaves the links before anything is torn down. After an explicit Close the child is already
// empty, so nothing is closed twice.
TWebViewer::~TWebViewer() {
    if (services_.links) services_.links->remove(this);
    if (started()) Close();
}

// Stricter than started(): a child that has exited still counts as started until it is cleared,
// but not as live.
bool TWebViewer::live() const { return child_ && TPlayerLauncher::isRunning(child_); }

void TWebViewer::send(const std::vector<uint8_t>& datagram) {
    // Before the player's ready message there is nowhere to send to.
    if (PeerAddrIn_rm.sin_port == 0) return;
    UDPClient_tm.SendBuffer(PeerAddrIn_rm, datagram.data(), static_cast<int32_t>(datagram.size()));
}

// The address without the login data that may ride with it.
bool TWebViewer::addressAllowed(const std::u16string& url) const {
    const auto login = splitWebLogin(url);
    const auto result = common::checkWebAddress(login ? login->address : url, services_.depotFolder);
    if (result == common::EWebAddress::Allowed) return true;
    const std::string_view why = common::webAddressRefusal(result);
    // Logs the reason only, not the address, which may carry login data.
    gLog.warn("web viewer: page address refused (%.*s)", static_cast<int>(why.size()), why.data());
    return false;
}

// Removes the login file of the previous address first, so a viewer has at most one on disk. The
// number passed on combines counter and token: counter 7 and token 1234 give 7234. Both must
// therefore be set before this is called.
std::u16string TWebViewer::urlForPlayer(const std::u16string& url) {
    if (!loginFile_.empty()) platform::removeFile(loginFile_);
    loginFile_.clear();
    return webUrlForPlayer(url, services_.loginFolder, Counter_u32m * 1000u + token_ % 1000u, &loginFile_);
}

// With a live player this only changes the page; otherwise it starts a process. Returns false for
// a refused address, a failed start or an exception, and true does not yet mean that the page is
// visible.
bool TWebViewer::Execute(viewers::TWindowViewer* Sender, const std::u16string& Url_s16i, uint8_t Kernel_u8i,
                         bool Update_b8i, uint32_t UpdateTime_u32i) {
    try {
        if (!addressAllowed(Url_s16i)) return false;
        if (live()) {
            // Started but not ready yet: the new address replaces the waiting one, so the last
            // request wins.
            if (PeerAddrIn_rm.sin_port == 0) {
                requestUrl_ = Url_s16i;
                pendingUrl_ = urlForPlayer(Url_s16i);
                const auto login = splitWebLogin(Url_s16i);
                URL_s16m = login ? login->address : Url_s16i;
            } else {
                UpdatePage(Url_s16i, 1);
            }
            return true;
        }
        Browser_WindowHandle_u32m = 0;
        PeerAddrIn_rm = {};
        ParentViewer_tm = Sender;
        // Without a sender the bounds and viewer id set earlier stay in use.
        if (Sender) {
            const QPoint at = Sender->mapToGlobal(QPoint(0, 0));
            BoundsRect_rm = {at.x(), at.y(), at.x() + Sender->width(), at.y() + Sender->height()};
            viewerId_ = Sender->ID_u64p();
        }
        Kernel_u8m = Kernel_u8i;
        Counter_u32m = services_.nextCounter ? services_.nextCounter() : 0;
        WebCaption_s16m = kCaptionPrefix + platform::toUtf16(std::to_string(Counter_u32m));
        token_ = services_.launcher ? services_.launcher->nextUserToken() : 1;
        RWebCommandLine line;
        line.caption = WebCaption_s16m;
        line.viewerId = viewerId_;
        line.window = services_.windowIdOf(this);
        // The page follows as a command once the player is ready: a ';' in
        // it would shift every later field of the command line.
        line.url = kBlank;
        line.kernel = Kernel_u8m;
        line.userData = token_;
        line.manual = Sender && Sender->ManualCreate_b8p();
        line.bounds = BoundsRect_rm;
        line.zoomOutWidth = services_.captureWidth ? services_.captureWidth() : -1;
        line.timedRefresh = Update_b8i;
        line.refreshSeconds = UpdateTime_u32i;
        child_ = services_.launcher ? services_.launcher->start(kWebPlayerProgram, webCommandLine(line))
                                    : RStartedChild{};
        // The remembered request is overwritten only after a successful start, so a failed one
        // leaves the earlier request in place.
        if (!child_) {
            WebCaption_s16m.clear();
            return false;
        }
        requestUrl_ = Url_s16i;
        update_ = Update_b8i;
        updateSeconds_ = UpdateTime_u32i;
        // During a relaunch the keeper itself is calling and gets the new child as the return
        // value, so it is not asked to watch again.
        if (!relaunching_) keeper_.watch(child_);
        pendingUrl_ = urlForPlayer(Url_s16i);
        const auto login = splitWebLogin(Url_s16i);
        URL_s16m = login ? login->address : Url_s16i;
        toolbar_->SetAddress(QString::fromStdU16String(URL_s16m));
        return true;
    } catch (const std::exception& e) {
        gLog.warn("web viewer: start failed (%s)", e.what());
        return false;
    }
}

// The peer must be stored before sending, or send would drop the waiting address. Clearing that
// address afterwards keeps a repeated ready message from loading the page again.
void TWebViewer::takeReady(uint32_t window, const sockaddr_in& peer) {
    Browser_WindowHandle_u32m = window;
    PeerAddrIn_rm = peer;
    keeper_.heard();
    if (pendingUrl_) {
        send(webShowUrl(*pendingUrl_, 1));
        pendingUrl_.reset();
    }
}

// Leaves requestUrl_ alone: a restarted player returns to the page that was asked for, not to one
// reached by following links.
void TWebViewer::takePageLoaded(const std::u16string& url) { URL_s16m = url; }

void TWebViewer::takeHeartbeat(const sockaddr_in& peer) {
    PeerAddrIn_rm = peer;
    keeper_.heard();
}

// A refused address changes nothing, neither the page nor the one kept for a restart. The kept
// request includes the login; the address held for display does not.
void TWebViewer::UpdatePage(const std::u16string& URL_s16i, uint8_t Kind_u8i) {
    if (!addressAllowed(URL_s16i)) return;
    requestUrl_ = URL_s16i;
    send(webShowUrl(urlForPlayer(URL_s16i), Kind_u8i));
    const auto login = splitWebLogin(URL_s16i);
    URL_s16m = login ? login->address : URL_s16i;
}

// The id is stored even when no player can be told yet.
void TWebViewer::ResetViewerID(uint64_t ViewerID_u64i) {
    viewerId_ = ViewerID_u64i;
    send(webNewViewerId(ViewerID_u64i));
}

// The flag is set first because HideToolbar reads it to choose where the bar comes to rest. The
// cover goes away in edit mode so that the mouse reaches the page.
void TWebViewer::setEditing(bool on) {
    Editing_b8m = on;
    CoverPanel_tm->setShown(!on);
    toolbar_->SetEditPicture(on);
    HideToolbar();
    send(webCommand(kWebEditMode, on ? 1 : 0));
}

void TWebViewer::StartClientEdit() { setEditing(true); }
void TWebViewer::StopClientEdit() { setEditing(false); }

void TWebViewer::ShowToolbar() { toolbar_->Show(width()); }
void TWebViewer::HideToolbar() { toolbar_->Hide(width(), Editing_b8m); }

void TWebViewer::updateButton(const std::u16string& text) {
    if (text.empty() || text == kBlank) return;
    HideToolbar();
    // Falls back to a fresh start with the last viewer and kernel when the player is gone, then
    // without timed refresh.
    if (live()) UpdatePage(text, 0);
    else Execute(ParentViewer_tm, text, Kernel_u8m, false, 30);
}

// The close commands must go out before the peer is cleared. UDP may lose a datagram, so the
// command is sent three times, and endAfterGrace then sees to a child that received none. The last
// request, viewer id and kernel are kept.
void TWebViewer::Close() {
    try {
        keeper_.release();
        for (int i = 0; i < 3; ++i) send(webCommand(kWebClose));
        if (child_ && services_.launcher) services_.launcher->endAfterGrace(child_);
        if (!loginFile_.empty()) platform::removeFile(loginFile_);
        loginFile_.clear();
        child_ = {};
        Browser_WindowHandle_u32m = 0;
        PeerAddrIn_rm = {};
        Counter_u32m = 0;
        URL_s16m.clear();
        WebCaption_s16m.clear();
        pendingUrl_.reset();
    } catch (const std::exception& e) {
        gLog.warn("web viewer: close failed (%s)", e.what());
    }
}

void TWebViewer::resizeEvent(QResizeEvent* event) {
    panel::TPanel::resizeEvent(event);
    // The toolbar is null until the constructor has made it, and a resize event may come before
    // that.
    if (!toolbar_) return;
    HideToolbar();
    send(webCommand(kWebRelayout));
}

}  // namespace contents
