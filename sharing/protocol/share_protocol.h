#pragma once
// The desktop-share wire protocol between the sharing sender, the share
// receiver on the wall PC and the host: every record and message written and
// read field by field, little-endian. A message that does not read whole reads
// as nothing (nullopt); every count and length is checked against the bytes
// left before it is used.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/bytes.h"
#include "common/base/message.h"

namespace sharing {

// Ports of the share link.
constexpr uint16_t kPortSearch = 34543;   // UDP, the receiver's search answerer
constexpr uint16_t kPortControl = 12321;  // TCP, share control
constexpr uint16_t kPortData = 12322;     // TCP, the frame stream
constexpr uint16_t kPortHostLink = 36963; // UDP, the host

// MainType_e8 of the share-control messages (RMessage_CastDesktop).
constexpr uint8_t kMainShare = 4;

// SubType_e16 values.
enum EShareSubType : uint16_t {
    kSubLogin = 0,            // MainType 0
    kSubLoginAccepted = 1,    // MainType 0
    kSubSharerList = 204,     // MainType 1, receiver -> host
    kSubAnnounce = 225,       // MainType 1
    kSubNameUpdate = 226,     // MainType 1
    kSubSearch = 493,         // MainType 1
    kSubViewerQuery = 494,    // MainType 1, receiver -> host
    kSubShareStopped = 520,   // MainType 2, receiver -> host
    kSubViewerMouse = 555,    // MainType 2, viewer input to the receiver
    kSubViewerKey = 556,      // MainType 2
    kSubHostEnd = 800,        // MainType 2, host -> receiver
    kSubHostStart = 801,
    kSubHostStop = 804,
    kSubRemoteMouse = 808,    // MainType 2, to the sender
    kSubRemoteKey = 809,
    kSubRemoteOther = 810,
    kSubSenderToHost = 811,   // MainType 2, sender -> host through the receiver
    kSubShareRequest = 2400,  // MainType 4
    kSubShareAccept = 2401,
    kSubShareRefuse = 2402,
    kSubOpenData = 2403,
    kSubDataAccepted = 2405,
    kSubDataRefused = 2406,
    kSubShareStop = 2410,
    kSubKeyFrame = 2411,
    kSubLevelChange = 2412,
    kSubHeartbeat = 6004,     // MainType 9
};

// Levels (StreamIndex_n8).
constexpr int8_t kLevelNone = -1;
constexpr int8_t kLevelRefused = -128;

// The level a viewer window of that client size asks for: long side above 1024
// -> 0, 704 or less -> 2, else 1. nullopt for an empty window.
std::optional<int8_t> levelForWindow(int width, int height);

// A head as the share link fills it: sign, version 18, session 1.
RMessageHead_Head makeShareHead(uint8_t mainType, uint16_t subType, uint16_t sender, uint16_t receiver,
                                uint32_t size, uint8_t kind = 0, uint8_t ack = 0);

// Reads the head of a message that must be exactly `size` bytes by its
// Size_u32 and hold at least that many bytes in data.
std::optional<RMessageHead_Head> readSizedHead(std::span<const uint8_t> data, uint32_t size);

// --- discovery -------------------------------------------------------------

constexpr size_t kQDMXInfoSize = 272;
constexpr size_t kAnnouncementSize = 24 + kQDMXInfoSize;  // 296
constexpr size_t kAddressTextSize = 256;

struct RQDMXInfo {
    uint64_t ID_u64 = 0;
    uint16_t Port_Cmd_u16 = kPortControl;
    uint16_t Idle_u16 = 0;
    uint32_t Idle_u32 = 0;
    std::string IP_ac8;  // NUL-terminated in its 256 bytes

    void writeTo(common::ByteWriter& w) const;
    static RQDMXInfo readFrom(common::ByteReader& r);
};

// 1/493: the sender's search, broadcast to 34543 with its answer port in Value_n32.
std::vector<uint8_t> makeSearch(uint16_t answerPort);

struct RMessage_Announcement {
    RMessageHead_Head Head_r;
    RQDMXInfo Info_r;

