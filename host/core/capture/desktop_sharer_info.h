#pragma once
// One source beside the wall's viewers as the desktop-sharer manager lists it
// to consoles: a sharing PC, or a local capture input (Developer_u8 = 100).
#include <cstdint>
#include <string>

struct RDesktopSharer_Info_Head {
    uint64_t ID_u64 = 0;
    uint8_t Developer_u8 = 0;
    uint8_t CtrlOS_u8 = 0;
    uint16_t Idle_u16 = 0;
    uint32_t DtIP_u32 = 0;  // a capture input: its number in the input list
    uint64_t Context_u64 = 0;
};

struct RDesktopSharer_Info {
    RDesktopSharer_Info_Head Head_r;
    std::u16string ID_pc16;
    std::u16string Name_pc16;
    std::u16string Alias_pc16;
    std::u16string AlarmContent_pc16;
};

// Developer_u8 of a local capture input.
constexpr uint8_t kLocalCaptureInputDeveloper = 100;
