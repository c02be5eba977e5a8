#include "players/media/cliplink/clip_link.h"

#include <arpa/inet.h>

#include <chrono>
#include <exception>

#include "common/base/window_messages.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/messages.h"
#include "platform/presence.h"
#include "platform/thread.h"
#include "sharing/base/player_watchdog.h"

namespace cliplink {
namespace {

const platform::Log gLog("cliplink");
constexpr auto kLogEvery = std::chrono::seconds(30);

constexpr const char* kHostWindow = "KWX_QDMX";
constexpr const char* kHostMutex = "KWX_Qalvorend";
constexpr const char* kSubControllerWindow = "KWX_QDMX_QFW";
constexpr const char* kControlServerWindow = "KWX_QDMX_BXOG";

constexpr int32_t kMessageReceiveBuffer = 4194304;
constexpr int32_t kAnswerBuffer = 2048;
constexpr int32_t kCommandBuffer = 2014;
constexpr uint32_t kRegisterWaitMs = 2000;
constexpr uint32_t kStatusWaitMs = 1000;
constexpr uint64_t kHeartbeatEveryMs = 5000;
constexpr int kWindowFailuresTolerated = 30;
constexpr int kMutexFailuresTolerated = 20;
constexpr int kMutexTries = 3;
constexpr uint32_t kMutexPauseMs = 200;
constexpr int kSilentCyclesTolerated = 2;

bool fromLoopback(const sockaddr_in& from) { return from.sin_addr.s_addr == htonl(INADDR_LOOPBACK); }

bool hostWindowPresent() {
    // Looked for twice: a host restarting its window between two looks is still there.
    return platform::isWindowPresent(kHostWindow) || platform::isWindowPresent(kHostWindow);
}

}  // namespace

RClipPlayStatus TClipFormState::status() const {
    return {durationMs.load(), positionMs.load(), speed.load(), state.load(), sound.load(), volume.load()};
}

platform::WindowSize TClipFormState::recordedClientSize() const {
    const uint64_t packed = recordedClientSize_.load();
    return {static_cast<int32_t>(packed >> 32), static_cast<int32_t>(packed & 0xffffffffu)};
}

void TClipFormState::recordClientSize(platform::WindowSize size) {
    recordedClientSize_ = (static_cast<uint64_t>(static_cast<uint32_t>(size.width)) << 32) |
                          static_cast<uint32_t>(size.height);
}

struct TClipLink::Interflow {
    TClientSocket_UDP ClientSocket_QFW_tm;
    TClientSocket_UDP ClientSocket_BXOG_tm;
    std::atomic<bool> stop{false};
    std::thread thread;
};

struct TClipLink::ReceiveMsgHeart {
    TClientSocket_UDP ClientSocket_Msg_QDMX_tm;
    TClientSocket_UDP ClientSocket_Msg_QFW_tm;
    TClientSocket_UDP ClientSocket_Msg_BXOG_tm;
    uint64_t HeartTime_QDMX_u64m = 0;
    uint64_t HeartTime_QFW_u64m = 0;
    uint64_t HeartTime_BXOG_u64m = 0;
    RRuqo_HeartMsg HeartMsg_rm;
    bool quitSeen = false;
    std::atomic<bool> stop{false};
    std::thread thread;
};

TClipLink::TClipLink(TClipFormState& form, ClipLinkSetup setup) : form_(form), setup_(std::move(setup)) {}

TClipLink::~TClipLink() {
    StopInterflow();
    if (receiveMsgHeart_) {
        receiveMsgHeart_->stop = true;
        receiveMsgHeart_->thread.join();
    }
}

void TClipLink::StartInterflow() {
    if (interflow_) return;
    Ready_QFW_Interflow_b8m = false;
    Ready_BXOG_Interflow_b8m = false;
    ID_BXOG_u64m = 0;
    interflow_ = std::make_unique<Interflow>();
    interflowRunning_ = true;
    interflow_->thread = std::thread([this, self = interflow_.get()] { InterflowExecute(*self); });
}

void TClipLink::StopInterflow() {
    if (!interflow_) return;
    interflow_->stop = true;
    // A registration or status wait in progress returns at once.
    interflow_->ClientSocket_QFW_tm.Close();
    interflow_->ClientSocket_BXOG_tm.Close();
    if (interflow_->thread.get_id() == std::this_thread::get_id()) {
        interflow_->thread.detach();
        (void)interflow_.release();  // its own thread still runs on it; the process ends next
    } else {
        interflow_->thread.join();
        interflow_.reset();
    }
    interflowRunning_ = false;
}

void TClipLink::StartReceiveMsgHeart() {
    if (receiveMsgHeart_) return;
    Ready_QFW_ReceiveMsg_b8m = false;
    Ready_BXOG_ReceiveMsg_b8m = false;
    receiveMsgHeart_ = std::make_unique<ReceiveMsgHeart>();
    auto& self = *receiveMsgHeart_;
    for (auto* s : {&self.ClientSocket_Msg_QDMX_tm, &self.ClientSocket_Msg_QFW_tm, &self.ClientSocket_Msg_BXOG_tm})
        s->SetReceiveBufferSize_n32p(kMessageReceiveBuffer);
    self.HeartMsg_rm = {setup_.formWindow, setup_.userData, 0, setup_.viewerId};
    self.thread = std::thread([this, &self] { ReceiveMsgHeartExecute(self); });
}

void TClipLink::SendQuitNotice() {
    if (!receiveMsgHeart_) return;
    auto& self = *receiveMsgHeart_;
    if (Ready_QFW_ReceiveMsg_b8m)
        send(self.ClientSocket_Msg_QFW_tm, setup_.ports.subController,
             quitNoticeBytes(ControlerID_QFW_u64m, setup_.formWindow, setup_.viewerId, kComponentSubController));
    if (Ready_BXOG_ReceiveMsg_b8m)
        send(self.ClientSocket_Msg_BXOG_tm, setup_.ports.controlServer,
             quitNoticeBytes(ControlerID_QFW_u64m, setup_.formWindow, setup_.viewerId, kComponentControlServer));
    self.stop = true;
    self.thread.join();
    receiveMsgHeart_.reset();
}

void TClipLink::SendVolumeValueToQDMX(bool sound, uint8_t volume) {
    send(ClientSocket_tm, setup_.ports.host, volumeReportBytes(setup_.viewerId, sound, volume));
}

void TClipLink::post(int message, uint32_t wParam, int32_t lParam) {
    platform::postMessage(setup_.form, message, wParam, lParam);
}

void TClipLink::send(TClientSocket_UDP& socket, uint16_t port, const std::vector<uint8_t>& bytes) {
    if (socket.SendBuffer("127.0.0.1", port, bytes.data(), static_cast<int32_t>(bytes.size())) <
        static_cast<int32_t>(bytes.size()))
        gLog.warnEvery(kLogEvery, "%zu bytes to 127.0.0.1:%u not sent", bytes.size(), port);
}

void TClipLink::InterflowExecute(Interflow& self) {
    platform::nameCurrentThread("clip-interflow");
    platform::SleepUnless(self.stop, 100);
    int cycle = 0;
    int failures = 0;
    int silence = 0;
    while (!self.stop) {
        try {
            if (!platform::SleepUnless(self.stop, 200)) break;
            if (cycle > 2) {
                if (hostCheckFails(self, failures)) {
                    if (self.stop) break;
                    continue;
                }
                cycle = 0;
            }
            ++cycle;
            Ready_QFW_Interflow_b8m = platform::isWindowPresent(kSubControllerWindow);
            if (!Ready_QFW_Interflow_b8m) {
                ControlerID_QFW_u64m = 0;
                ControlerPlayHandle_QFW_u64m = 0;
            }
            Ready_BXOG_Interflow_b8m = platform::isWindowPresent(kControlServerWindow);
            if (!Ready_BXOG_Interflow_b8m) ID_BXOG_u64m = 0;
            if (Ready_QFW_Interflow_b8m && ControlerID_QFW_u64m == 0) RegisterToQFW(self);
            if (Ready_BXOG_Interflow_b8m && ID_BXOG_u64m == 0) RegisterToBXOG(self);
            const int answer = SendPlayStatus(self);
            bool registerAgain = answer == -1;
            if (answer == 1) silence = 0;
            if (answer == 0) {
                // The third silent cycle in a row: the sub-controller may have
                // restarted and forgotten the player.
                registerAgain = silence == kSilentCyclesTolerated;
                silence = registerAgain ? 0 : silence + 1;
            }
            if (registerAgain) {
                ControlerID_QFW_u64m = 0;
                ControlerPlayHandle_QFW_u64m = 0;
            }
            platform::SleepUnless(self.stop, 300);
            failures = 0;
        } catch (const std::exception& e) {
            gLog.warnEvery(kLogEvery, "registration and status: %s", e.what());
        }
    }
}

// True when the host's window or mutex is missing: the form is asked to quit,
// and after too many misses in a row the process ends itself.
bool TClipLink::hostCheckFails(Interflow& self, int& failures) {
    if (!hostWindowPresent()) {
        post(kMsgClipQuit, 0, 0);
        if (++failures > kWindowFailuresTolerated) {
            gLog.warn("the host's window stayed away through %d checks, ending", failures);
            self.stop = true;
            if (setup_.terminate) setup_.terminate();
            else sharing::TerminateApplication();
        }
        return true;
    }
    bool mutexPresent = false;
    for (int i = 0; i < kMutexTries && !mutexPresent && !self.stop; ++i) {
        if (i > 0) platform::SleepUnless(self.stop, kMutexPauseMs);
        mutexPresent = platform::mutexExists(kHostMutex);
    }
    if (mutexPresent || self.stop) return false;
    post(kMsgClipQuit, 0, 0);
    if (++failures > kMutexFailuresTolerated) {
        gLog.warn("the host's mutex stayed away through %d checks, ending", failures);
        self.stop = true;
        if (setup_.terminate) setup_.terminate();
        else sharing::TerminateApplication();
    }
    return true;
}

void TClipLink::RegisterToQFW(Interflow& self) {
    const auto bytes =
        registrationBytes(setup_.formWindow, setup_.viewerId, setup_.mediaFile, kComponentSubController);
    const int32_t size = static_cast<int32_t>(bytes.size());
    if (self.ClientSocket_QFW_tm.SendBuffer("127.0.0.1", setup_.ports.subController, bytes.data(), size) != size) {
        ControlerID_QFW_u64m = 0;
        return;
    }
    uint8_t answer[kAnswerBuffer];
    sockaddr_in from{};
    const int32_t got = self.ClientSocket_QFW_tm.ReceiveBuffer(answer, kAnswerBuffer, from, kRegisterWaitMs);
    const auto ids = got > 0 ? readSubControllerAnswer(std::span(answer, static_cast<size_t>(got))) : std::nullopt;
    ControlerPlayHandle_QFW_u64m = ids ? ids->playHandle : 0;
    ControlerID_QFW_u64m = ids ? ids->controllerId : 0;
}

void TClipLink::RegisterToBXOG(Interflow& self) {
    const auto bytes =
        registrationBytes(setup_.formWindow, setup_.viewerId, setup_.mediaFile, kComponentControlServer);
    const int32_t size = static_cast<int32_t>(bytes.size());
    if (self.ClientSocket_BXOG_tm.SendBuffer("127.0.0.1", setup_.ports.controlServer, bytes.data(), size) != size) {
        ID_BXOG_u64m = 0;
        return;
    }
    uint8_t answer[kAnswerBuffer];
    sockaddr_in from{};
    const int32_t got = self.ClientSocket_BXOG_tm.ReceiveBuffer(answer, kAnswerBuffer, from, kRegisterWaitMs);
    const auto id = got > 0 ? readControlServerAnswer(std::span(answer, static_cast<size_t>(got))) : std::nullopt;
    ID_BXOG_u64m = id.value_or(0);
}

// 1 acknowledged, -1 refused, 0 no answer (or nobody to tell).
int TClipLink::SendPlayStatus(Interflow& self) {
    if (!Ready_QFW_Interflow_b8m && !Ready_BXOG_Interflow_b8m) return 0;
    const RClipPlayStatus status = form_.status();
    if (Ready_BXOG_Interflow_b8m && ID_BXOG_u64m != 0)
        send(self.ClientSocket_BXOG_tm, setup_.ports.controlServer,
             playStatusBytes(setup_.formWindow, setup_.viewerId, status, kComponentTouchConsole));
    if (!Ready_QFW_Interflow_b8m || ControlerID_QFW_u64m == 0) return 0;
    const auto bytes = playStatusBytes(setup_.formWindow, setup_.viewerId, status, kComponentSubController);
    const int32_t size = static_cast<int32_t>(bytes.size());
    if (self.ClientSocket_QFW_tm.SendBuffer("127.0.0.1", setup_.ports.subController, bytes.data(), size) != size)
        return 0;
    const uint64_t deadline = platform::GetTickCount64() + kStatusWaitMs;
    uint8_t answer[kAnswerBuffer];
    for (uint64_t now = platform::GetTickCount64(); now < deadline && !self.stop; now = platform::GetTickCount64()) {
        sockaddr_in from{};
        const int32_t got = self.ClientSocket_QFW_tm.ReceiveBuffer(answer, kAnswerBuffer, from,
                                                                   static_cast<uint32_t>(deadline - now));
        if (got < 0) return 0;
        if (const auto read = readStatusAnswer(std::span(answer, static_cast<size_t>(got))))
            return *read == EStatusAnswer::Accepted ? 1 : -1;
    }
    return 0;
}

void TClipLink::ReceiveMsgHeartExecute(ReceiveMsgHeart& self) {
    platform::nameCurrentThread("clip-heartbeat");
    while (!self.stop) {
        try {
            if (!platform::SleepUnless(self.stop, 50)) break;
            // After the host's quit nothing more goes out or is read.
            if (self.quitSeen || !interflowRunning_) continue;
            Ready_QFW_ReceiveMsg_b8m = platform::isWindowPresent(kSubControllerWindow);
            if (!Ready_QFW_ReceiveMsg_b8m) self.HeartTime_QFW_u64m = 0;
            Ready_BXOG_ReceiveMsg_b8m = platform::isWindowPresent(kControlServerWindow);
            if (!Ready_BXOG_ReceiveMsg_b8m) self.HeartTime_BXOG_u64m = 0;
            SendHeart(self);
            if (!readCommand(self, form_, self.ClientSocket_Msg_QDMX_tm, EClipPeer::Host, kMessageHeadSize))
                continue;
            if (Ready_QFW_ReceiveMsg_b8m && ControlerID_QFW_u64m != 0)
                readCommand(self, form_, self.ClientSocket_Msg_QFW_tm, EClipPeer::SubController, kMessageHeadSize);
            if (Ready_BXOG_ReceiveMsg_b8m && ID_BXOG_u64m != 0)
                readCommand(self, form_, self.ClientSocket_Msg_BXOG_tm, EClipPeer::ControlServer, kMessageHeadSize);
            watchClientRect();
        } catch (const std::exception& e) {
            gLog.warnEvery(kLogEvery, "heartbeat and commands: %s", e.what());
        }
    }
}

void TClipLink::SendHeart(ReceiveMsgHeart& self) {
    const uint64_t now = platform::GetTickCount64();
    const auto due = [now](uint64_t last) { return last == 0 || now - last > kHeartbeatEveryMs; };
    if (due(self.HeartTime_QDMX_u64m)) {
        send(self.ClientSocket_Msg_QDMX_tm, setup_.ports.host,
             heartbeatBytes(self.HeartMsg_rm, setup_.volume, kComponentHost));
        self.HeartTime_QDMX_u64m = now;
    }
    if (Ready_QFW_ReceiveMsg_b8m && ControlerID_QFW_u64m != 0 && due(self.HeartTime_QFW_u64m)) {
        send(self.ClientSocket_Msg_QFW_tm, setup_.ports.subController,
             heartbeatBytes(self.HeartMsg_rm, setup_.volume, kComponentSubController));
        self.HeartTime_QFW_u64m = now;
    }
    if (Ready_BXOG_ReceiveMsg_b8m && ID_BXOG_u64m != 0 && due(self.HeartTime_BXOG_u64m)) {
        send(self.ClientSocket_Msg_BXOG_tm, setup_.ports.controlServer,
             heartbeatBytes(self.HeartMsg_rm, setup_.volume, kComponentControlServer));
        self.HeartTime_BXOG_u64m = now;
    }
}

bool TClipLink::readCommand(ReceiveMsgHeart& self, TClipFormState& form, TClientSocket_UDP& socket, EClipPeer from,
                            int32_t minBytes) {
    uint8_t buffer[kCommandBuffer];
    sockaddr_in source{};
    const int32_t got = socket.ReceiveBuffer(buffer, kCommandBuffer, source, 1);
    if (got < minBytes) return true;
    const std::span datagram(buffer, static_cast<size_t>(got));
    // The command sockets are unbound and face the LAN too: only the local
    // peers, who always sign their messages, may steer the player.
    if (!fromLoopback(source) || !RMessageHead_Head::read(datagram)) {
        ++dropped_;
        gLog.warnEvery(kLogEvery, "%d bytes from %s dropped", got, inet_ntoa(source.sin_addr));
        return true;
    }
    const ClipCommandEffect effect = decodeClipCommand(from, datagram, form.facts());
    if (effect.seekTarget) form.ToPosition_n64m = *effect.seekTarget;
    if (effect.post) post(effect.post->message, effect.post->wParam, effect.post->lParam);
    if (effect.quit) self.quitSeen = true;
    return !effect.quit;
}

void TClipLink::watchClientRect() {
    if (!form_.Docked_b8m || !setup_.viewerClientSize) return;
    const auto size = setup_.viewerClientSize();
    if (!size || *size == form_.recordedClientSize()) return;
    form_.recordClientSize(*size);
    post(kMsgClipController, 0, 100);
}

}  // namespace cliplink
