#pragma once
// A scrolling title and its one byte layout: the host's title file, the
// host's commands to tickerband on 127.0.0.1:60668 and the title list sent to
// the control server all carry the same record. Reading is bounded: a string
// length that runs past the buffer drops the record unread.
//
//   common::ByteWriter w;
//   common::writeTitleRecord(w, title);
//   common::ByteReader r(bytes);
//   if (auto t = common::readTitleRecord(r)) ...
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/base/bytes.h"
#include "common/base/rect.h"

namespace common {

struct RScrollTitle_Act {
    uint32_t ID_u32 = 0;
    uint8_t Used_b8 = 0;        // 1: shown on the wall
    uint8_t Speed_u8 = 0;       // 0 stops the movement
    uint8_t TowordKind_u8 = 0;  // direction: 0 still, 1 left, 2 right, 3 up, 4 down
    uint8_t Idle_u8 = 0;
    TRect Area_r;               // wall pixels the title moves through
    bool operator==(const RScrollTitle_Act&) const = default;
};

struct RScrollTitle_Font_Head {
    int32_t Color_n32 = 0;  // 0x00BBGGRR
    uint16_t Size_u16 = 0;
    uint8_t Toword_u8 = 0;  // 0 text in a line, 1 text in a column
    uint8_t Idle_u8 = 0;
    bool operator==(const RScrollTitle_Font_Head&) const = default;
};

struct RScrollTitle_Font {
    RScrollTitle_Font_Head Head_r;
    std::u16string Name_pc16;
    bool operator==(const RScrollTitle_Font&) const = default;
};

struct RScrollTitle_BGPanel {
    uint8_t Show_b8 = 0;
    uint8_t AlphaBlendValue_u8 = 0;  // opacity 0..255
    uint16_t Idle_u16 = 0;
    int32_t Color_n32 = 0;
    bool operator==(const RScrollTitle_BGPanel&) const = default;
};

struct RScrollTitle_Info {
    RScrollTitle_Act Act_r;
    RScrollTitle_Font Font_r;
    RScrollTitle_BGPanel BGPanel_r;
    std::u16string Name_pc16;
    std::u16string Title_pc16;
    bool operator==(const RScrollTitle_Info&) const = default;
};

// Whether two titles look the same on the wall: every shown field, not the
// idle bytes, the name or whether it is in use (operator== counts those).
bool sameShownTitle(const RScrollTitle_Info& a, const RScrollTitle_Info& b);

// The fixed part of a record (act, font head, panel, three lengths).
constexpr size_t kTitleRecordFixedSize = 46;
// Longest string a u16 length can carry with its NUL.
constexpr size_t kTitleStringMaxChars = 32766;

// 46 + the three string lengths (each 2 x characters + 2).
size_t titleRecordSize(const RScrollTitle_Info& title);
// Strings longer than kTitleStringMaxChars are cut there.
void writeTitleRecord(ByteWriter& w, const RScrollTitle_Info& title);
// One record at the reader's position. A string of length L takes L bytes and
// gives at most L / 2 - 1 characters, cut at its first NUL (so L of 2 or less
// is empty). nullopt, with the reader failed, when any part runs past the data.
std::optional<RScrollTitle_Info> readTitleRecord(ByteReader& r);

// What a wall can show, checked wherever a title comes in (a console's
// command, tickerband's port): an area whose edges lie within X's 16-bit
// desktop coordinates and whose sides are 0 to 16384 pixels (Right below
// Left is no area), and a font of at most 500 points (0 draws the smallest,
// as it always has). Nothing larger is a title
// anyone reads, and every size past these costs memory and time in
// proportion.
constexpr int32_t kTitleEdgeLimit = 32767;
constexpr int32_t kTitleAreaSideMax = 16384;
constexpr uint16_t kTitleFontPointsMax = 500;
// nullptr when the title is within those bounds; else what is not, for the log.
const char* titleOutOfBounds(const RScrollTitle_Info& title);

// tickerband: its window, its single-instance mark and where the host starts it.
constexpr const char* kTickerWindowCaption = "KWX_ST";
constexpr const char* kTickerMutexName = "kwx_ST";
constexpr const char* kTickerProgram = "Bin/HApp/tickerband";

// The host's commands to tickerband (MainType 2, Sender 30006, Receiver 30016).
constexpr uint16_t kTickerPort = 60668;
enum ETickerCommand : uint16_t {
    kSubTickerEnd = 950,
    kSubTitleCreate = 951,   // create, or update the title with that id
    kSubTitleModify = 952,   // update an existing title only
    kSubTitleClose = 953,    // Value_n32 = id; 0 and 0xFFFFFFFF close all
    kSubTitleToFront = 954,
};
constexpr uint32_t kAllTitles = 0xFFFFFFFFu;

// A 951 or 952: the head, then the record at offset 24.
std::vector<uint8_t> titleCommand(uint16_t subType, const RScrollTitle_Info& title);
// A head alone (950, 953, 954) with Value_n32.
std::vector<uint8_t> tickerCommand(uint16_t subType, uint32_t value = 0);

// The title list (SubType 211): with a message head (MainType 1, Receiver
// 30014, Value_n32 = count) or with the 8-byte head (size, count).
constexpr uint16_t kSubTitleList = 211;
std::vector<uint8_t> encodeTitleList(std::span<const RScrollTitle_Info> titles, bool messageHead);

// The title file: the record-file head (count, size), then the records.
std::vector<uint8_t> encodeTitleFile(std::span<const RScrollTitle_Info> titles);

struct TitleFileRead {
    enum class Status { Read, BadHead };
    Status status = Status::BadHead;
    std::vector<RScrollTitle_Info> titles;
    size_t dropped = 0;  // records named by the count but not whole in the file
};
// Accepts only the magic and a size field equal to the file's length; a count
// of 0 is an empty list. A record that is not whole ends the reading there.
TitleFileRead decodeTitleFile(std::span<const uint8_t> file);

}  // namespace common
