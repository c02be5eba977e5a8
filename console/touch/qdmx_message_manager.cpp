/*
 * Logs in to the control server over one socket, keeps that session alive and turns the received
 * bytes into messages for the forms. Login_BXOG and Relogin_BXOG take the same path: wait out the
 * old event thread, open the socket, run exchangeLogin, then start the event service and the
 * heart. The ready message is a separate step after either of them. Received bytes go from
 * HandleRead through dispatch to post, which hands them to the main form. Logined_b8m outlives a
 * dropped link, and that is how HeartTick knows to log in again. Plain values shared between
 * threads are atomics; strings, lists and hooks each have a mutex.
 */
#include "console/touch/qdmx_message_manager.h"

#include <cstring>

#include "common/base/window_messages.h"
#include "common/config/language_manager.h"
#include "console/multi/zrpw_manager.h"
#include "console/touch/titles.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/process.h"

namespace console::touch {
namespace {

// The system's hot-light colour, the wall colour until the server says.
constexpr int32_t kHotLightColour = 0xCC6600;

// Both readers take the low byte first and work at any alignment, so they can read straight from
// the receive pool. The bytes 00 01 00 00 give 256.
uint16_t u16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t u32At(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

// Opens no connection; it only wires the socket's events and reads the last login. The later
// initialisers read settings_, so it has to stay declared before them in the class.
TQDMX_MessageManager::TQDMX_MessageManager(Settings settings)
    : settings_(std::move(settings)),
      secrets_(settings_.keyFile),
      storeFile_(settings_.storeFile.empty() ? platform::currentExecutableDir() / "Local.ifm" : settings_.storeFile),
      mainForm_(settings_.mainForm),
      WallColor_n32m(kHotLightColour) {
    // The pool gets its full length once and never grows. HandleRead works out its free room from
    // PoolLen_u32, so the two must stay equal.
    SockRecBuffer_rm.Data_pu8.assign(kPoolSize, 0);
    SockRecBuffer_rm.PoolLen_u32 = kPoolSize;
    ClientSocket_Login_tm.SetPort_u16p(kDefaultPort);
    ClientSocket_Login_tm.OnRead_fm = [this](TClientSocket_TCP& s) { HandleRead(s); };
    // closeAndWaitForService waits for this flag: without this handler, a wait after startService
    // would run to its timeout and no new login could begin.
    ClientSocket_Login_tm.OnClose_fm = [this](TClientSocket_TCP&) { serviceRunning_ = false; };
    ClientSocket_Login_tm.OnError_fm = [](TClientSocket_TCP&) {};
    auto read = loadLocalInfo(storeFile_, secrets_);
    LocalInfo_rm = std::move(read.info);
    storeNeedsRewrite_ = read.needsRewrite;
}

// The heart thread goes first. If it were still running when the link closes, its next tick could
// see a dropped link and log in again during the teardown.
TQDMX_MessageManager::~TQDMX_MessageManager() {
    {
        std::lock_guard lock(heartLock_);
        if (Thread_HeartQDMX_tm.joinable()) {
            Thread_HeartQDMX_tm.request_stop();
            Thread_HeartQDMX_tm.join();
        }
    }
    // The event thread lets go before the handlers that reach this object.
    closeAndWaitForService();
}

// An index past the last text gives an empty string. The text is returned as a copy, because a
// re-login on the heart thread may replace it once the lock is released.
std::u16string TQDMX_MessageManager::HostText(size_t index) const {
    std::lock_guard lock(infoLock_);
    return index < texts_.size() ? texts_[index] : std::u16string{};
}

// Returns a copy as well: the link's event thread changes the list whenever the host sends titles.
std::vector<common::RScrollTitle_Info> TQDMX_MessageManager::List_ScrollTitle_QDMX_tp() const {
    std::lock_guard lock(titlesLock_);
    return List_ScrollTitle_QDMX_tm;
}

RLocalInfo TQDMX_MessageManager::LocalInfo_rp() const {
    std::lock_guard lock(infoLock_);
    return LocalInfo_rm;
}

void TQDMX_MessageManager::SetStopView(std::function<void()> stopView) {
    std::lock_guard lock(stopViewLock_);
    stopView_ = std::move(stopView);
}

// Leaves Logined_b8m alone. A session that is logged in but has no active link is what HeartTick
// takes as its cue to log in again.
void TQDMX_MessageManager::closeLink() { ClientSocket_Login_tm.Close(); }

// The event thread of a closed connection still takes its last turn on the
// socket object, and would take it on the next connection: that one opens
// only once the thread has reported the close.
bool TQDMX_MessageManager::closeAndWaitForService() {
    ClientSocket_Login_tm.Close();
    const uint64_t start = platform::GetTickCount64();
    // Returns at once when no event service was started. Otherwise it looks every 5 ms and gives
    // up after 5000 ms; on false the callers do not open the socket.
    while (serviceRunning_) {
        if (platform::GetTickCount64() - start > kServiceEndTimeoutMs) {
            log_.warn("the link's event thread does not let go");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void TQDMX_MessageManager::startService() {
    // Set before the thread starts. A connection that dropped at once could otherwise clear the
    // flag first, and setting it afterwards would leave it true with no thread behind it.
    serviceRunning_ = true;
    ClientSocket_Login_tm.Active_SigleEventThread();
}

// ---- logging in

bool TQDMX_MessageManager::exchangeLogin(std::u16string_view user, std::u16string_view password) {
    auto& link = ClientSocket_Login_tm;
    // The event thread of the closed connection may still take a turn on
    // the new one: the reply is this exchange's alone.
    exchanging_ = true;
    // Clears the flag on every way out, exceptions included. Left set, it would make HandleRead
    // ignore all later traffic.
    struct Done {
        std::atomic<bool>& flag;
        ~Done() { flag = false; }
    } done{exchanging_};
    const auto fail = [&](const char* why) {
        log_.warn("login to %s: %s", link.Host_s8p().c_str(), why);
        link.Close();
        return false;
    };
    const auto request = loginRequest(user, password);
    if (link.SendBuf(request.data(), static_cast<int32_t>(request.size())) != static_cast<int32_t>(request.size()))
        return fail("the request was not sent");
    // The head is read first because only it tells how long the rest of the reply is.
    std::vector<uint8_t> head(kMessageHeadSize);
    if (!link.Receive_AppointSizeData(head.data(), kMessageHeadSize, kReplyTimeoutMs)) return fail("no reply");
    const auto h = RMessageHead_Head::read(head);
    if (!h || h->MainType_e8 != kMainSession || h->SubType_e16 != 1) return fail("refused");
    const uint32_t size = h->Head_r.Size_u32;
    // Size_u32 counts the head too. The lower bound keeps the subtraction below from wrapping
    // round, and the upper one keeps a false head from asking for a huge buffer: 65536 passes,
    // 65537 is refused.
    if (size < kMessageHeadSize + kLoginBodyFixedSize || size > kLoginReplyLimit) return fail("a reply of a wrong size");
    std::vector<uint8_t> body(size - kMessageHeadSize);
    if (!link.Receive_AppointSizeData(body.data(), static_cast<int32_t>(body.size()), kReplyTimeoutMs))
        return fail("the reply broke off");
    const auto reply = parseLoginBody(body);
    if (!reply) return fail("a reply without its fields");
    // Nothing is taken over until the whole reply has been parsed, so a failed exchange leaves the
    // values of the earlier session in place.
    LoginID_u64m = reply->LoginID_u64;
    AppKind_u8m = reply->AppKind_u8;
    DktKind_u8m = reply->DktKind_u8;
    RegDevKind_u8m = reply->RegDevKind_u8;
    HideSplitLine_b8m = reply->HideSplitLine_u8 != 0;
    CaseCycling_b8m = reply->CaseCycling_u8 != 0;
    CaseCycleKind_u8m = reply->CaseCycleKind_u8;
    ViewerColor_n32m = reply->ViewerColor_n32;
    WallColor_n32m = reply->WallColor_n32;
    {
        std::lock_guard lock(infoLock_);
        texts_ = reply->Texts;
    }
    // Bytes of a dropped link never reach the new one.
    SockRecBuffer_rm.Offset_u32 = SockRecBuffer_rm.Size_u32 = 0;
    return true;
}

// On success LoginReady_b8m is still false; it turns true once sendReady gets its message out.
// Failures of every kind come back as false, with the reason in the log.
bool TQDMX_MessageManager::Login_BXOG(const std::string& Addr_s8i, uint16_t Port_u16i, std::u16string UserName_s16i,
                                      std::u16string Password_s16i) {
    try {
        auto& link = ClientSocket_Login_tm;
        if (!closeAndWaitForService()) return false;
        link.SetPort_u16p(Port_u16i);
        link.SetHost_s8p(Addr_s8i);
        link.SetIP_s8p("");
        if (!link.Open(false, kConnectTimeoutMs)) {
            log_.warn("login to %s:%u: no connection", Addr_s8i.c_str(), Port_u16i);
            link.Close();
            return false;
        }
        link.SetRecvBufSize(kLinkBufferSize);
        link.SetSendBufSize(kLinkBufferSize);
        if (!exchangeLogin(UserName_s16i, Password_s16i)) return false;

        RLocalInfo next;
        next.Port_u16 = Port_u16i;
        // The address the socket reports is preferred, and the typed one is kept when it reports
        // none. The IP was emptied before Open, so one from an earlier connection is not picked up
        // here.
        next.Addr_ac8 = link.IP_s8p().empty() ? Addr_s8i : link.IP_s8p();
        next.UserName_ac16 = std::move(UserName_s16i);
        next.Password_ac16 = std::move(Password_s16i);
        // Done before the comparison, so that the value compared, the one held in memory and the
        // one written to the file all have the same form.
        next = cutLocalInfo(std::move(next));
        bool save = false;
        {
            // The lock covers the comparison and the exchange of the record, but not the file
            // write below, so readers of LocalInfo_rm do not wait for the disk.
            std::lock_guard lock(infoLock_);
            // An old store in clear is sealed now, changed or not.
            save = storeNeedsRewrite_ || !(next == LocalInfo_rm);
            LocalInfo_rm = next;
        }
        if (save) {
            // A store that cannot be written does not fail the login; the session goes on with the
            // record in memory.
            if (const int e = saveLocalInfo(storeFile_, next, secrets_); e != 0)
                log_.warn("the last login is not kept (%s)", std::strerror(e));
            else
                storeNeedsRewrite_ = false;
        }
        // Set before startHeart, since HeartTick ends its thread when it finds this flag false.
        Logined_b8m = true;
        LoginReady_b8m = false;
        startService();
        startHeart();
        return true;
    } catch (const std::exception& e) {
        log_.warn("login to %s: %s", Addr_s8i.c_str(), e.what());
        ClientSocket_Login_tm.Close();
        return false;
    }
}

// HeartTick passes true after a re-login, LoginerReady_BXOG passes false. The flag matters only
// when the send fails: it decides whether the session survives.
bool TQDMX_MessageManager::sendReady(bool keepLogin) {
    if (!Logined_b8m) return false;
    const auto ready = sessionHead(4);
    if (ClientSocket_Login_tm.SendBuf_AppointSize(ready.data(), static_cast<int32_t>(ready.size()), kSendTimeoutMs)) {
        LoginReady_b8m = true;
        return true;
    }
    closeLink();
    LoginReady_b8m = false;
    // After a re-login the next tick tries again; a failed first ready ends
    // the session.
    if (!keepLogin) Logined_b8m = false;
    return false;
}

void TQDMX_MessageManager::Heart_BXOG() {
    try {
        if (!Logined_b8m) return;
        auto& link = ClientSocket_Login_tm;
        if (!link.CheckActive()) {
            link.Close();
            return;
        }
        const auto beat = sessionHead(5);
        // A beat sent in part counts as failed, because the server would read the next message
        // from the middle of this one. Closing is all that happens here; the next HeartTick, about
        // 2000 ms later, logs in again.
        if (link.SendBuf(beat.data(), static_cast<int32_t>(beat.size())) != static_cast<int32_t>(beat.size()))
            link.Close();
    } catch (const std::exception& e) {
        log_.warn("heartbeat: %s", e.what());
    }
}

bool TQDMX_MessageManager::Relogin_BXOG() {
    {
        // The hook is copied out and called without the lock, so a slow one does not block
        // SetStopView. It runs before the checks below, even when they then find nothing to do.
        std::function<void()> stop;
        {
            std::lock_guard lock(stopViewLock_);
            stop = stopView_;
        }
        if (stop) stop();
    }
    try {
        if (!Logined_b8m) return false;
        auto& link = ClientSocket_Login_tm;
        // False means "no new login was made", which covers a link that is still active as well as
        // a failed attempt.
        if (link.CheckActive()) return false;
        if (!closeAndWaitForService()) return false;
        if (!link.Open(false, kConnectTimeoutMs)) {
            link.Close();
            return false;
        }
        link.SetRecvBufSize(kLinkBufferSize);
        link.SetSendBufSize(kLinkBufferSize);
        // Uses the login held in memory, so a re-login works even if the store could not be
        // written. Host and port are still set on the socket from Login_BXOG.
        const auto info = LocalInfo_rp();
        if (!exchangeLogin(info.UserName_ac16, info.Password_ac16)) return false;
        startService();
        startHeart();
        post(kMsgTouchRelogin);
        return true;
    } catch (const std::exception& e) {
        log_.warn("re-login: %s", e.what());
        ClientSocket_Login_tm.Close();
        return false;
    }
}

void TQDMX_MessageManager::SetClockWeatherSink(std::function<void(std::span<const uint8_t> message)> sink) {
    std::lock_guard lock(clockWeatherLock_);
    clockWeather_ = std::move(sink);
}

// ---- the heart thread

void TQDMX_MessageManager::startHeart() {
    if (!settings_.heartThread) return;
    std::lock_guard lock(heartLock_);
    // Called from the thread itself after its re-login: it runs on.
    if (heartRunning_) return;
    // heartRunning_ is already false here, and clearing it is the old thread's last step, so this
    // join is short.
    if (Thread_HeartQDMX_tm.joinable()) Thread_HeartQDMX_tm.join();  // it ended with the last session
    heartRunning_ = true;
    Thread_HeartQDMX_tm = std::jthread([this](std::stop_token stop) {
        // The first tick comes 2000 ms after the start, not at once. With last at 10000, ticks
        // begin at 12000.
        uint64_t last = platform::GetTickCount64();
        while (!stop.stop_requested()) {
            if (platform::GetTickCount64() - last < kHeartEveryMs) {
                // Sleeping in 10 ms slices lets a stop request be noticed quickly instead of after
                // a full interval.
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            // Taken before the tick, so the interval runs from start to start. A tick that spends
            // 4000 ms on a connection attempt is followed by one further tick straight away, not
            // by a backlog of missed ones.
            last = platform::GetTickCount64();
            if (!HeartTick()) break;
        }
        heartRunning_ = false;
    });
}

// A failed re-login leaves Logined_b8m true, so the pass still returns true and the next one tries
// again. The thread ends only when the session itself is over; an exception does not end it.
bool TQDMX_MessageManager::HeartTick() {
    try {
        if (Logined_b8m && !ClientSocket_Login_tm.CheckActive()) {
            closeLink();
            if (Relogin_BXOG()) sendReady(true);
        }
        if (!Logined_b8m) return false;
        Heart_BXOG();
    } catch (const std::exception& e) {
        log_.warn("heart pass: %s", e.what());
    }
    return true;
}

// ---- sending

int32_t TQDMX_MessageManager::SendDataToBXOG(const void* Data_pu8i, uint32_t Size_u32i, bool Msg_b8i) {
    // The socket takes its length as int32_t and the result is one too, so larger sizes are
    // refused before the casts.
    if (!Data_pu8i || Size_u32i == 0 || Size_u32i > INT32_MAX) return -1;
    if (Msg_b8i) {
        // Only data announced as a message has its sign checked; with Msg_b8i false the bytes go
        // out as they are.
        const auto* bytes = static_cast<const uint8_t*>(Data_pu8i);
        if (Size_u32i < 2 || u16At(bytes) != kMessageSign) return -1;
    }
    try {
        if (!ClientSocket_Login_tm.SendBuf_AppointSize(Data_pu8i, static_cast<int32_t>(Size_u32i), kSendTimeoutMs))
            return -1;
    } catch (const std::exception& e) {
        log_.warn("send: %s", e.what());
        return -1;
    }
    return static_cast<int32_t>(Size_u32i);
}

// ---- the receive side

void TQDMX_MessageManager::compact() {
    // Size_u32 is the end of the received bytes, not their count; the unread ones lie from
    // Offset_u32 up to it. With Offset 100 and Size 130, 30 bytes move to the front and Size
    // becomes 30. The ranges may overlap, hence memmove.
    auto& b = SockRecBuffer_rm;
    if (b.Size_u32 <= b.Offset_u32) {
        b.Size_u32 = b.Offset_u32 = 0;
    } else if (b.Offset_u32 > 0) {
        std::memmove(b.Data_pu8.data(), b.Data_pu8.data() + b.Offset_u32, b.Size_u32 - b.Offset_u32);
        b.Size_u32 -= b.Offset_u32;
        b.Offset_u32 = 0;
    }
}

void TQDMX_MessageManager::HandleRead(TClientSocket_TCP& link) {
    auto& b = SockRecBuffer_rm;
    if (exchanging_) return;
    try {
        compact();
        const int32_t waiting = link.ReceiveLength();
        if (waiting <= 0) return;
        const uint32_t room = b.PoolLen_u32 - b.Size_u32;
        if (room == 0) return;
        // Takes no more than fits in the pool; the rest stays in the socket for a later read.
        const int32_t got =
            link.ReceiveBuf(b.Data_pu8.data() + b.Size_u32, static_cast<int32_t>(std::min<uint64_t>(room, waiting)));
        if (got > 0) b.Size_u32 += static_cast<uint32_t>(got);
        for (;;) {
            // This subtraction cannot wrap: Offset_u32 moves by one byte only while a whole head
            // is left, and by a message's size only when all of it has arrived.
            if (b.Size_u32 - b.Offset_u32 < kMessageHeadSize) {
                compact();
                return;
            }
            const uint8_t* at = b.Data_pu8.data() + b.Offset_u32;
            const uint32_t size = u32At(at + 4);
            if (u16At(at) != kMessageSign || size < kMessageHeadSize) {
                // Out of step with the stream, the search goes on byte by byte until a sign with a
                // believable size turns up.
                ++b.Offset_u32;
                continue;
            }
            if (size > b.PoolLen_u32) {
                // It could never complete and would stall the link: closing
                // it brings a re-login.
                log_.warn("a message of %u bytes exceeds the link's pool; the link closes", size);
                b.Size_u32 = b.Offset_u32 = 0;
                link.Close();
                return;
            }
            // An unfinished message waits at the front of the pool. With 300 bytes received and a
            // first message of 100, a second of 250 would end at 350: its 200 bytes move to the
            // front and 50 are still to come.
            if (uint64_t{b.Offset_u32} + size > b.Size_u32) {
                compact();
                return;
            }
            // The span points into the pool and is valid only during this call; the next compact
            // may overwrite it.
            dispatch({at, size});
            b.Offset_u32 += size;
        }
    } catch (const std::exception& e) {
        log_.warn("host message: %s", e.what());
    }
}

void TQDMX_MessageManager::post(int message, std::vector<uint8_t> copy, bool withCopy) {
    QObject* form = mainForm_.load();
    // Without a main form the message is dropped, not queued.
    if (!form) return;
    platform::postMessage(form, message, 0, 0, withCopy ? platform::makePayload(std::move(copy)) : nullptr);
}

void TQDMX_MessageManager::dispatch(std::span<const uint8_t> message) {
    const auto head = RMessageHead_Head::read(message);
    if (!head) return;
    const auto forward = [&] { post(kMsgTouchHostMessage, {message.begin(), message.end()}, true); };
    switch (head->MainType_e8) {
        case kMainSession:
            // exchangeLogin reads the login reply itself, so session messages that arrive here are
            // not passed on.
            return;
        case 1:
            switch (head->SubType_e16) {
                case 202:
                    // The sign switches cycling off, and otherwise the low byte is the kind: -1
                    // turns it off, 3 gives kind 3, and 259 gives 3 as well.
                    if (head->Value_n16 < 0) {
                        CaseCycling_b8m = false;
                        CaseCycleKind_u8m = 0;
                    } else {
                        CaseCycling_b8m = true;
                        CaseCycleKind_u8m = static_cast<uint8_t>(head->Value_n16 & 0xFF);
                    }
                    return forward();
                case 224:
                    // A shorter message leaves the cycling state as it was, but both posts below
                    // still go out.
                    if (message.size() >= kMessageHeadSize + 2) {
                        CaseCycling_b8m = message[24] != 0;
                        CaseCycleKind_u8m = message[25];
                    }
                    post(kMsgTouchCaseCycling);
                    return forward();
                case 220:
                    // The kind of languages offered, then the host's own; a
                    // message without the id changes nothing.
                    if (message.size() < kMessageHeadSize + 4) return;
                    if (TLanguageManager* language = language_.load()) {
                        language->SetLanguageKind_n32p(head->Value_n32);
                        language->SetCurrentLanguageID_u32p(u32At(message.data() + kMessageHeadSize));
                    }
                    post(kMsgTouchLanguage);
                    return;
                case 211: {
                    // A negative count is taken as no titles; a plain cast would turn it into a
                    // huge number.
                    const uint32_t count = head->Value_n32 < 0 ? 0 : static_cast<uint32_t>(head->Value_n32);
                    auto pushed = console::TZRPWManager::DecodeScrollTitlesData(message.subspan(kMessageHeadSize), count);
                    std::vector<RTitleNotice> notices;
                    {
                        std::lock_guard lock(titlesLock_);
                        // The list is kept up to date even while no title form is open; only the
                        // notices are dropped then. They are posted after the lock is released.
                        notices = UpdateTitleList(List_ScrollTitle_QDMX_tm, std::move(pushed));
                    }
                    if (QObject* form = titleForm_.load())
                        for (auto& n : notices)
                            platform::postMessage(form, kMsgTouchTitleChanged, n.wParam, n.lParam,
                                                  n.title ? platform::makePayload(std::move(*n.title)) : nullptr);
                    return;
                }
                case 320:
                case 330: {
                    std::lock_guard lock(clockWeatherLock_);
                    // Called with the lock held, so once SetClockWeatherSink returns, the old sink
                    // is no longer running. The sink must not call SetClockWeatherSink itself, as
                    // it would wait on its own lock.
                    if (clockWeather_) clockWeather_(message);
                    return;
                }
                case 213:
                    // Taken by the play-information owners.
                    return;
                default:
                    return forward();
            }
        case 2:
            if (head->SubType_e16 == 547) {
                // One message serves both colours: Kind 0 is the wall's, any other the viewer's.
                // The viewer colour is kept even when no splitter form is there to be told.
                if (head->Head_r.Kind_u8 == 0) {
                    WallColor_n32m = head->Value_n32;
                    // The colour is set: an open system manager has done its job.
                    post(kMsgTouchWallColour);
                } else {
                    ViewerColor_n32m = head->Value_n32;
                    if (QObject* form = splitForm_.load())
                        platform::postMessage(form, kMsgConsoleViewerColour, 0, head->Value_n32);
                }
                return;
            }
            return forward();
        default:
            return forward();
    }
}

}  // namespace console::touch
