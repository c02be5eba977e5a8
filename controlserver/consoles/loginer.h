#pragma once
// One console logged in to the control server: its login connection, what
// it was last sent of each kept list, and its two preview connections.
//
// Connections are the console server's connector slots, which are reused for
// later peers once closed; a login remembers which connection it was given
// (descriptor and connect time) and treats a slot that now serves another
// peer as closed, so nothing meant for this console reaches the next one.
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "common/net/tcp_connector.h"
#include "controlserver/consoles/loginer_lists.h"
#include "controlserver/preview/preview_frames.h"

namespace csrv {

// Names one use of a connector slot.
struct ConnectionRef {
    TConnector_TCP* connector = nullptr;
    int handle = -1;
    int64_t connectSecond = 0;

    static ConnectionRef of(TConnector_TCP& c) { return {&c, c.Handle_u32p(), c.Connect_Second_n64p()}; }
    // Still the same peer, and alive.
    bool active() const {
        return connector && connector->Handle_u32p() == handle && connector->Connect_Second_n64p() == connectSecond &&
               connector->CheckActive();
    }
    void close() const {
        if (connector && connector->Handle_u32p() == handle && connector->Connect_Second_n64p() == connectSecond)
            connector->Close();
    }
    explicit operator bool() const { return connector != nullptr; }
};

// One preview connection of a login (main or sub picture). Guarded by the
// login's previewMutex except the two atomics, which its sender moves.
struct RPreviewSlot {
    ConnectionRef connection;
    uint64_t generation = 0;  // counts starts: a sender ends once its start is no longer current
    bool senderRunning = false;
    std::atomic<int32_t> VideoFrameIndex_n32{-1};  // id of the last frame sent
    std::atomic<bool> LostVideoFrame_b8{true};     // wait for a key frame
};

struct RLoginerInfo {
    uint64_t LoginID_u64 = 0;
    std::atomic<bool> Ready_b8{false};
    uint16_t DeviceKind_e16 = 0;
    int64_t LoginSecond_n64 = 0;
    std::atomic<int64_t> EndedAtMs_n64{0};  // when the login ended (0 while current)
    ConnectionRef Connector_Login_t;
    std::u16string UserName_pc16;
    uint32_t LoginTime_u32 = 0;
    // The stamp of each kept list as last sent; the manager's loop thread only.
    std::array<uint64_t, kKeptListCount> UpdateTime{};

    mutable std::mutex previewMutex;  // guards the slots' plain fields
    std::array<RPreviewSlot, kPictureCount> preview;

    bool loginActive() const { return Connector_Login_t.active(); }
};

}  // namespace csrv
