#include "console/multi/qdmx_message_manager.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "common/base/message.h"
#include "common/base/window_messages.h"
#include "common/net/tcp_client.h"
#include "common/net/wake_on_lan.h"
#include "console/multi/host_fetch.h"
#include "console/multi/host_wire.h"
#include "platform/clock.h"
#include "platform/localid.h"
#include "platform/messages.h"
#include "platform/text.h"

namespace console {

struct TQDMX_MessageManager::Guard {
    std::shared_mutex lock;
    TQDMX_MessageManager* owner = nullptr;
};

namespace {

constexpr int32_t kConnectTimeoutMs = 2000;
constexpr uint32_t kReplyTimeoutMs = 4000;
// The longest login reply taken: seven paths and a MAC fit many times over.
constexpr uint32_t kLoginReplyLimit = 1024 * 1024;

uint64_t now() { return platform::GetTickCount64(); }

// Sleeps in short steps; false when asked to stop meanwhile.
bool pause(std::stop_token stop, int ms) {
    for (int slept = 0; slept < ms; slept += 25) {
        if (stop.stop_requested()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(25, ms - slept)));
    }
    return !stop.stop_requested();
}

bool linkOpen(TClientSocket_TCP* link) { return link && link->CheckActive(); }

}  // namespace

TQDMX_MessageManager::TQDMX_MessageManager(TZRPWManager& hosts, Settings settings)
    : hosts_(hosts), settings_(settings), MsgHead_rm(sessionHead(5)), guard_(std::make_shared<Guard>()) {
    guard_->owner = this;
    if (settings_.heartThread) Thread_HeartQDMX_tm = std::jthread([this](std::stop_token stop) { heartLoop(stop); });
}

TQDMX_MessageManager::~TQDMX_MessageManager() {
    if (Thread_HeartQDMX_tm.joinable()) {
        Thread_HeartQDMX_tm.request_stop();
        Thread_HeartQDMX_tm.join();
    }
    std::list<LoginThread> threads;
    {
        std::lock_guard lock(threadsLock_);
        threads.swap(loginThreads_);
    }
    for (auto& t : threads) t.thread.request_stop();
    threads.clear();  // joins
    std::unique_lock lock(guard_->lock);
    guard_->owner = nullptr;
}

// ---- the heart thread

void TQDMX_MessageManager::heartLoop(std::stop_token stop) {
    uint64_t lastPass = now();
    while (pause(stop, 50)) {
        try {
            while (auto record = PickHostToLogin()) startLoginThread(std::move(record));
            {
                std::lock_guard lock(threadsLock_);
                loginThreads_.remove_if([](const LoginThread& t) { return t.done->load(); });
            }
            if (now() - lastPass < kHeartbeatEveryMs) continue;
            HeartbeatPass();
            lastPass = now();
        } catch (const std::exception& e) {
            log_.warn("heart pass: %s", e.what());
        }
    }
}

void TQDMX_MessageManager::startLoginThread(PZRPWInfo record) {
    record->Logining_b8 = true;
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(threadsLock_);
    loginThreads_.push_back({done, std::jthread([this, record, done](std::stop_token stop) {
                                 // A failure posted to the main form is its to clear: it
                                 // stamps the attempt first, so the back-off holds.
                                 if (!RunLogin(record, stop)) record->Logining_b8 = false;
                                 done->store(true);
                             })});
}

PZRPWInfo TQDMX_MessageManager::PickHostToLogin() {
    try {
        for (int32_t i = 0;; ++i) {
            auto record = hosts_.GetZRPWInfo(i);
            if (!record) return nullptr;
            if (record->Logining_b8) continue;
            auto* link = record->ClientSocket_t.load();
            const uint64_t t = now();
            const uint64_t stamp = record->LogoutTime_u64;
            if (record->Logined_b8) {
                if (linkOpen(link)) continue;
                // A drop not yet reported: picked once it has stayed silent.
                if (stamp == 0 || stamp > t) {
                    record->LogoutTime_u64 = t;
                    continue;
                }
                if (t - stamp < kRetryAfterSilentDropMs) continue;
            } else if (stamp != 0 && t - stamp < kRetryAfterFailureMs) {
                continue;
            }
            record->Logined_b8 = false;
            record->Logining_b8 = true;
            if (link) link->Close();
            return record;
        }
    } catch (const std::exception& e) {
        log_.warn("picking a host: %s", e.what());
    }
    return nullptr;
}

