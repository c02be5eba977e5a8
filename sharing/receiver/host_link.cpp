/*
 * Keeps the receiver tied to the host program on the same PC over one UDP socket. The thread
 * started by start() sleeps, now and then checks that the host is present, takes at most one
 * datagram a pass and passes commands on to the manager. Every 300th pass it sends the heartbeat
 * when due, and the sender list if it differs from the stored snapshot. The manager also sends
 * through SendDataToQDMX, from its own threads.
 */
#include "sharing/receiver/host_link.h"

#include <arpa/inet.h>
#include <unistd.h>

#include "platform/clock.h"
#include "platform/log.h"
#include "sharing/base/player_watchdog.h"
#include "sharing/receiver/sharer_manager.h"

namespace receiver {
namespace {

using namespace sharing;

const platform::Log gLog("castreceiver");

// The counts below are passes, not times: at 10 ms or a little more a pass, 300 passes take about
// 3 s.
constexpr int kPassMs = 10;
constexpr int kPresencePasses = 100;
constexpr int kHeartPasses = 300;
constexpr uint64_t kHeartEveryMs = 4999;

}  // namespace

// "Room;42;" gives the caption "Room" and the id 42, while "Room;42" is refused for its missing
// second ';'. Text behind the second ';' is ignored.
std::optional<RReceiverCommandLine> ProcessCommandLine(std::string_view argument) {
    const size_t first = argument.find(';');
    if (first == std::string_view::npos || first == 0) return std::nullopt;
    const std::string_view rest = argument.substr(first + 1);
    const size_t second = rest.find(';');
    if (rest.empty() || second == std::string_view::npos) return std::nullopt;
    const std::string_view idText = rest.substr(0, second);
    RReceiverCommandLine line;
    line.caption = std::string(argument.substr(0, first));
    line.hostId = parseDecimal(std::u16string(idText.begin(), idText.end())).value_or(0);
    return line;
}

THostLink::THostLink(uint64_t hostId, uint16_t hostPort)
    : hostId_(hostId), hostPort_(hostPort),
      // No window exists: the process id stands for its handle.
      HeartMsg_rm(makeHeartMsg(static_cast<uint64_t>(::getpid())).bytes()) {}

THostLink::~THostLink() { stop(); }

// The manager is set before the thread exists, so run() finds it from its first pass. Call this
// once: stop_ is not cleared again, so a thread started after stop() would leave at once.
void THostLink::start(TManager_DesktopSharer& manager) {
    manager_ = &manager;
    Thread_CommWidthQDMX_tm = std::thread([this] { run(); });
}

// May be called repeatedly, as the destructor does after an explicit stop. It joins the thread, so
// it must not be called from the link's own thread.
void THostLink::stop() {
    stop_ = true;
    ClientSocket_UDP_tm.Close();
    if (Thread_CommWidthQDMX_tm.joinable()) Thread_CommWidthQDMX_tm.join();
}

// A datagram sent only in part counts as a failure and gives -1, the same as refused input.
int THostLink::SendDataToQDMX(std::span<const uint8_t> data, bool msg) {
    if (data.empty() || data.size() > INT32_MAX) return -1;
    if (msg && !RMessageHead_Head::read(data)) return -1;
    const int32_t sent = ClientSocket_UDP_tm.SendBuffer("127.0.0.1", hostPort_, data.data(),
                                                        static_cast<int32_t>(data.size()));
    return sent == static_cast<int32_t>(data.size()) ? sent : -1;
}

void THostLink::Heart() {
    const uint64_t now = platform::GetTickCount64();
    // 0 means no heartbeat has gone out yet. Called about every 3 s, this sends at 3 s, skips 6 s
    // as only 3000 ms have passed, and sends again at 9 s.
    if (HeartTime_QDMX_u64m != 0 && now - HeartTime_QDMX_u64m <= kHeartEveryMs) return;
    HeartTime_QDMX_u64m = now;
    SendDataToQDMX(HeartMsg_rm, true);
}

bool THostLink::SharerInfoUpdated() {
    std::lock_guard lock(CS_State_tm);
    if (!manager_) return false;
    if (manager_->SharerCount_u32p() != List_Sharer_tm.size()) return true;
    for (const auto& entry : List_Sharer_tm) {
        const auto s = manager_->GetSharer(entry.id);
        if (!s) return true;
        // The live connector is compared as a pointer, so a lost control connection (null) and a
        // login on another connector both count as a change, even with the same name and address.
        const void* control = s->Connector_Cmd_t.live();
        if (control != entry.control || s->Sharing_b8 != entry.sharing) return true;
        if (control && s->peerAddress() != entry.address) return true;
        if (s->name() != entry.name) return true;
    }
    return false;
}

// Building the list also renews the snapshot that SharerInfoUpdated compares with, so a call marks
// the present state as reported.
std::vector<uint8_t> THostLink::EncodeSharerData() {
    std::lock_guard lock(CS_State_tm);
    List_Sharer_tm.clear();
    std::vector<RSharerListEntry> entries;
    for (int32_t i = 0; manager_; ++i) {
        const auto s = manager_->GetSharerByIndex(i);
        if (!s) break;
        RSnapshotEntry e;
        e.id = s->Sharer_ID_u64;
        e.sharing = s->Sharing_b8;
        e.control = s->Connector_Cmd_t.live();
        e.address = e.control ? s->peerAddress() : 0;
        e.name = s->name();
        entries.push_back({e.id, e.sharing, e.address, e.name});
        List_Sharer_tm.push_back(std::move(e));
    }
    return makeSharerList(std::move(entries)).bytes();
}

void THostLink::ProcessMsg_QDMX(std::span<const uint8_t> message) {
    const auto head = RMessageHead_Head::read(message);
    if (!head || !manager_) return;
    switch (head->SubType_e16) {
    case kSubHostEnd:
        gLog.info("the host ends the receiver");
        TerminateApplication();
    case kSubHostStart:
    case kSubHostStop:
        if (const auto command = RHostShareCommand::read(message)) {
            if (head->SubType_e16 == kSubHostStart)
                manager_->PostStart(command->SharerID_u64, {command->ViewerID_u64, command->ViewerWindow_u64});
            else
                manager_->PostStop(command->SharerID_u64);
        }
        break;
    case kSubRemoteMouse:
    case kSubRemoteKey:
    case kSubRemoteOther: {
        // The viewer id fills bytes 24 to 31, so a message needs at least 32. The size in the
        // head, not the datagram's, decides what is forwarded: 60 bytes received with a head that
        // says 40 pass on 40.
        if (head->Head_r.Size_u32 < 32 || head->Head_r.Size_u32 > message.size()) break;
        common::ByteReader r(message.subspan(24, 8));
        manager_->SendToSharingSender(r.u64(), message.first(head->Head_r.Size_u32));
        break;
    }
    default:
        break;
    }
}

void THostLink::run() {
    int presencePasses = 0, heartPasses = 0;
    std::vector<uint8_t> buffer(512);
    while (!stop_) {
        try {
            platform::Sleep(kPassMs);
            if (++presencePasses > kPresencePasses) {
                // stop_ is tested again after the check, so a check cut short by stop() is not
                // taken for a lost host.
                if (checkHostPresence(WatchdogCounts{}, stop_) != EHostPresence::Present && !stop_) {
                    gLog.info("the host is gone: the receiver ends");
                    TerminateApplication();
                }
                presencePasses = 0;
            }
            sockaddr_in from{};
            const int32_t n = ClientSocket_UDP_tm.ReceiveBuffer(buffer.data(), static_cast<int32_t>(buffer.size()),
                                                                from, 1);
            // Commands come from the host on this PC only.
            if (n > static_cast<int32_t>(kMessageHeadSize) - 1 && from.sin_addr.s_addr == htonl(INADDR_LOOPBACK))
                ProcessMsg_QDMX(std::span<const uint8_t>(buffer.data(), static_cast<size_t>(n)));
            if (++heartPasses >= kHeartPasses) {
                Heart();
                if (SharerInfoUpdated()) SendDataToQDMX(EncodeSharerData(), true);
                heartPasses = 0;
            }
        } catch (const std::exception& e) {
            gLog.warn("host link pass failed: %s", e.what());
        }
    }
}

}  // namespace receiver
