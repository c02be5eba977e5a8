// Remote views, remote input and preview streams of the consoles.
#include "controlserver/consoles/net_server.h"
#include "controlserver/consoles/net_server_wire.h"
#include "platform/input_injection.h"

using namespace std::chrono_literals;
using netserver::u64At;
using netserver::u8At;

namespace {

constexpr size_t kRemoteViewSize = 56;
constexpr uint16_t kRemoteViewRefused = 1999;
constexpr int64_t kRemoteViewTimeOutSeconds = 15;
constexpr int64_t kRemoteViewRefusedTimeOutSeconds = 3;
constexpr int64_t kPreviewSetUpTimeOutSeconds = 60;
constexpr int64_t kPreviewRefusedTimeOutSeconds = 5;
constexpr uint32_t kAnswerTimeoutMs = 4000;
constexpr uint8_t kInputForSharedDesktop = 4;
constexpr size_t kMouseInputSize = 72;
constexpr size_t kKeyInputSize = 48;

int32_t i32At(std::span<const uint8_t> m, size_t offset) { return static_cast<int32_t>(netserver::u32At(m, offset)); }

void injectMouse(const RMessageHead_Head& head, std::span<const uint8_t> m) {
    const int x = i32At(m, 64);
    const int y = i32At(m, 68);
    // Set twice: a single move right after a jump was seen to land short.
    platform::injectPointerMove(x, y);
    platform::injectPointerMove(x, y);
    const auto button = static_cast<platform::PointerButton>(std::min<int>(std::max<int>(head.Value_n16, 0), 2));
    switch (head.Head_r.Kind_u8) {
        case 0: platform::injectPointerButton(button, true); break;
        case 2: platform::injectPointerButton(button, false); break;
        case 3: platform::injectWheel(head.Value_n32); break;
        default: break;
    }
}

void injectKey(const RMessageHead_Head& head) {
    const auto value = static_cast<uint16_t>(head.Value_n16);
    switch (head.Head_r.Kind_u8) {
        case 0: platform::injectVirtualKey(static_cast<uint8_t>(value & 0xFF), true); break;
        case 1: platform::injectCharacter(static_cast<char16_t>(value)); break;
        case 2: platform::injectVirtualKey(static_cast<uint8_t>(value & 0xFF), false); break;
        default: break;
    }
}

}  // namespace

TNetServer::Step TNetServer::remoteView(TConnector_TCP& c, const Msg& m) {
    // The local sub-controller has no console login; only a peer on this PC
    // may speak for it.
    const bool subController = m.head.Sender_e16 == kComponentSubController && fromLoopback(c);
    if (!subController && !authorised(c, m, LoginIdAt::Byte24)) return Step::Next;
    if (m.data.size() < kRemoteViewSize) {
        changeStats([](NetServerStats& s) { ++s.malformed; });
        return Step::Next;
    }
    const netserver::Rect32 asked{i32At(m.data, 40), i32At(m.data, 44), i32At(m.data, 48), i32At(m.data, 52)};
    const auto range = netserver::remoteViewRange(asked, hostInfo().LimitWallRect);
    uint64_t rangeId = 0;
    if (range && links_.createRangeEncoder) {
        c.CancelHeart();
        c.SetMsgInfo(m.data.data(), static_cast<int>(m.data.size()), 553);
        netserver::RangeRequest request{subController ? 0 : u64At(m.data, 24), u64At(m.data, 32), *range, m.copy()};
        rangeId = links_.createRangeEncoder(request, c);
        if (rangeId != 0) registerRange(c, rangeId, request.LoginID_u64);
    } else if (!links_.createRangeEncoder) {
        noteUnwired("createRangeEncoder");
    }
    if (rangeId == 0) {
        sendWhole(c, netserver::remoteViewAnswer(m.data, kRemoteViewRefused, std::nullopt), kAnswerTimeoutMs);
        c.ResetTimeOut(kRemoteViewRefusedTimeOutSeconds);
        return Step::Next;
    }
    // The range's own sender grants it (553 with the range id), so that the
    // grant always comes before the first frame.
    c.ResetTimeOut(kRemoteViewTimeOutSeconds);
    return Step::Next;
}

// The range id is the encoder's own table entry, never an address; a console
// names its remote view by it, and only the login that asked may close it.
void TNetServer::registerRange(TConnector_TCP& c, uint64_t rangeId, uint64_t loginId) {
    std::lock_guard lock(mutex_);
    ranges_[rangeId] = RangeEntry{loginId, &c};
    auto it = states_.find(&c);
    if (it != states_.end()) it->second.rangeId = rangeId;
}

TNetServer::Step TNetServer::closeRemoteView(TConnector_TCP& c, const Msg& m) {
    if (!authorised(c, m, LoginIdAt::Connection)) return Step::Next;
    if (m.data.size() < 32) return Step::Next;
    const uint64_t rangeId = u64At(m.data, 24);
    const uint64_t owner = connectionLogin(c);
    RangeEntry entry;
    {
        std::lock_guard lock(mutex_);
        auto it = ranges_.find(rangeId);
        if (it == ranges_.end() || it->second.loginId != owner) return Step::Next;
        entry = it->second;
        ranges_.erase(it);
        auto st = states_.find(entry.connector);
        if (st != states_.end() && st->second.rangeId == rangeId) st->second.rangeId = 0;
    }
    if (links_.closeRangeEncoder) links_.closeRangeEncoder(rangeId);
    return Step::Next;
}

TNetServer::Step TNetServer::remoteInput(TConnector_TCP& c, const Msg& m) {
    if (!authorised(c, m, LoginIdAt::Byte24)) return Step::Next;
    const bool mouse = m.head.SubType_e16 == 555;
    if (m.data.size() < (mouse ? kMouseInputSize : kKeyInputSize)) {
        changeStats([](NetServerStats& s) { ++s.malformed; });
        return Step::Next;
    }
    if (u8At(m.data, 44) == kInputForSharedDesktop) {
        // The share receiver passes it on to the presenter's PC.
        if (u8At(m.data, mouse ? 48 : 46) == 0)
            shareInput_.SendBuffer("127.0.0.1", settings_.shareReceiverPort, m.data.data(),
                                   static_cast<int32_t>(m.data.size()));
        return Step::Next;
    }
    if (mouse) injectMouse(m.head, m.data);
    else injectKey(m.head);
    return Step::Next;
}

TNetServer::Step TNetServer::preview(TConnector_TCP& c, const Msg& m) {
    c.ResetTimeOut(kPreviewSetUpTimeOutSeconds);
    if (!links_.startPreview) {
        noteUnwired("startPreview");
        c.ResetTimeOut(kPreviewRefusedTimeOutSeconds);
        return Step::Next;
    }
    if (!authorised(c, m, LoginIdAt::Byte24)) {
        c.ResetTimeOut(kPreviewRefusedTimeOutSeconds);
        return Step::Next;
    }
    const bool sub = m.head.Value_n16 != 0;
    if (links_.startPreview(u64At(m.data, 24), c, sub)) {
        c.CancelHeart();
        c.SetMsgInfo(m.data.data(), static_cast<int>(m.data.size()), 801);
    } else {
        c.ResetTimeOut(kPreviewRefusedTimeOutSeconds);
    }
    return Step::Next;
}
