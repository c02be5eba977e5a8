#pragma once
// The receiver's link with the host on 127.0.0.1:36963: the heartbeat, the
// list of known senders whenever it changed, and the host's commands (end,
// start and stop a share, remote input for a sharing sender). One thread runs
// it in 10 ms passes and ends the program when the host is gone.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "common/net/udp_client.h"
#include "sharing/protocol/share_protocol.h"

namespace receiver {

class TManager_DesktopSharer;

// The launcher's argument "<caption>;<host id>;": nullopt for an empty caption
// or without the second ';'; an id that is not a decimal number gives 0.
struct RReceiverCommandLine {
    std::string caption;
    uint64_t hostId = 0;
};
std::optional<RReceiverCommandLine> ProcessCommandLine(std::string_view argument);

class THostLink {
public:
    explicit THostLink(uint64_t hostId, uint16_t hostPort = sharing::kPortHostLink);
    ~THostLink();
    THostLink(const THostLink&) = delete;
    THostLink& operator=(const THostLink&) = delete;

    // Starts the thread; the manager outlives the link's thread (stop() or the destructor).
    void start(TManager_DesktopSharer& manager);
    void stop();

    // Bytes sent to the host, -1 on failure; with msg only a buffer that starts with the sign.
    int SendDataToQDMX(std::span<const uint8_t> data, bool msg);

    // For the list: true when the manager's senders differ from the last list sent.
    bool SharerInfoUpdated();
    std::vector<uint8_t> EncodeSharerData();

private:
    struct RSnapshotEntry {
        uint64_t id = 0;
        bool sharing = false;
        uint32_t address = 0;
        const void* control = nullptr;  // compared only
        std::u16string name;
    };

    void run();
    void Heart();
    void ProcessMsg_QDMX(std::span<const uint8_t> message);

    const uint64_t hostId_;
    const uint16_t hostPort_;
    TManager_DesktopSharer* manager_ = nullptr;
    TClientSocket_UDP ClientSocket_UDP_tm;
    std::vector<uint8_t> HeartMsg_rm;
    uint64_t HeartTime_QDMX_u64m = 0;
    std::mutex CS_State_tm;
    std::vector<RSnapshotEntry> List_Sharer_tm;
    std::atomic<bool> stop_{false};
    std::thread Thread_CommWidthQDMX_tm;
};

}  // namespace receiver
