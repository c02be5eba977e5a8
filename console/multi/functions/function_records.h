#pragma once
// The function buttons' groups and functions, as kept in memory and in
// System/KBG/gfb.ifm. The texts are byte strings: kept and sent exactly as
// stored (UTF-8 when typed in this console), since the bytes are what the
// device receives.
#include <QPointer>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/base/rect.h"

namespace console {
class TButton;
}
namespace panel {
class TPanel;
}

namespace console::functions {

struct RButtonCorner {
    uint8_t XRadius_u8 = 0;
    uint8_t YRadius_u8 = 0;
    uint16_t Idle_u16 = 0;
    bool LeftTop_b8 = false;
    bool RightTop_b8 = false;
    bool LeftBottom_b8 = false;
    bool RightBottom_b8 = false;
};

// Parity 0 none, 1 odd, 2 even, 3 mark, 4 space; stop bits 0 one, 1 one and a
// half, 2 two.
struct RCOMInfo {
    uint8_t Index_u8 = 0;  // port number - 1
    uint8_t Parity_u8 = 0;
    uint8_t ByteSize_u8 = 8;
    uint8_t StopBits_u8 = 0;
    uint32_t Baudrate_u32 = 9600;
};

// Carried, not used by sending.
struct RCameraInfo {
    uint32_t ID_u64 = 0;  // 32 bits wide in the file despite its name
    uint16_t Channel_u16 = 0;
    uint16_t Idle_u16 = 0;
};

// Left, top, right, bottom, as the main window's size frame writes them.
using RRect32 = common::TRect;

enum ESendKind : uint8_t { kSendTcp = 0, kSendUdp = 1, kSendLocalSerial = 2, kSendHostSerial = 3 };
constexpr uint8_t kCommandHex = 1;

struct RMulticonsole_FunctionInfo_Head {
    uint64_t ID_u64 = 0;
    uint64_t GroupID_u64 = 0;
    uint8_t CommandKind_u8 = 0;  // 1 hex text, else plain text
    uint8_t SendKind_u8 = kSendTcp;
    uint16_t SocketPort_u16 = 0;
    uint32_t Idle_u32 = 0;
    RRect32 BoundsRect_r;
    RButtonCorner ButtonCorner_r;
    RCOMInfo COM_r;
    RCameraInfo CameraInfo_r;
};
constexpr size_t kFunctionHeadSize = 64;

struct RMulticonsole_FunctionInfo {
    RMulticonsole_FunctionInfo_Head Head_r;
    std::string Name_pc8;
    std::string SocketAddr_pc8;
    std::string ZRPW_Addr_pc8;  // address of the host whose serial port is used
    std::string Command_pc8;
};

struct RMulticonsole_Function_Extend {
    RMulticonsole_FunctionInfo Info_r;
    QPointer<console::TButton> Button_t;  // made and owned by the function bar
};
using PFunction = std::shared_ptr<RMulticonsole_Function_Extend>;

struct RMulticonsole_GroupInfo_Head {
    uint64_t ID_u64 = 0;
    int32_t Index_n32 = 0;
    uint32_t Idle_u32 = 0;
};
constexpr size_t kGroupHeadSize = 16;

struct RMulticonsole_GroupInfo {
    RMulticonsole_GroupInfo_Head Head_r;
    std::string Name_pc8;
};

struct RMulticonsole_Group_Extend {
    RMulticonsole_GroupInfo Info_r;
    QPointer<console::TButton> Button_t;         // made and owned by the function bar
    QPointer<panel::TPanel> Functions_Panel_t;   // likewise
    std::vector<PFunction> List_Functions_t;
};
using PGroup = std::shared_ptr<RMulticonsole_Group_Extend>;
using GroupList = std::vector<PGroup>;

// The whole file: the 16-byte record-file head, then per group its head, its
// counted name and its functions. Texts are written with their NUL.
// nullopt when a text is longer than its u16 length can count (65534 bytes).
std::optional<std::vector<uint8_t>> encodeFunctionFile(const GroupList& groups);
// The groups of a file that parses whole: the head's magic and size agree,
// every group and function fits into the bytes left, and nothing is left over.
std::optional<GroupList> decodeFunctionFile(std::span<const uint8_t> bytes);

}  // namespace console::functions
