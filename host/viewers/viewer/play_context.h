#pragma once
// What a viewer shows, as the viewer keeps it and as work-state and viewer
// records copy it. The content operations fill it; a stop resets it.
#include <cstdint>
#include <optional>
#include <string>

#include "common/base/bytes.h"

namespace viewers {

constexpr uint8_t kMainKindNone = 255;  // the viewer shows nothing
constexpr uint8_t kMainKindSharedDesktop = 4;
constexpr uint16_t kSubKindSharedDesktop = 30004;
constexpr uint8_t kMainKindOffice = 3;
// Kind 254 is a docked window (sub-kind 0) or a docked application (1): only
// an application can be started again from its text after a restart.
constexpr uint8_t kMainKindDocked = 254;
constexpr uint16_t kSubKindDockedApp = 1;

struct RPlayKind {
    uint8_t DevKind_u8 = 0;
    uint8_t MainKind_u8 = kMainKindNone;
    uint16_t SubKind_u16 = 0;
    bool operator==(const RPlayKind&) const = default;
};

struct RPlayHead {
    uint64_t ID_u64 = 0;
    RPlayKind PlayKind_r;
    bool Started_b8 = false;
    uint8_t Timeout_u8 = 0;
    bool ReadOnly_b8 = false;
    bool Sound_b8 = false;
    uint8_t Volume_u8 = 0;
    bool HD_b8 = false;
    uint16_t Channel_u16 = 0;
    uint8_t Idle_u8 = 0;
    bool BakBool_b8 = false;
    uint16_t BakValue_u16 = 0;
    int64_t DataTime_n64 = -1;  // host run time in seconds at the start; -1 not started
    bool operator==(const RPlayHead&) const = default;
};

// The three texts are owned here; on disk and on the wire their slots are
// pointers that mean nothing to a reader, so they are written as zeros and the
// texts travel separately (as counted strings) where a record needs them.
struct RPlayContext {
    RPlayHead Head_r;
    std::u16string Host_pc16;      // file path, URL, sharer id, window handle text ...
    std::u16string UserName_pc16;
    std::u16string Password_pc16;

    // What every stop leaves: nothing shown, not started, texts gone.
    void reset();
    bool operator==(const RPlayContext&) const = default;
};

constexpr size_t kPlayHeadSize = 32;
constexpr size_t kPlayContextSize = 48;  // the head, three pointer slots, padding

void writePlayHead(common::ByteWriter& w, const RPlayHead& head);
// The 48-byte record with zero pointer slots.
void writePlayContext(common::ByteWriter& w, const RPlayContext& context);
// Booleans are read as "non-zero"; nullopt when the data runs short.
std::optional<RPlayHead> readPlayHead(common::ByteReader& r);

}  // namespace viewers
