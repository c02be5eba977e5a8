/*
 * Receives commands on a UDP port and keeps the list of titles they create, change, raise and
 * close. The socket's listener thread parses each datagram and queues accepted commands to the
 * form's thread, where handle() finds the title and checks the limits before changing anything.
 * HandleRead leaves the list alone, which is why the list has no lock. One timer on the form's
 * thread applies the titles' moves and runs while there are titles.
 */
#include "players/small/tickerband/ticker_form.h"

#include <QGuiApplication>
#include <QMetaObject>

#include <algorithm>

#include "platform/window_shape.h"
#include "sharing/base/player_watchdog.h"

namespace ticker {

TMainForm::TMainForm(Settings settings) : settings_(std::move(settings)) {
    // Blending needs X11 and a running compositor; X11 without one falls back to shaped windows,
    // and other platforms get neither. The choice is made once and passed to each title in
    // options_.
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    options_.blended = x11 && platform::compositorRunning();
    options_.shaped = x11 && !options_.blended;
    options_.period = settings_.period;
    options_.probe = settings_.probe;
    log_.info("titles drawn %s", options_.blended ? "blended by the compositor"
                                 : options_.shaped ? "with the window shape cut to the text"
                                                   : "without a display (unseen)");
    // Qt's default coarse timer may shift its timeouts by some percent of the interval, which
    // would show as uneven motion.
    moveTimer_.setTimerType(Qt::PreciseTimer);
    moveTimer_.setInterval(settings_.period);
    QObject::connect(&moveTimer_, &QTimer::timeout, this, [this] { applyMoves(); });
}

TMainForm::~TMainForm() {
    // Commands still queued for this object do not run later: Qt discards the events posted to an
    // object when it is destroyed.
    UDPServerSocket_tm.Close();  // no post follows
    List_Scroller_tm.clear();
}

// The window is claimed only once the port takes datagrams: whoever sees the
// window sends its titles at once, and a datagram to a port not yet open is lost.
bool TMainForm::Open() {
    // Port and handler are set before Open(), since datagrams can arrive as soon as the socket is
    // open.
    UDPServerSocket_tm.SetPort_u16p(settings_.port);
    UDPServerSocket_tm.OnRead_fm = [this](uint32_t, uint8_t* data, uint32_t size, sockaddr_in& peer) {
        HandleRead(data, size, peer);
    };
    const bool opened = UDPServerSocket_tm.Open(true, settings_.bindIp);
    if (opened) {
        UDPServerSocket_tm.SetReceiveBufferSize_n32p(2 << 20);
        UDPServerSocket_tm.SetSendBufferSize_n32p(512 << 10);
    } else {
        log_.error("port %s:%u cannot be opened: running without commands", settings_.bindIp, settings_.port);
    }
    if (settings_.claimWindow) {
        presence_ = platform::WindowPresence::claim(common::kTickerWindowCaption, this);
        if (!presence_) log_.warn("the window %s is taken", common::kTickerWindowCaption);
    }
    // The result speaks for the port alone; a window already taken leaves just a warning and an
    // empty presence_.
    return opened;
}

// Listener thread: parse, then hand over; only 950 acts here, at once.
void TMainForm::HandleRead(uint8_t* data, uint32_t size, sockaddr_in&) {
    ++stats_.received;
    auto parsed = parseTickerDatagram({data, size});
    if (!parsed.command) {
        if (parsed.drop == ETickerDrop::OtherSubType) {
            ++stats_.ignored;
        } else {
            // Dropped is the total; badRecords and outOfBounds count parts of it. Other sub types
            // are counted as ignored, without a log line.
            ++stats_.dropped;
            if (parsed.drop == ETickerDrop::BadRecord) ++stats_.badRecords;
            if (parsed.drop == ETickerDrop::OutOfBounds) {
                ++stats_.outOfBounds;
                log_.warnEvery(std::chrono::seconds(30), "a title with %s dropped", parsed.why);
            } else {
                log_.warnEvery(std::chrono::seconds(30), "a datagram of %u bytes dropped (%d)", size,
                               static_cast<int>(parsed.drop));
            }
        }
        return;
    }
    if (parsed.command->command == ETickerCommand::End) {
        log_.info("told to end");
        // Runs on the listener thread, so an end command need not wait for a busy form thread. A
        // given onEnd replaces the termination.
        if (settings_.onEnd) settings_.onEnd();
        else sharing::TerminateApplication();
        return;
    }
    // The closure owns the parsed command, title included, and the queued call runs handle() on
    // the form's thread in order of arrival.
    QMetaObject::invokeMethod(this, [this, c = std::move(*parsed.command)] { handle(c); }, Qt::QueuedConnection);
}

// What all titles but `except` cover of the desktop, in pixels.
int64_t TMainForm::areaPixels(const TScrollForm* except) const {
    int64_t pixels = 0;
    for (const auto& t : List_Scroller_tm) {
        if (t.get() == except) continue;
        const QRect a = areaOf(t->title());
        // Widened before multiplying: 50000 x 50000 would overflow an int. Overlapping titles each
        // count in full.
        pixels += int64_t{a.width()} * a.height();
    }
    return pixels;
}

// A title's windows and drawing cost memory in proportion to its area: past
// the count or the pixels a wall's titles need, a new title or a larger area
// is refused and the titles shown stay as they are.
bool TMainForm::fits(const RScrollTitle_Info& info, const TScrollForm* replacing) {
    const QRect a = areaOf(info);
    // The replaced title's old area is left out. Growing from 800 x 200 to 1000 x 200 counts
    // 200000 pixels, not 360000, and a replacement is exempt from the count limit.
    const int64_t pixels = areaPixels(replacing) + int64_t{a.width()} * a.height();
    const char* why = nullptr;
    if (!replacing && List_Scroller_tm.size() >= kMaxTitles) why = "titles shown at once";
    else if (pixels > kMaxAreaPixels) why = "pixels of title areas";
    if (!why) return true;
    ++stats_.refused;
    log_.warnEvery(std::chrono::seconds(30), "title %u refused: more %s than a wall's titles take", info.Act_r.ID_u32,
                   why);
    return false;
}

void TMainForm::handle(const RTickerCommand& c) {
    ++handled_;
    switch (c.command) {
        case ETickerCommand::Create:
            // Creating an id that exists updates that title, so ids stay unique in the list.
            if (TScrollForm* t = title(c.id)) {
                if (fits(*c.title, t)) t->update(*c.title);
            } else if (fits(*c.title, nullptr)) {
                CreateTitleScroller(*c.title);
            }
            break;
        case ETickerCommand::Update:
            // The test of t comes first: with a null pointer fits() would judge the record as a
            // new title and might count a refusal.
            if (TScrollForm* t = title(c.id); t && fits(*c.title, t)) t->update(*c.title);
            break;
        case ETickerCommand::Close: CloseTitleScroller(c.id); break;
        case ETickerCommand::ToFront: BringToFront_Scroller(); break;
        case ETickerCommand::End: break;  // handled on the listener
    }
}

// The pointer stays valid until that title is closed; growth of the list moves the owning
// pointers, not the titles.
TScrollForm* TMainForm::title(uint32_t id) const {
    for (const auto& t : List_Scroller_tm)
        if (t->id() == id) return t.get();
    return nullptr;
}

void TMainForm::CreateTitleScroller(const RScrollTitle_Info& info) {
    List_Scroller_tm.push_back(std::make_unique<TScrollForm>(info, options_));
    List_Scroller_tm.back()->BringToFront();
    // Starting a running timer restarts its interval, so titles created in quick succession would
    // hold back the moves of the others.
    if (!moveTimer_.isActive()) moveTimer_.start();
}

void TMainForm::CloseTitleScroller(uint32_t id) {
    if (id == 0 || id == common::kAllTitles) List_Scroller_tm.clear();
    else std::erase_if(List_Scroller_tm, [id](const auto& t) { return t->id() == id; });
    // An unknown id removes nothing, and the timer goes on as long as a title is left.
    if (List_Scroller_tm.empty()) moveTimer_.stop();
}

void TMainForm::BringToFront_Scroller() {
    // Raised in list order, oldest first, so the newest title is raised last.
    for (const auto& t : List_Scroller_tm) t->BringToFront();
}

void TMainForm::applyMoves() {
    for (const auto& t : List_Scroller_tm) t->apply();
}

}  // namespace ticker