    std::vector<uint8_t> bytes() const;
    // Exactly 296 bytes by Size_u32, SubType 225.
    static std::optional<RMessage_Announcement> read(std::span<const uint8_t> data);
};

// 1/225 answering a search: its head with ACK 0, the sub type, size, and the
// search's receiver as sender, 30004 as receiver.
RMessage_Announcement makeAnnouncement(const RMessageHead_Head& search, uint64_t receiverId,
                                       std::string_view address);

// --- login -----------------------------------------------------------------

constexpr size_t kSharerLoginSize = 112;
constexpr size_t kSharerNameCharacters = 32;

struct RMessage_SharerLogin {
    RMessageHead_Head Head_r;
    uint64_t ReceiverID_u64 = 0;  // 0 while the sender does not know it
    uint64_t SharerID_u64 = 0;
    uint64_t Context_u64 = 0;
    std::u16string Name_ac16;  // 32 characters, NUL-padded

    std::vector<uint8_t> bytes() const;
    // Exactly 112 bytes by Size_u32 (a login, its accept or a name update).
    static std::optional<RMessage_SharerLogin> read(std::span<const uint8_t> data);
};

// 0/0 from the sender; Value_n32 carries its UDP port for remote input.
RMessage_SharerLogin makeLogin(uint64_t receiverId, uint64_t sharerId, uint64_t context,
                               std::u16string_view name, uint16_t udpPort);
// 0/1: the login with ACK 0, Sender 30005, Receiver 30004, the receiver's id
// at 24 and its context for this sender at 40.
RMessage_SharerLogin makeLoginAccepted(const RMessage_SharerLogin& login, uint64_t receiverId,
                                       uint64_t context);

// --- share control ---------------------------------------------------------

constexpr size_t kCastDesktopInfoSize = 40;
constexpr size_t kCastDesktopSize = 64;

struct RCastDesktopInfo {
    uint64_t YKFC_ID_u64 = 0;  // the receiver
    uint64_t Sharer_ID_u64 = 0;
    uint64_t Viewer_ID_u64 = 0;
    uint64_t Context_u64 = 0;  // the requester's, echoed in the answer
    uint16_t Port_u16 = 0;
    uint8_t FrameRate_u8 = 0;
    int8_t StreamIndex_n8 = kLevelNone;
    uint16_t PicWidth_u16 = 0;
    uint16_t PicHeight_u16 = 0;

    void writeTo(common::ByteWriter& w) const;
    static RCastDesktopInfo readFrom(common::ByteReader& r);
};

struct RMessage_CastDesktop {
    RMessageHead_Head Head_r;
    RCastDesktopInfo Info_r;

    std::vector<uint8_t> bytes() const;
    // Exactly 64 bytes by Size_u32 and MainType 4.
    static std::optional<RMessage_CastDesktop> read(std::span<const uint8_t> data);
};

// A share-control message (MainType 4, 64 bytes).
RMessage_CastDesktop makeCastDesktop(uint16_t subType, uint16_t sender, uint16_t receiver,
                                     const RCastDesktopInfo& info, uint8_t kind = 0, uint8_t ack = 0);
// An answer: the message with Kind 1, ACK 0, the sub type given, sender and
// receiver swapped; the body unchanged (the caller fills what the answer adds).
RMessage_CastDesktop makeCastAnswer(const RMessage_CastDesktop& request, uint16_t subType);

// --- host link -------------------------------------------------------------

constexpr size_t kHeartMsgSize = 32;

// 9/6004 to the host, Kind 1, ACK 1, Sender 30004 (so the host files it with
// the sharing pair), Receiver 30006.
struct RScreencaster_HeartMsg {
    RMessageHead_Head Head_r;
    uint64_t SharerHWND_u64 = 0;

    std::vector<uint8_t> bytes() const;
    static std::optional<RScreencaster_HeartMsg> read(std::span<const uint8_t> data);
};
RScreencaster_HeartMsg makeHeartMsg(uint64_t handle);

// One sharer of the 1/204 list.
struct RSharerListEntry {
    uint64_t SharerID_u64 = 0;
    bool Sharing_b8 = false;
    uint32_t Address_u32 = 0;  // IPv4, network byte order; 0 without a live control connection
    std::u16string Name;

    bool operator==(const RSharerListEntry&) const = default;
};

struct RMessage_SharerList {
    RMessageHead_Head Head_r;
    std::vector<RSharerListEntry> Entries;

