#pragma once
// The 24-byte head that starts every message of the system, the component
// numbers it carries, the counted string of message bodies and record files,
// and the 16-byte head of the record files (.ifm).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/base/bytes.h"

constexpr uint16_t kMessageSign = 0x4B57;
constexpr uint8_t kVersionHostAndConsoles = 32;  // host, multi-host and touch console
constexpr uint8_t kVersionServerAndPlayers = 18; // control server, players, sharing pair
constexpr size_t kMessageHeadSize = 24;

// Component numbers of Sender_e16 and Recevier_e16.
enum EComponent : uint16_t {
    kComponentHostDevice = 30002,
    kComponentDirectoryTreeClient = 30003,
    kComponentSharingSender = 30004,
    kComponentShareReceiver = 30005,
    kComponentHost = 30006,
    kComponentSubController = 30007,
    kComponentMediaPlayer = 30008,
    kComponentPicturePlayer = 30009,
    kComponentWebPlayer = 30010,
    kComponentOfficePlayer = 30011,
    kComponentVideoDevice = 30013,
    kComponentControlServer = 30014,
    kComponentTouchConsole = 30015,
    kComponentTicker = 30016,
    kComponentLedClock = 30017,
    kComponentWeatherPanel = 30018,
    kComponentMultiConsole = 30019,
};

// MainType_e8 values.
enum EMainType : uint8_t {
    kMainSession = 0,   // SubType 0 login, 1 login accepted, 5 heartbeat
    kMainQuery = 1,     // queries and pushed lists
    kMainCommand = 2,   // wall, viewer, player, sharing and device commands
    kMainFile = 3,      // file requests of the consoles
    kMainForward = 9,   // heartbeats and messages between the local peers
};

struct RCurrency_Head {
    uint16_t Sign_u16 = kMessageSign;
    uint8_t Version_u8 = kVersionHostAndConsoles;
    uint8_t Kind_u8 = 0;
    uint32_t Size_u32 = kMessageHeadSize;
};

struct RMessageHead_Head {
    RCurrency_Head Head_r;
    uint8_t ACK_b8 = 0;
    uint8_t MainType_e8 = 0;
    uint16_t SubType_e16 = 0;
    uint16_t Session_u16 = 1;
    uint16_t Sender_e16 = 0;
    uint16_t Recevier_e16 = 0;
    int16_t Value_n16 = 0;
    int32_t Value_n32 = 0;

    void writeTo(common::ByteWriter& w) const;
    std::vector<uint8_t> bytes() const;
    // The head at the start of data; nullopt when shorter than 24 bytes or the
    // sign is wrong. The version is never checked.
    static std::optional<RMessageHead_Head> read(std::span<const uint8_t> data);
    static std::optional<RMessageHead_Head> read(common::ByteReader& r);
};

// A head filled as the system's builders fill it (session 1).
RMessageHead_Head makeHead(uint8_t mainType, uint16_t subType, uint16_t sender, uint16_t receiver,
                           uint32_t size = kMessageHeadSize, uint8_t version = kVersionHostAndConsoles);
// A reply: the request's head with size, ACK, sub type, sender and receiver
// (the request's sender) overwritten.
RMessageHead_Head makeReply(const RMessageHead_Head& request, uint16_t subType, uint16_t sender,
                            uint32_t size = kMessageHeadSize, uint8_t ack = 0);

// Counted string: u16 L = bytes of the text with its NUL (2 x characters + 2),
// then the UTF-16LE text and its two-byte NUL; L + 2 bytes in all.
void writeCountedString(common::ByteWriter& w, std::u16string_view text);
size_t countedStringSize(std::u16string_view text);
// Reads one counted string; nullopt (and the reader failed) when L is odd, below
// 2 or runs past the data. A text is cut at its first NUL.
std::optional<std::u16string> readCountedString(common::ByteReader& r);

// Record-file head (16 bytes): magic, count, total size, a value of the file's own.
constexpr uint32_t kRecordFileMagic = 0x4B575853;
constexpr size_t kRecordFileHeadSize = 16;

struct RRecordFileHead {
    uint32_t Magic_u32 = kRecordFileMagic;
    uint32_t Count_u32 = 0;
    uint32_t Size_u32 = kRecordFileHeadSize;
    uint32_t Value_u32 = 0;

    // nullopt for a short file, a wrong magic or a size that disagrees with the data.
    static std::optional<RRecordFileHead> read(std::span<const uint8_t> file);
};

// Builds a record file in memory: a provisional head, the records appended,
// then the head written again with the final count and size.
class RecordFileWriter {
public:
    explicit RecordFileWriter(uint32_t value = 0);
    common::ByteWriter& records() { return writer_; }
    void countRecord() { ++count_; }
    std::vector<uint8_t> finish();

private:
    common::ByteWriter writer_;
    uint32_t count_ = 0;
    uint32_t value_;
};