void TQDMX_MessageManager::HeartbeatPass() {
    for (const auto& record : hosts_.List_ZRPWInfo_tp()) {
        auto* link = record->ClientSocket_t.load();
        if (record->Logined_b8 && linkOpen(link)) {
            LoginHeart_BXOG(record);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } else if (link && !record->Logining_b8) {
            // A login thread holds its link while it logs in.
            link->Close();
        }
    }
}

void TQDMX_MessageManager::LoginHeart_BXOG(const PZRPWInfo& record) {
    if (!record || !record->Logined_b8) return;
    auto* link = record->ClientSocket_t.load();
    if (!link) return;
    if (!linkOpen(link) || link->SendBuf(MsgHead_rm.data(), static_cast<int32_t>(MsgHead_rm.size())) !=
                               static_cast<int32_t>(MsgHead_rm.size()))
        link->Close();  // reported by the link's close event
}

// ---- logging in

void TQDMX_MessageManager::bindLink(const PZRPWInfo& record, TClientSocket_TCP& link) {
    std::weak_ptr<RZRPWInfo> weak = record;
    auto guard = guard_;
    link.OnRead_fm = [guard, weak](TClientSocket_TCP& sender) {
        std::shared_lock lock(guard->lock);
        if (auto r = weak.lock(); r && guard->owner) guard->owner->HandleHostRead(r, sender);
    };
    link.OnClose_fm = [guard, weak](TClientSocket_TCP&) {
        std::shared_lock lock(guard->lock);
        if (auto r = weak.lock(); r && guard->owner) guard->owner->Logout(r);
    };
    link.OnError_fm = [](TClientSocket_TCP&) {};
    link.Data_pc = record.get();
}

int TQDMX_MessageManager::Login_BXOG(const PZRPWInfo& record) {
    if (!record) return kLoginNoConnection;
    if (record->Logined_b8) return kLoginAlready;
    try {
        auto* link = record->ClientSocket_t.load();
        if (link) {
            link->Close();
        } else {
            link = new TClientSocket_TCP();
            bindLink(record, *link);
            record->ClientSocket_t = link;
        }
        const std::string address = platform::toUtf8(record->Addr_pc16);
        link->SetIP_s8p(address);
        link->SetHost_s8p(address);
        link->SetPort_u16p(record->Head_r.Port_u16);
        if (!link->Open(false, kConnectTimeoutMs)) return kLoginNoConnection;
        link->SetRecvBufSize(kLinkBufferSize);
        link->SetSendBufSize(kLinkBufferSize);

        const auto fail = [&](int result) {
            link->Close();
            return result;
        };
        const auto request = loginRequest(record->UserName_pc16, record->Password_pc16);
        if (link->SendBuf(request.data(), static_cast<int32_t>(request.size())) != static_cast<int32_t>(request.size()))
            return fail(kLoginProtocol);
        std::vector<uint8_t> reply(kMessageHeadSize);
        if (!link->Receive_AppointSizeData(reply.data(), kMessageHeadSize, kReplyTimeoutMs)) return fail(kLoginProtocol);
        if (const int result = loginHeadResult(reply); result != kLoginOk) return fail(result);
        const uint32_t size = RMessageHead_Head::read(reply)->Head_r.Size_u32;
        if (size <= kMessageHeadSize + 16 || size > kLoginReplyLimit) return fail(kLoginProtocol);
        reply.resize(size);
        if (!link->Receive_AppointSizeData(reply.data() + kMessageHeadSize, static_cast<int32_t>(size - kMessageHeadSize),
                                           kReplyTimeoutMs))
            return fail(kLoginProtocol);
        const auto parsed = parseLoginReply(reply);
        if (!parsed) return fail(kLoginProtocol);
        storeReply(*record, *parsed);
        record->Logined_b8 = true;
        record->LoginReady_b8 = false;
        return kLoginOk;
    } catch (const std::exception& e) {
        log_.warn("login to %s: %s", platform::toUtf8(record->Addr_pc16).c_str(), e.what());
        if (auto* link = record->ClientSocket_t.load()) link->Close();
        return kLoginProtocol;
    }
}

