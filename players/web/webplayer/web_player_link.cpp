/*
 * Keeps the player in touch with three programs on the same PC over loopback UDP: the host, the
 * sub-controller and the control server. The web manager thread watches whether they are present,
 * registers with the last two and starts page loads; the heartbeat thread reports finished pages,
 * announces the player, sends heartbeats and reads commands. Work on the page is posted to the
 * form or passed through hooks, and the threads share atomics plus the address strings guarded by
 * urls_. An id of 0 means not registered, and it holds back heartbeats and reading for that
 * program.
 */
#include "players/web/webplayer/web_player_link.h"

#include <arpa/inet.h>

#include <chrono>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "common/base/web_address.h"
#include "common/net/udp_text_address.h"
#include "platform/log.h"
#include "platform/messages.h"
#include "platform/presence.h"
#include "platform/thread.h"

namespace webplayer {

namespace {

using namespace std::chrono_literals;
const platform::Log gLog("webplayer");

constexpr char kHostWindow[] = "KWX_QDMX";
constexpr char kSubControllerWindow[] = "KWX_QDMX_QFW";
constexpr char kControlServerWindow[] = "KWX_QDMX_BXOG";
constexpr char kHostMutex[] = "KWX_Qalvorend";
constexpr uint16_t kReady = 290, kUrlComplete = 291, kPlayerInfo = 479, kUrlQuery = 488, kServerCommand = 517;
constexpr size_t kReceiveBytes = 2048;
// Keeps the address answer within 2048 bytes: 1010 characters and the NUL take 2022, the head and
// the length field 26.
constexpr size_t kUrlAnswerCharacters = 1010;
constexpr int kStepPixels = 5;

// A steady clock, so setting the PC's time neither delays nor bunches the heartbeats.
uint64_t ticks() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

sockaddr_in local(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Waits in short slices so a stop request is seen.
bool pause(std::stop_token& stop, std::chrono::milliseconds total) {
    const auto until = std::chrono::steady_clock::now() + total;
    while (std::chrono::steady_clock::now() < until) {
        if (stop.stop_requested()) return false;
        std::this_thread::sleep_for(10ms);
    }
    return !stop.stop_requested();
}

// A string field: characters from offset up to the NUL or the datagram's end.
std::u16string stringFrom(std::span<const uint8_t> d, size_t offset) {
    std::u16string s;
    // Characters are little-endian pairs, and an odd last byte is ignored: from offset 26 in 31
    // bytes, the pairs at 26 and 28 are read and byte 30 is not. An offset past the end gives an
    // empty string.
    for (size_t i = offset; i + 1 < d.size(); i += 2) {
        const char16_t c = static_cast<char16_t>(d[i] | (d[i + 1] << 8));
        if (c == 0) break;
        s += c;
    }
    return s;
}

// Either the window or the mutex is enough. The mutex is tried three times, so a false answer
// takes about 300 ms and a short gap does not count as the host being gone.
bool hostAlive() {
    for (int i = 0; i < 2; ++i)
        if (platform::isWindowPresent(kHostWindow)) return true;
    for (int i = 0; i < 3; ++i) {
        if (platform::mutexExists(kHostMutex)) return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}

// Stricter than hostAlive, since a window alone does not satisfy it; it gives up after about 600
// ms.
bool hostMutexPresent() {
    for (int i = 0; i < 3; ++i) {
        if (platform::mutexExists(kHostMutex)) return true;
        std::this_thread::sleep_for(200ms);
    }
    return false;
}

}  // namespace

TWebPlayerLink::TWebPlayerLink(const RWebPlayerLine& line, uint64_t formWindow, Hooks hooks, WebPlayerPorts ports)
    : line_(line), formWindow_(formWindow), hooks_(std::move(hooks)), ports_(ports), viewerId_(line.viewerId) {
    for (TClientSocket_UDP* s : {&msgQDMX_, &msgQFW_, &msgBXOG_}) s->SetReceiveBufferSize_n32p(4 * 1024 * 1024);
    // Both start from the command line's address; hostUrl_ stays unset until the host sends one.
    sourceUrl_ = currentUrl_ = line.url;
}

TWebPlayerLink::~TWebPlayerLink() { stop(); }

void TWebPlayerLink::start() {
    manager_ = std::jthread([this](std::stop_token s) { managerLoop(s); });
    heartbeat_ = std::jthread([this](std::stop_token s) { heartbeatLoop(s); });
}

void TWebPlayerLink::stop() {
    // Both workers are asked before either is joined, so they wind down side by side. A second
    // call finds nothing to join, which lets the destructor call this again. The end hook runs on
    // a worker and must not call stop, as a thread cannot join itself.
    manager_.request_stop();
    heartbeat_.request_stop();
    if (manager_.joinable()) manager_.join();
    if (heartbeat_.joinable()) heartbeat_.join();
}

std::u16string TWebPlayerLink::currentUrl() const {
    // A copy is returned under the lock because another thread may replace the string at any
    // moment.
    std::lock_guard lock(urls_);
    return currentUrl_;
}
std::u16string TWebPlayerLink::sourceUrl() const {
    std::lock_guard lock(urls_);
    return sourceUrl_;
}
void TWebPlayerLink::setCurrentUrl(const std::u16string& url) {
    std::lock_guard lock(urls_);
    currentUrl_ = url;
}
std::optional<std::u16string> TWebPlayerLink::hostUrl() const {
    std::lock_guard lock(urls_);
    return hostUrl_;
}

std::vector<uint8_t> TWebPlayerLink::message(uint8_t mainType, uint16_t subType, uint16_t receiver, uint8_t ack,
                                             std::span<const uint8_t> body) const {
    // The size field counts head and body together: two 8-byte ids behind the 24-byte head give
    // 40.
    auto head = makeHead(mainType, subType, kComponentWebPlayer, receiver,
                         static_cast<uint32_t>(kMessageHeadSize + body.size()), kVersionServerAndPlayers);
    head.ACK_b8 = ack;
    auto out = head.bytes();
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

void TWebPlayerLink::post(int m, int64_t wParam, int64_t lParam) {
    // Without a form the step is dropped, so the link can run on its own.
    if (hooks_.form) platform::postMessage(hooks_.form, m, wParam, lParam);
}

void TWebPlayerLink::navigationComplete(const std::u16string& url) {
    // The address is stored before the flags go up, so a worker that sees a flag reads the new
    // page and not the one before.
    setCurrentUrl(url);
    newUrlComplete_.store(true);
    processHideScrollBar_.store(true);
    // The control server hears of every page; until it has given the player
    // its id the web manager keeps asking for one, so the main thread never waits here.
    if (readyBXOG_.load() && idBXOG_.load() != 0) registerAtControlServer(0, false);
}

// Callers check before they change any stored address, so a refusal leaves the page and its
// addresses as they were. The log gets the reason but not the address.
bool TWebPlayerLink::addressAllowed(const std::u16string& url) const {
    const auto result = common::checkWebAddress(url, hooks_.depot);
    if (result == common::EWebAddress::Allowed) return true;
    const std::string_view why = common::webAddressRefusal(result);
    gLog.warn("page address refused (%.*s), the page shown stays", static_cast<int>(why.size()), why.data());
    return false;
}

// ---- web manager

void TWebPlayerLink::managerLoop(std::stop_token stop) {
    platform::nameCurrentThread("web-manager");
    for (uint64_t turn = 0; !stop.stop_requested(); ++turn) {
        try {
            // Turn 0 looks at once, so the ready flags are set before the first registration;
            // after that it is every 201 turns, about two seconds when turns are short.
            if (turn % 201 == 0) managerWatch();
            // loadUrl_ is -1 when idle, 0 to load now, and above 0 the number of turns to wait: 3
            // becomes 2, 1, 0, and the fourth turn loads.
            const int8_t load = loadUrl_.load();
            if (load == 0) {
                // Reset before the wait, so a load requested while the page is still updating is
                // kept for the next turn instead of being wiped out.
                loadUrl_.store(-1);
                // Raised before the post; raised after it, it could overwrite the form's answer
                // and the loop would wait its full time of about ten seconds.
                updating_.store(true);
                post(kMsgPageCommand, 0, kStepLoad);
                for (int i = 0; i < 5001 && updating_.load() && !stop.stop_requested(); ++i)
                    std::this_thread::sleep_for(2ms);
                continue;
            }
            if (load > 0) loadUrl_.store(static_cast<int8_t>(load - 1));
            // The flag is taken down even if the page is not loaded yet; the next
            // navigationComplete raises it again.
            if (processHideScrollBar_.exchange(false)) {
                const auto url = currentUrl();
                if (!url.empty() && hooks_.pageLoaded && hooks_.pageLoaded()) {
                    if (hooks_.setScrollBarsHidden && hooks_.inHiddenList)
                        hooks_.setScrollBarsHidden(hooks_.inHiddenList(url));
                    post(kMsgPageCommand, 0, kStepReapply);
                }
            }
            // Tried each turn until an id arrives. managerWatch sets the id back to 0 when the
            // program's window goes, so a restarted program is registered with anew.
            if (readyQFW_.load() && controlerId_.load() == 0) registerAtSubController();
            if (readyBXOG_.load() && idBXOG_.load() == 0) registerAtControlServer(1, true);
        } catch (const std::exception& e) {
            // An exception leaving the thread function would end the whole process; caught here,
            // it costs one turn.
            gLog.warnEvery(30s, "web manager turn failed: %s", e.what());
        }
        std::this_thread::sleep_for(10ms);
    }
}

// The host counts as running only if both checks pass, so losing the mutex ends the player even
// while the window is there. The returns matter for an end hook that comes back.
void TWebPlayerLink::managerWatch() {
    if (!hostAlive()) {
        gLog.info("the host is gone, the web player ends");
        hooks_.end();
        return;
    }
    if (!hostMutexPresent()) {
        gLog.info("the host's mutex is gone, the web player ends");
        hooks_.end();
        return;
    }
    if (platform::isWindowPresent(kSubControllerWindow)) {
        readyQFW_.store(true);
    } else {
        readyQFW_.store(false);
        // Without this reset the loop would take the old registration as valid when the
        // sub-controller returns.
        controlerId_.store(0);
        controlerWindow_.store(0);
    }
    if (platform::isWindowPresent(kControlServerWindow)) {
        readyBXOG_.store(true);
    } else {
        readyBXOG_.store(false);
        idBXOG_.store(0);
    }
}

void TWebPlayerLink::registerAtSubController() {
    common::ByteWriter w;
    w.u64(formWindow_);
    w.u64(viewerId_.load());
    writeCountedString(w, line_.caption);
    const auto m = message(kMainQuery, kPlayerInfo, kComponentSubController, 1, w.data());
    const auto to = local(ports_.subController);
    if (managerQFW_.SendBuffer_NOCS(to, m.data(), static_cast<int32_t>(m.size())) != static_cast<int32_t>(m.size()))
        return;
    uint8_t answer[kReceiveBytes];
    sockaddr_in from{};
    const int32_t n = managerQFW_.ReceiveBuffer_NOCS(answer, sizeof answer, from, 2000);
    // A full answer is 56 bytes: the head, the window at 24, four skipped bytes, then the id at
    // 32. Anything else is ignored and the next turn asks again.
    if (n != 56) return;
    common::ByteReader r(std::span<const uint8_t>(answer, 56).subspan(24));
    const uint32_t window = r.u32();
    r.skip(4);
    const uint64_t id = r.u64();
    // The window goes in before the id, because a non-zero id marks the registration as done; the
    // form is told only when both are there.
    controlerWindow_.store(window);
    controlerId_.store(id);
    post(kMsgPageControler, 0, 0);
}

// The web manager calls this with awaitId to obtain the id. navigationComplete calls it without,
// only to report a new page, and returns as soon as the message is sent.
void TWebPlayerLink::registerAtControlServer(uint8_t ack, bool awaitId) {
    common::ByteWriter w;
    w.u64(formWindow_);
    w.u64(viewerId_.load());
    writeCountedString(w, currentUrl());
    const auto m = message(kMainQuery, kPlayerInfo, kComponentControlServer, ack, w.data());
    if (managerBXOG_.SendBuffer(local(ports_.controlServer), m.data(), static_cast<int32_t>(m.size())) !=
            static_cast<int32_t>(m.size()) ||
        !awaitId)
        return;
    uint8_t answer[kReceiveBytes];
    sockaddr_in from{};
    const int32_t n = managerBXOG_.ReceiveBuffer(answer, sizeof answer, from, 2000);
    if (n <= 0) return;
    // The id follows the head in an answer of 32 bytes. An answer of another length sets 0, which
    // makes the web manager ask again; no answer leaves the id as it is.
    idBXOG_.store(n == 32 ? common::ByteReader(std::span<const uint8_t>(answer, 32).subspan(24)).u64() : 0);
}

// ---- heartbeat worker

void TWebPlayerLink::heartbeatLoop(std::stop_token stop) {
    platform::nameCurrentThread("web-heartbeat");
    for (uint64_t turn = 0; !stop.stop_requested(); ++turn) {
        try {
            if (turn % 101 == 0) {
                auto look = [](const char* window, std::atomic<bool>& ready, uint64_t& heart) {
                    const bool present = platform::isWindowPresent(window);
                    ready.store(present);
                    // 0 stands for never sent, so the first heartbeat after the program returns
                    // does not wait out the period.
                    if (!present) heart = 0;
                };
                look(kHostWindow, readyQDMX_, heartQDMX_);
                look(kSubControllerWindow, readyQFW_, heartQFW_);
                look(kControlServerWindow, readyBXOG_, heartBXOG_);
            }
            heartbeatTurn(stop);
        } catch (const std::exception& e) {
            gLog.warnEvery(30s, "heartbeat turn failed: %s", e.what());
        }
        std::this_thread::sleep_for(10ms);
    }
}

void TWebPlayerLink::heartbeatTurn(std::stop_token& stop) {
    const bool host = readyQDMX_.load();
    if (!host && !readyQFW_.load() && !readyBXOG_.load()) return;
    // With the host absent the flag stays up, and the page is reported once the host is back. An
    // empty or blank page lowers the flag without a report.
    if (newUrlComplete_.load() && host) {
        const auto url = currentUrl();
        if (!url.empty() && url != u"about:blank") {
            common::ByteWriter w;
            w.u64(formWindow_);
            w.u64(viewerId_.load());
            writeCountedString(w, url);
            const auto m = message(kMainQuery, kUrlComplete, kComponentHost, 1, w.data());
            msgQDMX_.SendBuffer(local(ports_.host), m.data(), static_cast<int32_t>(m.size()));
        }
        newUrlComplete_.store(false);
    }
    // ready_ is 0 to announce now, above 0 to count turns down, and -1 when done. A failed try
    // sets 3, so after the pause three turns count down and the fourth tries again. Until it is -1
    // the turn ends here, with no heartbeats sent and no commands read from any of the three
    // programs.
    const int8_t ready = ready_.load();
    if (ready == 0) {
        ready_.store(host && sendReadyTwice() ? -1 : 3);
        pause(stop, 1000ms);
        return;
    }
    if (ready > 0) {
        ready_.store(static_cast<int8_t>(ready - 1));
        return;
    }
    sendHeartbeats();
    // Each socket gives at most one datagram per turn, so a burst from one program cannot keep the
    // others waiting.
    if (host && viewerId_.load() != 0) receiveFrom(msgQDMX_, 0);
    if (readyBXOG_.load() && idBXOG_.load() != 0) receiveFrom(msgBXOG_, 1);
    if (readyQFW_.load() && controlerId_.load() != 0) receiveFrom(msgQFW_, 2);
}

bool TWebPlayerLink::sendReadyTwice() {
    common::ByteWriter w;
    w.u64(formWindow_);
    w.u64(viewerId_.load());
    const auto m = message(kMainQuery, kReady, kComponentHost, 1, w.data());
    const auto to = local(ports_.host);
    const int32_t size = static_cast<int32_t>(m.size());
    // Sent twice because UDP may lose a datagram. Only the first send decides the result, and
    // success means it was handed to the socket, not that the host has it. started_ then opens the
    // way for heartbeats to the host.
    if (msgQDMX_.SendBuffer(to, m.data(), size) != size) return false;
    msgQDMX_.SendBuffer(to, m.data(), size);
    started_.store(true);
    return true;
}

void TWebPlayerLink::sendHeartbeats() {
    const uint64_t now = ticks();
    auto beat = [&](TClientSocket_UDP& s, uint16_t port, uint16_t receiver, uint64_t& last, uint64_t period) {
        // With a period of 5000 and the last beat at 10000, 14999 still waits and 15000 sends. The
        // time is noted whether or not the send worked, so a failure is not repeated every turn.
        if (last != 0 && now - last < period) return;
        common::ByteWriter w;
        w.u64(formWindow_);
        w.u64(viewerId_.load());
        const auto m = message(kMainForward, 6004, receiver, 0, w.data());
        s.SendBuffer(local(port), m.data(), static_cast<int32_t>(m.size()));
        last = now;
    };
    if (readyQDMX_.load() && started_.load() && viewerId_.load() != 0)
        beat(msgQDMX_, ports_.host, kComponentHost, heartQDMX_, 5000);
    if (readyQFW_.load() && controlerId_.load() != 0)
        beat(msgQFW_, ports_.subController, kComponentSubController, heartQFW_, 5001);
    if (readyBXOG_.load() && idBXOG_.load() != 0)
        beat(msgBXOG_, ports_.controlServer, kComponentControlServer, heartBXOG_, 5001);
}

void TWebPlayerLink::receiveFrom(TClientSocket_UDP& socket, int which) {
    uint8_t buffer[kReceiveBytes];
    sockaddr_in from{};
    const int32_t n = socket.ReceiveBuffer_NOCS(buffer, sizeof buffer, from, 1);
    // Covers a timeout or an error as well as a datagram too short for a head, so the dispatchers
    // can rely on a full head.
    if (n < static_cast<int32_t>(kMessageHeadSize)) return;
    // Commands come from this PC's own programs only.
    if (ntohl(from.sin_addr.s_addr) != INADDR_LOOPBACK) return;
    const std::span<const uint8_t> d(buffer, static_cast<size_t>(n));
    if (!RMessageHead_Head::read(d)) return;
    if (which == 0) dispatchHost(d);
    else if (which == 1) dispatchControlServer(d);
    else dispatchSubController(d, from);
}

// An address that differs from the current one is loaded whatever the kind. The same address again
// reloads the page for kind 0 and does nothing for other kinds.
void TWebPlayerLink::takeHostUrl(const std::u16string& url, uint8_t kind) {
    if (url != currentUrl()) {
        RSplitUrl split = extractAutoLoginInfo(url);
        // Copied out because split is moved into the login hook below.
        const std::u16string address = split.address;
        if (!addressAllowed(address)) return;
        // The login is handed over before the load is posted, so the form has it when the page
        // comes up.
        if (hooks_.takeLogin) hooks_.takeLogin(std::move(split));
        {
            std::lock_guard lock(urls_);
            // Only an address that had login data split off replaces the current one here;
            // otherwise the current address changes when navigationComplete reports the page.
            if (address != url) sourceUrl_ = currentUrl_ = address;
            hostUrl_ = address;
        }
        post(kMsgPageCommand, 0, kStepLoad);
        return;
    }
    if (kind == 0) {
        {
            std::lock_guard lock(urls_);
            // Refreshed only if the host has sent an address before; an unset hostUrl_ stays
            // unset.
            if (hostUrl_) hostUrl_ = url;
        }
        post(kMsgPageCommand, 0, kStepRefresh);
    }
}

void TWebPlayerLink::dispatchHost(std::span<const uint8_t> d) {
    const auto head = RMessageHead_Head::read(d);
    if (!head) return;
    if (head->MainType_e8 == kMainForward) {
        // The play's number takes bytes 32 to 35; a shorter answer carries none and is accepted
        // without a check.
        if (d.size() >= 36 && common::ByteReader(d.subspan(32)).u32() != line_.userData) {
            gLog.info("the host's heartbeat answer names another play, the web player ends");
            hooks_.end();
        }
        return;
    }
    if (head->MainType_e8 != kMainCommand) return;
    const uint8_t kind = head->Head_r.Kind_u8;
    const uint16_t sub = head->SubType_e16;
    if (sub == 700) {
        // After an address command the counter is 0, so a first close of kind 200 makes it 1 and
        // is ignored, and a second makes it 2 and ends the player. After other commands it is 200,
        // so one is enough. Closes of other kinds act at once.
        if (kind == 200 && ++alarmClose_ < 2) return;
        gLog.info("the host closes the page, the web player ends");
        hooks_.end();
        return;
    }
    if (sub == 701) {
        // The text starts at 26, behind the 24-byte head and two more bytes.
        takeHostUrl(stringFrom(d, 26), kind);
        alarmClose_ = 0;
        return;
    }
    auto step = [&](int32_t s) {
        if (hooks_.setScrollStep) hooks_.setScrollStep(s);
    };
    switch (sub) {
    case 704: post(kMsgPageCommand, 0, kStepReapply); break;
    case 705: post(kMsgPageCommand, kind, kStepInput); break;
    case 708: step(kScrollNone); break;
    case 709: step(kScrollRight); break;
    case 710: step(kScrollLeft); break;
    case 711: step(kScrollDown); break;
    case 712: step(kScrollUp); break;
    case 713: post(kMsgPageCommand, 0, kStepSavePosition); break;
    case 714: post(kMsgPageCommand, 0, kStepShowScrollBars); break;
    case 715: post(kMsgPageCommand, 0, kStepHideScrollBars); break;
    case 716:
        if (d.size() >= 32) {
            // 0 names no viewer: taking it would stop the host's commands
            // from being read at all.
            const uint64_t id = common::ByteReader(d.subspan(24)).u64();
            if (id == 0) {
                gLog.warnEvery(30s, "a new viewer id of 0 ignored");
                break;
            }
            viewerId_.store(id);
            // Makes the next turn announce the player again, now under the new id.
            ready_.store(0);
        }
        break;
    default: break;
    }
    // Sub-types not listed above get here too and also let a single close of kind 200 take effect.
    alarmClose_ = 200;
}

void TWebPlayerLink::dispatchControlServer(std::span<const uint8_t> d) {
    const auto head = RMessageHead_Head::read(d);
    if (!head || head->MainType_e8 != kMainCommand || head->SubType_e16 != kServerCommand) return;
    const int16_t command = head->Value_n16;
    const uint8_t kind = head->Head_r.Kind_u8;
    // Keeps the index into kMoves valid together with the branch for 1 to 6: command 1 is
    // kScrollRight, 6 is kZoomOut. For these, kind 0 starts the step and any other kind stops it.
    if (command < 0 || command > 8) return;
    auto step = [&](int32_t s) {
        if (hooks_.setScrollStep) hooks_.setScrollStep(s);
    };
    static constexpr int32_t kMoves[] = {kScrollRight, kScrollLeft, kScrollDown, kScrollUp, kZoomIn, kZoomOut};
    if (command == 0 && kind == 1) {
        const auto url = stringFrom(d, 50);
        if (url.empty() || !addressAllowed(url)) return;
        // Both addresses are replaced at once, without waiting for the page to finish, and the
        // text is used as sent: no login data is split off on this path.
        setCurrentUrl(url);
        {
            std::lock_guard lock(urls_);
            sourceUrl_ = url;
        }
        post(kMsgPageCommand, 0, kStepLoad);
    } else if (command >= 1 && command <= 6) {
        step(kind == 0 ? kMoves[command - 1] : kScrollNone);
    } else if (command == 7 && kind == 1) {
        post(kMsgPageCommand, 0, kStepSavePosition);
    } else if (command == 8 && kind == 1 && hooks_.toggleScrollBars) {
        hooks_.toggleScrollBars();
    }
}

void TWebPlayerLink::dispatchSubController(std::span<const uint8_t> d, const sockaddr_in& from) {
    auto head = RMessageHead_Head::read(d);
    if (!head || head->MainType_e8 != kMainQuery || head->SubType_e16 != kUrlQuery) return;
    std::u16string url = currentUrl().substr(0, kUrlAnswerCharacters);
    // The request's own head is sent back with sender and receiver turned round, so fields not set
    // here return as they came.
    head->Recevier_e16 = head->Sender_e16;
    head->Sender_e16 = kComponentWebPlayer;
    // Counts the closing NUL: 20 characters give a length of 42 and a message of 68 bytes.
    const uint16_t length = static_cast<uint16_t>(2 * url.size() + 2);
    head->Head_r.Size_u32 = 26u + length;
    common::ByteWriter w;
    head->writeTo(w);
    w.u16(length);
    w.fixedUtf16(url, url.size() + 1);
    msgQFW_.SendBuffer_NOCS(from, w.data().data(), static_cast<int32_t>(w.data().size()));
}

}  // namespace webplayer
