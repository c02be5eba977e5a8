#include "sharing/protocol/share_protocol.h"

#include <algorithm>

namespace sharing {

namespace {

std::vector<uint8_t> finish(common::ByteWriter& w) { return w.take(); }

// The head of a message whose Size_u32 must lie between `least` and the data.
std::optional<RMessageHead_Head> readBoundedHead(std::span<const uint8_t> data, size_t least) {
    auto head = RMessageHead_Head::read(data);
    if (!head || head->Head_r.Size_u32 < least || head->Head_r.Size_u32 > data.size()) return std::nullopt;
    return head;
}

}  // namespace

std::optional<int8_t> levelForWindow(int width, int height) {
    if (width <= 0 || height <= 0) return std::nullopt;
    const int longSide = std::max(width, height);
    if (longSide > 1024) return 0;
    if (longSide <= 704) return 2;
    return 1;
}

RMessageHead_Head makeShareHead(uint8_t mainType, uint16_t subType, uint16_t sender, uint16_t receiver,
                                uint32_t size, uint8_t kind, uint8_t ack) {
    RMessageHead_Head h = makeHead(mainType, subType, sender, receiver, size, kVersionServerAndPlayers);
    h.Head_r.Kind_u8 = kind;
    h.ACK_b8 = ack;
    return h;
}

std::optional<RMessageHead_Head> readSizedHead(std::span<const uint8_t> data, uint32_t size) {
    auto head = RMessageHead_Head::read(data);
    if (!head || head->Head_r.Size_u32 != size || data.size() < size) return std::nullopt;
    return head;
}

std::string decimalText(uint64_t id) { return std::to_string(id); }

std::optional<uint64_t> parseDecimal(std::u16string_view text) {
    if (text.empty()) return std::nullopt;
    uint64_t value = 0;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
        const uint64_t digit = static_cast<uint64_t>(c - u'0');
        if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// --- discovery -------------------------------------------------------------

void RQDMXInfo::writeTo(common::ByteWriter& w) const {
    w.u64(ID_u64);
    w.u16(Port_Cmd_u16);
    w.u16(Idle_u16);
    w.u32(Idle_u32);
    // Always NUL-terminated: at most 255 characters of text.
    w.fixedAnsi(std::string_view(IP_ac8).substr(0, kAddressTextSize - 1), kAddressTextSize);
}

RQDMXInfo RQDMXInfo::readFrom(common::ByteReader& r) {
    RQDMXInfo info;
    info.ID_u64 = r.u64();
    info.Port_Cmd_u16 = r.u16();
    info.Idle_u16 = r.u16();
    info.Idle_u32 = r.u32();
    info.IP_ac8 = r.fixedAnsi(kAddressTextSize);
    return info;
}

std::vector<uint8_t> makeSearch(uint16_t answerPort) {
    RMessageHead_Head h = makeShareHead(kMainQuery, kSubSearch, kComponentSharingSender, kComponentShareReceiver,
                                        kMessageHeadSize, 0, 1);
    h.Value_n32 = answerPort;
    return h.bytes();
}

std::vector<uint8_t> RMessage_Announcement::bytes() const {
    common::ByteWriter w;
    Head_r.writeTo(w);
    Info_r.writeTo(w);
    return finish(w);
}

std::optional<RMessage_Announcement> RMessage_Announcement::read(std::span<const uint8_t> data) {
    auto head = readSizedHead(data, kAnnouncementSize);
    if (!head || head->SubType_e16 != kSubAnnounce) return std::nullopt;
    common::ByteReader r(data.subspan(kMessageHeadSize, kQDMXInfoSize));
    RMessage_Announcement m{*head, RQDMXInfo::readFrom(r)};
    if (r.failed()) return std::nullopt;
    return m;
}

RMessage_Announcement makeAnnouncement(const RMessageHead_Head& search, uint64_t receiverId,
                                       std::string_view address) {
    RMessage_Announcement m;
    m.Head_r = search;
    m.Head_r.ACK_b8 = 0;
    m.Head_r.SubType_e16 = kSubAnnounce;
    m.Head_r.Head_r.Size_u32 = kAnnouncementSize;
    m.Head_r.Sender_e16 = search.Recevier_e16;
    m.Head_r.Recevier_e16 = kComponentSharingSender;
    m.Info_r.ID_u64 = receiverId;
    m.Info_r.IP_ac8 = std::string(address);
    return m;
}

// --- login -----------------------------------------------------------------

std::vector<uint8_t> RMessage_SharerLogin::bytes() const {
    common::ByteWriter w;
    Head_r.writeTo(w);
    w.u64(ReceiverID_u64);
    w.u64(SharerID_u64);
    w.u64(Context_u64);
    w.fixedUtf16(Name_ac16, kSharerNameCharacters);
    return finish(w);
}

std::optional<RMessage_SharerLogin> RMessage_SharerLogin::read(std::span<const uint8_t> data) {
    auto head = readSizedHead(data, kSharerLoginSize);
    if (!head) return std::nullopt;
    common::ByteReader r(data.subspan(kMessageHeadSize, kSharerLoginSize - kMessageHeadSize));
    RMessage_SharerLogin m;
    m.Head_r = *head;
    m.ReceiverID_u64 = r.u64();
    m.SharerID_u64 = r.u64();
    m.Context_u64 = r.u64();
    m.Name_ac16 = r.fixedUtf16(kSharerNameCharacters);
    if (r.failed()) return std::nullopt;
    return m;
}

RMessage_SharerLogin makeLogin(uint64_t receiverId, uint64_t sharerId, uint64_t context,
                               std::u16string_view name, uint16_t udpPort) {
    RMessage_SharerLogin m;
    m.Head_r = makeShareHead(kMainSession, kSubLogin, kComponentSharingSender, kComponentShareReceiver,
                             kSharerLoginSize, 0, 1);
    m.Head_r.Value_n32 = udpPort;
    m.ReceiverID_u64 = receiverId;
    m.SharerID_u64 = sharerId;
    m.Context_u64 = context;
    m.Name_ac16 = std::u16string(name.substr(0, kSharerNameCharacters));
    return m;
}

RMessage_SharerLogin makeLoginAccepted(const RMessage_SharerLogin& login, uint64_t receiverId,
                                       uint64_t context) {
    RMessage_SharerLogin m = login;
    m.Head_r.Head_r.Kind_u8 = 1;
    m.Head_r.ACK_b8 = 0;
    m.Head_r.SubType_e16 = kSubLoginAccepted;
    m.Head_r.Sender_e16 = kComponentShareReceiver;
    m.Head_r.Recevier_e16 = kComponentSharingSender;
    m.ReceiverID_u64 = receiverId;
    m.Context_u64 = context;
    return m;
}

// --- share control ---------------------------------------------------------

void RCastDesktopInfo::writeTo(common::ByteWriter& w) const {
    w.u64(YKFC_ID_u64);
    w.u64(Sharer_ID_u64);
    w.u64(Viewer_ID_u64);
    w.u64(Context_u64);
    w.u16(Port_u16);
    w.u8(FrameRate_u8);
    w.u8(static_cast<uint8_t>(StreamIndex_n8));
    w.u16(PicWidth_u16);
    w.u16(PicHeight_u16);
}

RCastDesktopInfo RCastDesktopInfo::readFrom(common::ByteReader& r) {
    RCastDesktopInfo i;
    i.YKFC_ID_u64 = r.u64();
    i.Sharer_ID_u64 = r.u64();
    i.Viewer_ID_u64 = r.u64();
    i.Context_u64 = r.u64();
    i.Port_u16 = r.u16();
    i.FrameRate_u8 = r.u8();
    i.StreamIndex_n8 = static_cast<int8_t>(r.u8());
    i.PicWidth_u16 = r.u16();
    i.PicHeight_u16 = r.u16();
    return i;
}

std::vector<uint8_t> RMessage_CastDesktop::bytes() const {
    common::ByteWriter w;
    Head_r.writeTo(w);
    Info_r.writeTo(w);
    return finish(w);
}

std::optional<RMessage_CastDesktop> RMessage_CastDesktop::read(std::span<const uint8_t> data) {
    auto head = readSizedHead(data, kCastDesktopSize);
    if (!head || head->MainType_e8 != kMainShare) return std::nullopt;
    common::ByteReader r(data.subspan(kMessageHeadSize, kCastDesktopInfoSize));
    RMessage_CastDesktop m{*head, RCastDesktopInfo::readFrom(r)};
    if (r.failed()) return std::nullopt;
    return m;
}

RMessage_CastDesktop makeCastDesktop(uint16_t subType, uint16_t sender, uint16_t receiver,
                                     const RCastDesktopInfo& info, uint8_t kind, uint8_t ack) {
    return {makeShareHead(kMainShare, subType, sender, receiver, kCastDesktopSize, kind, ack), info};
}

RMessage_CastDesktop makeCastAnswer(const RMessage_CastDesktop& request, uint16_t subType) {
    RMessage_CastDesktop m = request;
    m.Head_r.Head_r.Kind_u8 = 1;
    m.Head_r.ACK_b8 = 0;
    m.Head_r.SubType_e16 = subType;
    m.Head_r.Sender_e16 = request.Head_r.Recevier_e16;
    m.Head_r.Recevier_e16 = request.Head_r.Sender_e16;
    return m;
}

// --- host link -------------------------------------------------------------

std::vector<uint8_t> RScreencaster_HeartMsg::bytes() const {
    common::ByteWriter w;
    Head_r.writeTo(w);
    w.u64(SharerHWND_u64);
    return finish(w);
}

std::optional<RScreencaster_HeartMsg> RScreencaster_HeartMsg::read(std::span<const uint8_t> data) {
    auto head = readSizedHead(data, kHeartMsgSize);
    if (!head || head->SubType_e16 != kSubHeartbeat) return std::nullopt;
    common::ByteReader r(data.subspan(kMessageHeadSize, 8));
    return RScreencaster_HeartMsg{*head, r.u64()};
}

RScreencaster_HeartMsg makeHeartMsg(uint64_t handle) {
    return {makeShareHead(kMainForward, kSubHeartbeat, kComponentSharingSender, kComponentHost, kHeartMsgSize, 1, 1),
            handle};
}

namespace {

void writeAnsiCountedAsUtf16(common::ByteWriter& w, const std::string& text) {
    writeCountedString(w, std::u16string(text.begin(), text.end()));
}

// Bytes of one list entry with the shortest texts: 13 fixed, an empty name (4)
// and a one-digit id (6); bounds the count before anything is reserved.
constexpr size_t kLeastEntrySize = 13 + 4 + 6;

}  // namespace

std::vector<uint8_t> RMessage_SharerList::bytes() const {
    common::ByteWriter w;
    RMessageHead_Head h = Head_r;
    h.Value_n32 = static_cast<int32_t>(Entries.size());
    h.writeTo(w);
    for (const auto& e : Entries) {
        w.u64(e.SharerID_u64);
        w.u8(e.Sharing_b8 ? 1 : 0);
        w.u32(e.Address_u32);
        writeCountedString(w, e.Name);
        writeAnsiCountedAsUtf16(w, decimalText(e.SharerID_u64));
    }
    w.patchU32(4, static_cast<uint32_t>(w.size()));
    return finish(w);
}

std::optional<RMessage_SharerList> RMessage_SharerList::read(std::span<const uint8_t> data) {
    auto head = readBoundedHead(data, kMessageHeadSize);
    if (!head || head->MainType_e8 != kMainQuery || head->SubType_e16 != kSubSharerList || head->Value_n32 < 0)
        return std::nullopt;
    const size_t size = head->Head_r.Size_u32;
    const auto count = static_cast<size_t>(head->Value_n32);
    if (count > (size - kMessageHeadSize) / kLeastEntrySize) return std::nullopt;
    common::ByteReader r(data.subspan(kMessageHeadSize, size - kMessageHeadSize));
    RMessage_SharerList list;
    list.Head_r = *head;
    list.Entries.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        RSharerListEntry e;
        e.SharerID_u64 = r.u64();
        e.Sharing_b8 = r.u8() != 0;
        e.Address_u32 = r.u32();
        auto name = readCountedString(r);
        auto idText = readCountedString(r);
        if (!name || !idText) return std::nullopt;
        const auto id = parseDecimal(*idText);
        if (!id || *id != e.SharerID_u64) return std::nullopt;
        e.Name = std::move(*name);
        list.Entries.push_back(std::move(e));
    }
    if (r.failed() || r.remaining() != 0) return std::nullopt;
    return list;
}

RMessage_SharerList makeSharerList(std::vector<RSharerListEntry> entries) {
    RMessage_SharerList list;
    list.Head_r = makeShareHead(kMainQuery, kSubSharerList, kComponentShareReceiver, kComponentHost,
                                kMessageHeadSize, 1, 0);
    list.Entries = std::move(entries);
    return list;
}

std::vector<uint8_t> makeViewerQuery() {
    RMessageHead_Head h = makeShareHead(kMainQuery, kSubViewerQuery, kComponentShareReceiver, kComponentHost,
                                        kViewerQuerySize, 0, 1);
    h.Session_u16 = 0;
    return h.bytes();
}

std::vector<uint8_t> RMessage_ViewerAnswer::bytes() const {
    common::ByteWriter w;
    Head_r.writeTo(w);
    w.u64(ViewerID_u64);
    w.u64(ViewerWindow_u64);
    w.zeros(kViewerAnswerSize - 40);
    return finish(w);
}

std::optional<RMessage_ViewerAnswer> RMessage_ViewerAnswer::read(std::span<const uint8_t> data) {
    auto head = readSizedHead(data, kViewerAnswerSize);
    if (!head || head->SubType_e16 != kSubViewerQuery) return std::nullopt;
    common::ByteReader r(data.subspan(kMessageHeadSize, 16));
    RMessage_ViewerAnswer m;
    m.Head_r = *head;
    m.ViewerID_u64 = r.u64();
    m.ViewerWindow_u64 = r.u64();
    return m;
}

RMessage_ViewerAnswer makeViewerAnswer(const RMessageHead_Head& query, uint64_t viewerId, uint64_t window) {
    RMessage_ViewerAnswer m;
    m.Head_r = query;
    m.Head_r.Head_r.Kind_u8 = 1;
    m.Head_r.ACK_b8 = 0;
    m.Head_r.Head_r.Size_u32 = kViewerAnswerSize;
    m.Head_r.Sender_e16 = query.Recevier_e16;
    m.Head_r.Recevier_e16 = query.Sender_e16;
    m.ViewerID_u64 = viewerId;
    m.ViewerWindow_u64 = window;
    return m;
}

std::vector<uint8_t> RMessage_ShareStopped::bytes() const {
    common::ByteWriter w;
    Head_r.writeTo(w);
    w.u64(ViewerID_u64);
    w.u64(ViewerWindow_u64);
    w.u64(SharerID_u64);
    return finish(w);
}

std::optional<RMessage_ShareStopped> RMessage_ShareStopped::read(std::span<const uint8_t> data) {
    auto head = readSizedHead(data, kShareStoppedSize);
    if (!head || head->SubType_e16 != kSubShareStopped) return std::nullopt;
    common::ByteReader r(data.subspan(kMessageHeadSize, 24));
    RMessage_ShareStopped m;
    m.Head_r = *head;
    m.ViewerID_u64 = r.u64();
    m.ViewerWindow_u64 = r.u64();
    m.SharerID_u64 = r.u64();
    return m;
}

RMessage_ShareStopped makeShareStopped(uint64_t viewerId, uint64_t window, uint64_t sharerId) {
    return {makeShareHead(kMainCommand, kSubShareStopped, kComponentShareReceiver, kComponentHost, kShareStoppedSize,
                          0, 1),
            viewerId, window, sharerId};
}

std::vector<uint8_t> RHostShareCommand::bytes() const {
    common::ByteWriter w;
    Head_r.writeTo(w);
    w.u64(ViewerID_u64);
    w.u64(ViewerWindow_u64);
    w.u64(Value1_u64);
    w.u64(Value2_u64);
    writeAnsiCountedAsUtf16(w, decimalText(SharerID_u64));
    w.patchU32(4, static_cast<uint32_t>(w.size()));
    return finish(w);
}

std::optional<RHostShareCommand> RHostShareCommand::read(std::span<const uint8_t> data) {
    auto head = readBoundedHead(data, 58);
    if (!head) return std::nullopt;
    common::ByteReader r(data.subspan(kMessageHeadSize, head->Head_r.Size_u32 - kMessageHeadSize));
    RHostShareCommand c;
    c.Head_r = *head;
    c.ViewerID_u64 = r.u64();
    c.ViewerWindow_u64 = r.u64();
    c.Value1_u64 = r.u64();
    c.Value2_u64 = r.u64();
    common::ByteReader lengthPeek(data.subspan(56, 2));
    if (lengthPeek.u16() >= 3) {
        const auto text = readCountedString(r);
        if (!text) return std::nullopt;
        c.SharerID_u64 = parseDecimal(*text).value_or(0);
    }
    return c;
}

RHostShareCommand makeHostShareCommand(uint16_t subType, uint64_t viewerId, uint64_t window, uint64_t sharerId) {
    RHostShareCommand c;
    c.Head_r = makeShareHead(kMainCommand, subType, kComponentHost, kComponentShareReceiver, 0, 0, 1);
    c.ViewerID_u64 = viewerId;
    c.ViewerWindow_u64 = window;
    c.SharerID_u64 = sharerId;
    return c;
}

// --- remote input ----------------------------------------------------------

std::vector<uint8_t> RMessage_RemoteInput::bytes() const {
    // The id text and its NUL fill the first half of the L bytes.
    const size_t length = 2 * SharerID_text.size() + 2;
    common::ByteWriter w;
    RMessageHead_Head h = Head_r;
    h.Head_r.Size_u32 = static_cast<uint32_t>(kRemoteInputFixedSize + length);
    h.writeTo(w);
    w.u64(ViewerID_u64);
    w.zeros(24);
    w.u16(static_cast<uint16_t>(length));
    w.fixedAnsi(SharerID_text, length);
    w.bytes(std::span(Event).first(std::min(Event.size(), kMouseEventSize)));
    w.zeros(kMouseEventSize - std::min(Event.size(), kMouseEventSize));
    return finish(w);
}

std::optional<RMessage_RemoteInput> RMessage_RemoteInput::read(std::span<const uint8_t> data) {
    auto head = readBoundedHead(data, kRemoteInputFixedSize + 2);
    if (!head) return std::nullopt;
    common::ByteReader r(data.first(head->Head_r.Size_u32));
    r.skip(kMessageHeadSize);
    RMessage_RemoteInput m;
    m.Head_r = *head;
    m.ViewerID_u64 = r.u64();
    r.skip(24);
    const uint16_t length = r.u16();
    if (r.failed() || (length & 1) || length < 2 || length != head->Head_r.Size_u32 - kRemoteInputFixedSize)
        return std::nullopt;
    m.SharerID_text = r.fixedAnsi(length);
    const auto event = r.bytes(kMouseEventSize);
    if (r.failed()) return std::nullopt;
    const size_t eventSize = head->SubType_e16 == kSubRemoteKey ? kKeyEventSize : kMouseEventSize;
    m.Event.assign(event.begin(), event.begin() + eventSize);
    return m;
}

std::optional<RMessage_RemoteInput> makeRemoteInput(std::span<const uint8_t> viewerInput, uint64_t sharerId) {
    auto head = RMessageHead_Head::read(viewerInput);
    if (!head || head->MainType_e8 != kMainCommand) return std::nullopt;
    size_t least = 0, eventSize = 0;
    uint16_t subType = 0;
    if (head->SubType_e16 == kSubViewerMouse) {
        least = kViewerMouseSize, eventSize = kMouseEventSize, subType = kSubRemoteMouse;
    } else if (head->SubType_e16 == kSubViewerKey) {
        least = kViewerKeySize, eventSize = kKeyEventSize, subType = kSubRemoteKey;
    } else {
        return std::nullopt;
    }
    if (head->Head_r.Size_u32 < least || viewerInput.size() < least) return std::nullopt;
    common::ByteReader r(viewerInput.first(least));
    r.skip(32);
    RMessage_RemoteInput m;
    m.Head_r = *head;
    m.Head_r.ACK_b8 = 0;
    m.Head_r.MainType_e8 = kMainCommand;
    m.Head_r.SubType_e16 = subType;
    m.Head_r.Recevier_e16 = kComponentSharingSender;
    m.ViewerID_u64 = r.u64();
    const auto event = r.bytes(eventSize);
    m.Event.assign(event.begin(), event.end());
    m.SharerID_text = decimalText(sharerId);
    m.Head_r.Head_r.Size_u32 = static_cast<uint32_t>(kRemoteInputFixedSize + 2 * m.SharerID_text.size() + 2);
    return m;
}

}  // namespace sharing