void TQDMX_MessageManager::storeReply(RZRPWInfo& record, const LoginReply& reply) {
    bool save = false;
    {
        auto lock = hosts_.LockRecords();
        record.LoginID_u64 = reply.LoginID_u64;
        record.AppKind_u8 = reply.AppKind_u8;
        record.DktKind_u8 = reply.DktKind_u8;
        record.RegDevKind_u8 = reply.RegDevKind_u8;
        record.HideSplitLine_b8 = reply.HideSplitLine_u8 != 0;
        record.CaseCycling_b8 = reply.CaseCycling_u8 != 0;
        record.CaseCycleKind_u8 = reply.CaseCycleKind_u8;
        record.ViewerColor_n32 = reply.ViewerColor_n32;
        record.WallColor_n32 = reply.WallColor_n32;
        std::u16string* paths[] = {&record.Version_pc16,          &record.QDMX_EXEFile_pc16,
                                   &record.QDMX_SystemPath_pc16,  &record.QDMX_DepotPath_pc16,
                                   &record.QDMX_WEBListFile_pc16, &record.QDMX_CaseListFile_pc16,
                                   &record.QDMX_ViewerCycleTeamsPath_pc16};
        for (size_t i = 0; i < std::size(paths); ++i)
            if (reply.Texts[i]) *paths[i] = *reply.Texts[i];
        if (const auto& mac = reply.Texts[7]; mac && !mac->empty()) {
            auto cut = cutMac(*mac);
            if (cut != record.MAC_pc16) {
                record.MAC_pc16 = std::move(cut);
                save = true;
            }
        }
        auto& head = record.Head_r;
        if (head.ID_u64 != reply.HostID_u64 || head.DesktopRect_r != reply.DesktopRect_r ||
            head.WorkArea_r != reply.WorkArea_r) {
            head.ID_u64 = reply.HostID_u64;
            head.DesktopRect_r = reply.DesktopRect_r;
            head.WorkArea_r = reply.WorkArea_r;
            save = true;
        }
        // Bytes of a dropped link never reach a new login.
        record.DataBuf_r.Size_u32 = 0;
        record.DataBuf_r.Offset_u32 = 0;
        if (record.DataBuf_r.Buf_pu8.size() != kHostBufferSize) record.DataBuf_r.Buf_pu8.assign(kHostBufferSize, 0);
    }
    if (save) hosts_.Save();
}

bool TQDMX_MessageManager::LoginerReady_BXOG(const PZRPWInfo& record) {
    if (!record || !record->Logined_b8) return false;
    auto* link = record->ClientSocket_t.load();
    if (!link) return false;
    const auto ready = sessionHead(4);
    if (!link->SendBuf_AppointSize(ready.data(), static_cast<int32_t>(ready.size()), kLinkSendTimeoutMs)) {
        link->Close();
        record->LoginReady_b8 = false;
        return false;
    }
    record->LoginReady_b8 = true;
    link->Active_SigleEventThread();
    return true;
}

void TQDMX_MessageManager::Logout(const PZRPWInfo& record) {
    if (!record) return;
    for (auto* stream : {&record->MainStream_r, &record->SubStream_r})
        if (stream->ClientSocket_t) stream->ClientSocket_t->Close();
    if (auto* link = record->ClientSocket_t.load()) link->Close();
    record->LogoutTime_u64 = now();
    record->LoginID_u64 = 0;
    record->Logining_b8 = false;
    record->LoginReady_b8 = false;
    record->Logined_b8 = false;
    postLoginResult(record, kLoginDropped);
}

void TQDMX_MessageManager::postLoginResult(const PZRPWInfo& record, int result) {
    platform::postMessage(hosts_.MainForm(), kMsgConsoleLogin, 0, result, platform::makePayload(record));
}

bool TQDMX_MessageManager::RunLogin(const PZRPWInfo& record, std::stop_token stop) {
    try {
        if (!pause(stop, 100) || !record) return false;
        if (record->Logined_b8 && linkOpen(record->ClientSocket_t.load())) return false;
        const int result = Login_BXOG(record);
        while (!MainFormShown_b8m)
            if (!pause(stop, 25)) return false;
        record->LoginReady_b8 = false;
        if (result >= kLoginNoConnection && result <= kLoginRefused) {
            postLoginResult(record, result);
            return true;
        }
        if (result == kLoginOk) {
            afterLogin(record);
            record->LogoutTime_u64 = 1;
            postLoginResult(record, kLoginOk);
            while (record->LogoutTime_u64 != 0)
                if (!pause(stop, 25)) return false;
            LoginerReady_BXOG(record);
        }
        record->LogoutTime_u64 = now();
        record->Logining_b8 = false;
    } catch (const std::exception& e) {
        log_.warn("login thread: %s", e.what());
    }
    return false;
}

// ---- sending