    std::vector<uint8_t> bytes() const;  // Value_n32 and Size_u32 from the entries
    // Whole or nothing: SubType 204, Size_u32 within the data, Value_n32 entries
    // that end exactly at Size_u32, each name a sound counted string and each id
    // text the decimal of its id.
    static std::optional<RMessage_SharerList> read(std::span<const uint8_t> data);
};
RMessage_SharerList makeSharerList(std::vector<RSharerListEntry> entries);

constexpr size_t kViewerQuerySize = 24;
constexpr size_t kViewerAnswerSize = 48;
constexpr size_t kShareStoppedSize = 48;

// 1/494: Kind 0, ACK 1, Session 0, Sender 30005, Receiver 30006.
std::vector<uint8_t> makeViewerQuery();

// The 48-byte answer to 494: the active viewer and its window, or zeros.
struct RMessage_ViewerAnswer {
    RMessageHead_Head Head_r;
    uint64_t ViewerID_u64 = 0;
    uint64_t ViewerWindow_u64 = 0;

    std::vector<uint8_t> bytes() const;
    // At least 48 bytes by Size_u32 and SubType 494.
    static std::optional<RMessage_ViewerAnswer> read(std::span<const uint8_t> data);
};
// The answer to a query: its head with Kind 1, ACK 0, size 48, roles swapped.
RMessage_ViewerAnswer makeViewerAnswer(const RMessageHead_Head& query, uint64_t viewerId, uint64_t window);

// 2/520: the share into that viewer stopped.
struct RMessage_ShareStopped {
    RMessageHead_Head Head_r;
    uint64_t ViewerID_u64 = 0;
    uint64_t ViewerWindow_u64 = 0;
    uint64_t SharerID_u64 = 0;

    std::vector<uint8_t> bytes() const;
    static std::optional<RMessage_ShareStopped> read(std::span<const uint8_t> data);
};
RMessage_ShareStopped makeShareStopped(uint64_t viewerId, uint64_t window, uint64_t sharerId);

// A host command 801 or 804: viewer id at 24, window at 32, two carried u64 at
// 40 and 48, the sharer id as a counted decimal text at 56.
struct RHostShareCommand {
    RMessageHead_Head Head_r;
    uint64_t ViewerID_u64 = 0;
    uint64_t ViewerWindow_u64 = 0;
    uint64_t Value1_u64 = 0;
    uint64_t Value2_u64 = 0;
    uint64_t SharerID_u64 = 0;  // 0 when the text is empty or not a number

    std::vector<uint8_t> bytes() const;
    // Whole by Size_u32 with a sound counted string; a length below 3 counts as empty.
    static std::optional<RHostShareCommand> read(std::span<const uint8_t> data);
};
RHostShareCommand makeHostShareCommand(uint16_t subType, uint64_t viewerId, uint64_t window, uint64_t sharerId);

// --- remote input ----------------------------------------------------------

constexpr size_t kMouseEventSize = 32;
constexpr size_t kKeyEventSize = 16;
constexpr size_t kViewerMouseSize = 72;  // 555: login id at 24, viewer id at 32, RMouseEvent at 40
constexpr size_t kViewerKeySize = 56;    // 556: RKeyEvent at 40
constexpr size_t kRemoteInputFixedSize = 90;

// 808 (mouse) or 809 (key) to the sender: viewer id at 24, three zero u64, u16
// L at 56 (2 x characters + 2), the sharer id as 8-bit decimal text with a NUL
// at 58, the event record at 58 + L (a key message is sized as a mouse message).
struct RMessage_RemoteInput {
    RMessageHead_Head Head_r;
    uint64_t ViewerID_u64 = 0;
    std::string SharerID_text;
    std::vector<uint8_t> Event;  // 32 bytes for 808, 16 for 809

    std::vector<uint8_t> bytes() const;
    // Whole by Size_u32 (90 + L), L even and the event inside; the event is
    // the 32 bytes at 58 + L (809 keeps their first 16).
    static std::optional<RMessage_RemoteInput> read(std::span<const uint8_t> data);
};

// The remote-input message for a viewer-input message (555 or 556 of at least
// its size): its head with ACK 0, MainType 2, SubType 808/809, Receiver 30004;
// nullopt for anything else.
std::optional<RMessage_RemoteInput> makeRemoteInput(std::span<const uint8_t> viewerInput, uint64_t sharerId);

// The decimal text of an id and its reverse (nullopt unless all digits and in range).
std::string decimalText(uint64_t id);
std::optional<uint64_t> parseDecimal(std::u16string_view text);

}  // namespace sharing
