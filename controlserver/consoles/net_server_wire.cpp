#include "controlserver/consoles/net_server_wire.h"

#include <algorithm>
#include <cstdint>
#include <cstring>


namespace netserver {
namespace {

constexpr uint16_t kLoginAccepted = 1;
constexpr uint16_t kLoginRefused = 2;

// A reply that starts as the request's head: the console matches it by the
// fields it sent.
RMessageHead_Head replyHead(const RMessageHead_Head& request, uint16_t subType, uint32_t size) {
    RMessageHead_Head head = request;
    head.Head_r.Size_u32 = size;
    head.ACK_b8 = 0;
    head.SubType_e16 = subType;
    head.Sender_e16 = request.Recevier_e16;
    head.Recevier_e16 = request.Sender_e16;
    return head;
}

void writeRect(common::ByteWriter& w, const Rect32& r) {
    w.i32(r.Left);
    w.i32(r.Top);
    w.i32(r.Right);
    w.i32(r.Bottom);
}

int64_t roundToEight(int64_t value) { return (value + 2) / 8 * 8; }

// The display server's coordinates are 16-bit; an edge beyond them names no
// pixel of any wall, and INT_MAX used to overflow the rounding.
constexpr int32_t kMinEdge = INT16_MIN;
constexpr int32_t kMaxEdge = INT16_MAX;
bool edgesInRange(const Rect32& r) {
    for (const int32_t edge : {r.Left, r.Top, r.Right, r.Bottom})
        if (edge < kMinEdge || edge > kMaxEdge) return false;
    return true;
}

}  // namespace

std::optional<LoginRequest> parseLoginRequest(std::span<const uint8_t> message) {
    const auto head = RMessageHead_Head::read(message);
    if (!head || head->MainType_e8 != kMainSession || head->SubType_e16 != 0) return std::nullopt;
    if (head->Head_r.Size_u32 > message.size() || head->Head_r.Size_u32 < kMessageHeadSize) return std::nullopt;
    common::ByteReader r(message.first(head->Head_r.Size_u32));
    r.skip(kMessageHeadSize);
    auto user = readCountedString(r);
    auto password = readCountedString(r);
    if (!user || !password || r.failed()) return std::nullopt;
    return LoginRequest{std::move(*user), std::move(*password)};
}

bool wantsFullLoginReply(const RMessageHead_Head& request) {
    return (request.Head_r.Kind_u8 == 1 || request.Head_r.Kind_u8 == 2) &&
           request.Sender_e16 == kComponentMultiConsole;
}

std::vector<uint8_t> loginRefusal(const RMessageHead_Head& request) {
    return replyHead(request, kLoginRefused, kMessageHeadSize).bytes();
}

std::vector<uint8_t> loginAcceptance(const RMessageHead_Head& request, const HostLoginInfo& host,
                                     uint64_t loginId, std::u16string_view mac) {
    const bool full = wantsFullLoginReply(request);
    common::ByteWriter w;
    replyHead(request, kLoginAccepted, 0).writeTo(w);
    if (full) w.u64(host.HostID_u64);
    w.u64(loginId);
    if (full) {
        writeRect(w, host.DesktopRect);
        writeRect(w, host.LimitWallRect);
    }
    w.u8(host.AppKind_u8);
    w.u8(host.DktKind_u8);
    w.u8(host.RegDevKind_u8);
    w.u8(host.HideSplitLine_b8 ? 1 : 0);
    w.u8(host.CaseCycling_b8 ? 1 : 0);
    w.u8(host.CaseCycleKind_u8);
    w.zeros(2);
    w.i32(host.ViewerColor_n32);
    w.i32(host.WallColor_n32);
    for (const auto* text : {&host.Version, &host.EXEFile, &host.SystemPath, &host.DepotPath,
                             &host.WEBListFile, &host.CaseListFile, &host.ViewerCycleTeamsPath})
        writeCountedString(w, *text);
    if (full) writeCountedString(w, mac);
    w.patchU32(kAtSize, static_cast<uint32_t>(w.size()));
    return w.take();
}

std::vector<uint8_t> languageReply(const RMessageHead_Head& request, const HostLoginInfo& host) {
    auto head = replyHead(request, 220, 28);
    head.Sender_e16 = kComponentControlServer;
    head.Recevier_e16 = kComponentTouchConsole;
    head.Value_n32 = host.LanguageKind_n32;
    common::ByteWriter w;
    head.writeTo(w);
    w.u32(host.CurrentLanguageID_u32);
    return w.take();
}

std::vector<uint8_t> limitWallReply(const RMessageHead_Head& request, const HostLoginInfo& host) {
    auto head = replyHead(request, 219, 40);
    head.Sender_e16 = kComponentControlServer;
    head.Recevier_e16 = kComponentTouchConsole;
    head.Value_n16 = host.LimitShown_b8 ? 1 : 0;
    common::ByteWriter w;
    head.writeTo(w);
    writeRect(w, host.LimitWallRect);
    return w.take();
}

std::optional<Rect32> remoteViewRange(const Rect32& asked, const Rect32& limitWall) {
    if (!edgesInRange(asked)) return std::nullopt;
    Rect32 r = asked;
    r.Left = std::max(0, r.Left);
    r.Top = std::max(0, r.Top);
    int64_t width = roundToEight(int64_t{r.Right} - r.Left);
    int64_t height = roundToEight(int64_t{r.Bottom} - r.Top);
    width = std::min(width, int64_t{limitWall.Right} - limitWall.Left);
    height = std::min(height, int64_t{limitWall.Bottom} - limitWall.Top);
    if (width < 1 || height < 1) return std::nullopt;
    r.Right = r.Left + static_cast<int32_t>(width);
    r.Bottom = r.Top + static_cast<int32_t>(height);
    return r;
}

std::vector<uint8_t> remoteViewAnswer(std::span<const uint8_t> request, uint16_t subType,
                                      std::optional<uint64_t> valueAt24) {
    std::vector<uint8_t> answer(32, 0);
    std::memcpy(answer.data(), request.data(), std::min<size_t>(32, request.size()));
    const uint16_t sender = static_cast<uint16_t>(answer[kAtSender] | answer[kAtSender + 1] << 8);
    const uint16_t receiver = static_cast<uint16_t>(answer[kAtReceiver] | answer[kAtReceiver + 1] << 8);
    answer[kAtSize] = 32;
    answer[kAtSize + 1] = answer[kAtSize + 2] = answer[kAtSize + 3] = 0;
    putU16(answer, kAtSubType, subType);
    putU16(answer, kAtSender, receiver);
    putU16(answer, kAtReceiver, sender);
    if (valueAt24) putU64(answer, 24, *valueAt24);
    return answer;
}

bool isForwardedCommand(uint16_t s) {
    struct Span {
        uint16_t first, last;
    };
    // The clock and weather settings 1002, 1003, 1053 and the device reload
    // 855 travel as their neighbours do: the host has handlers for them.
    static constexpr Span kForwarded[] = {
        {501, 501}, {503, 504}, {506, 515}, {519, 520}, {522, 527}, {529, 535},
        {537, 549}, {855, 855}, {1000, 1005}, {1050, 1055},
    };
    return std::any_of(std::begin(kForwarded), std::end(kForwarded),
                       [s](const Span& r) { return s >= r.first && s <= r.last; });
}

uint64_t u64At(std::span<const uint8_t> m, size_t offset) {
    if (offset + 8 > m.size()) return 0;
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | m[offset + i];
    return v;
}

uint32_t u32At(std::span<const uint8_t> m, size_t offset) {
    if (offset + 4 > m.size()) return 0;
    return uint32_t{m[offset]} | uint32_t{m[offset + 1]} << 8 | uint32_t{m[offset + 2]} << 16 |
           uint32_t{m[offset + 3]} << 24;
}

uint8_t u8At(std::span<const uint8_t> m, size_t offset) { return offset < m.size() ? m[offset] : 0; }

void putU16(std::vector<uint8_t>& m, size_t offset, uint16_t v) {
    if (offset + 2 > m.size()) return;
    m[offset] = static_cast<uint8_t>(v);
    m[offset + 1] = static_cast<uint8_t>(v >> 8);
}

void putU64(std::vector<uint8_t>& m, size_t offset, uint64_t v) {
    if (offset + 8 > m.size()) return;
    for (int i = 0; i < 8; ++i) m[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace netserver