int64_t TQDMX_MessageManager::SendDataToBXOG(const PZRPWInfo& record, const void* Data_pu8i, uint32_t Size_u32i,
                                             bool Msg_b8i) {
    if (!record || !record->Logined_b8 || !Data_pu8i || Size_u32i == 0 || Size_u32i > INT32_MAX) return -1;
    auto* link = record->ClientSocket_t.load();
    if (!link) return -1;
    if (Msg_b8i) {
        const auto* bytes = static_cast<const uint8_t*>(Data_pu8i);
        if (Size_u32i < 2 || (bytes[0] | bytes[1] << 8) != kMessageSign) return -1;
    }
    if (!link->SendBuf_AppointSize(Data_pu8i, static_cast<int32_t>(Size_u32i), kLinkSendTimeoutMs)) return -1;
    return Size_u32i;
}

bool TQDMX_MessageManager::sendCommand(const PZRPWInfo& record, uint8_t kind, uint16_t subType) {
    if (!record || !record->Logined_b8) return false;
    const auto message = loginIdMessage(kind, kMainCommand, subType, record->LoginID_u64);
    return SendDataToBXOG(record, message.data(), static_cast<uint32_t>(message.size()), true) > 0;
}

bool TQDMX_MessageManager::WakeonLan_ZRPW(const PZRPWInfo& record) {
    if (!record) return false;
    std::u16string mac;
    std::string address;
    {
        auto lock = hosts_.LockRecords();
        mac = record->MAC_pc16;
        address = platform::toUtf8(record->Addr_pc16);
    }
    if (address.find("127.0.0.") != std::string::npos) address = platform::firstAdapterIPv4().value_or("");
    const auto broadcast = common::net::GetBroadcastAddr_ByVLAN(address);
    if (mac.empty() || broadcast.empty()) return false;
    return common::net::WakeonLan(platform::toUtf8(mac), broadcast);
}

bool TQDMX_MessageManager::ShutdownZRPW(const PZRPWInfo& record) { return sendCommand(record, 0, 549); }
bool TQDMX_MessageManager::StartupZRPW_Screen(const PZRPWInfo& record) { return sendCommand(record, 1, 548); }
bool TQDMX_MessageManager::ShutdownZRPW_Screen(const PZRPWInfo& record) { return sendCommand(record, 1, 549); }

}  // namespace console

namespace console {

// The case pictures follow once the console has their manager.
void TQDMX_MessageManager::afterLogin(const PZRPWInfo& record) {
    hosts_.UpdateZRPWWorkArea(record);
    Download_ViewerSplitsTemplate(record);
    if (const auto fetch = depotFetch_.load(); fetch && *fetch) (*fetch)(record);
    if (const auto fetch = caseImageFetch_.load(); fetch && *fetch) (*fetch)(record);
    Download_LogoImage(record);
}

void TQDMX_MessageManager::SetDepotFetch(DepotFetch fetch) {
    depotFetch_ = fetch ? std::make_shared<const DepotFetch>(std::move(fetch)) : nullptr;
}

void TQDMX_MessageManager::SetClockWeatherSink(ClockWeatherSink sink) {
    clockWeather_ = sink ? std::make_shared<const ClockWeatherSink>(std::move(sink)) : nullptr;
}

void TQDMX_MessageManager::SetCaseImageFetch(DepotFetch fetch) {
    caseImageFetch_ = fetch ? std::make_shared<const DepotFetch>(std::move(fetch)) : nullptr;
}

void TQDMX_MessageManager::Download_ViewerSplitsTemplate(const PZRPWInfo& record) {
    if (!record || !record->Logined_b8 || !linkOpen(record->ClientSocket_t.load())) return;
    const auto file = hosts_.GetSplitTemplatesFile(record->Head_r.ID_u64);
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (std::filesystem::exists(file, ec)) return;
    fetchFile(kComponentMultiConsole, platform::toUtf8(record->Addr_pc16), record->Head_r.Port_u16,
              record->LoginID_u64, 2213, file);
}

void TQDMX_MessageManager::Download_LogoImage(const PZRPWInfo& record) {
    if (!record || !record->Logined_b8 || !linkOpen(record->ClientSocket_t.load())) return;
    const auto folder = hosts_.GetSystemPath(record->Head_r.ID_u64);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const auto file = folder / "Lg.png";
    std::filesystem::remove(file, ec);
    fetchFile(kComponentMultiConsole, platform::toUtf8(record->Addr_pc16), record->Head_r.Port_u16,
              record->LoginID_u64, 2207, file);
}

}  // namespace console
