#pragma once
// The player programs the host starts (media, web, office and the two further
// kinds), as they registered with the control server: where their commands go
// and what they play. Guarded by its own lock (the player lock); the console
// server's threads, the UDP listener and the watchdog all use it.
#include <netinet/in.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/base/message.h"
#include "controlserver/wall/qdmx_wire.h"

namespace csrv {

constexpr uint16_t kComponentPlayer30020 = 30020;
constexpr uint16_t kComponentPlayer30021 = 30021;

struct RQDMX_PlayerInfo {
    int32_t Sign_n32 = static_cast<int32_t>(kRecordFileMagic);
    uint16_t DeviceKind_e16 = 0;
    uint16_t CurrentIndex_u16 = 0;
    uint64_t PlayerHWND_u64 = 0;  // 0: the player has quit
    uint64_t ID_Viewer_u64 = 0;
    uint64_t HearTime_u64 = 0;
    bool HasAddress_b8 = false;  // media and web players learn theirs from the first heartbeat
    sockaddr_in PeerAddrIn_r{};
    std::u16string Context_pc16;
    uint64_t EntryId_u64 = 0;  // what the registration reply returns
};

// How a registration sub type treats an existing entry and who learns about it.
enum class ERegistrationRule : uint8_t {
    KeepExisting,   // 478, 491, 492: a second registration changes nothing
    ReplaceText,    // 479: answered only with ACK, a new text replaces the old
    TakeIndex,      // 480: takes index and text quietly
};

struct RegistrationRow {
    uint16_t subType;
    uint16_t kind;
    ERegistrationRule rule;
    bool takesIndex;    // the index of Value_n32 is kept (else 0)
    bool takesAddress;  // the sender's address is kept at registration
    bool replyIndex;    // the reply carries the index in Value_n32
};
const RegistrationRow* registrationRow(uint16_t subType);

class TPlayerRegistry {
public:
    // windowAlive: whether a player's window still exists.
    explicit TPlayerRegistry(std::function<bool(uint64_t window)> windowAlive);

    struct Outcome {
        std::optional<Bytes> reply;  // to the sender's address
        bool listChanged = false;
    };
    Outcome Register(const RegistrationRow& row, const RMessageHead_Head& head, const RPlayerRegistration& reg,
                     const sockaddr_in& from, uint64_t nowMs);

    struct PlayerRef {
        bool HasAddress_b8 = false;
        sockaddr_in PeerAddrIn_r{};
        uint16_t CurrentIndex_u16 = 0;
    };
    // The first entry in list order with that kind and viewer.
    std::optional<PlayerRef> Find_Player(uint16_t kind, uint64_t viewer) const;
    bool Heartbeat(uint16_t kind, uint64_t viewer, const sockaddr_in& from, uint64_t nowMs);
    bool MarkQuit(uint16_t kind, uint64_t viewer);
    bool SetIndex(uint16_t kind, uint64_t viewer, uint16_t index);
    // Removes the players that quit or whose window is gone; how many went.
    int CheckOnline_Player();
    // MainType 1 SubType 218 for the consoles.
    Bytes PlayerListMessage() const;
    size_t Count() const;

private:
    RQDMX_PlayerInfo* findLocked(uint16_t kind, uint64_t viewer);
    uint64_t newEntryIdLocked() const;

    std::function<bool(uint64_t)> windowAlive_;
    mutable std::mutex CS_Player_tm;  // guards List_Player_tm
    std::vector<RQDMX_PlayerInfo> List_Player_tm;
};

}  // namespace csrv
