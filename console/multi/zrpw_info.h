#pragma once
// One display host as the console knows it: the head it keeps in the host
// list file, the login state, the host's folders and kinds, its preview
// streams and the copies of the lists the host pushed last.
//
// Records are shared references: the host list, the current-host slot, the
// link threads and every posted message that names a host each hold one, so
// a record lives exactly while anyone uses it, and its connections go with
// the last reference.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/base/bytes.h"
#include "common/base/rect.h"
#include "common/base/title_record.h"
#include "console/multi/clock_weather_info.h"

class QImage;
class TClientSocket_TCP;

namespace console {

// The first 48 bytes of every host entry of the host list file.
struct RZRPWInfo_Head {
    uint64_t ID_u64 = 0;  // 0: entered by address, not yet logged in
    uint16_t DeviceKind_e16 = 0;
    uint16_t Port_u16 = 0;  // the control server's TCP port
    uint8_t LimitShow_b8 = 0;
    uint8_t Idle_u8 = 0;
    uint16_t Idle_u16 = 0;
    common::TRect DesktopRect_r;
    common::TRect WorkArea_r;

    void writeTo(common::ByteWriter& w) const;
    static RZRPWInfo_Head read(common::ByteReader& r);
    bool operator==(const RZRPWInfo_Head&) const = default;
};
constexpr size_t kZRPWInfoHeadSize = 48;
constexpr uint16_t kControlServerPort = 32123;

struct RZRPWInfo;

// A preview stream of one host; the live-picture client fills it.
struct RVideoStreamInfo {
    TClientSocket_TCP* ClientSocket_t = nullptr;  // freed with the record
    // The decoder, closed by its deleter when the record goes.
    std::shared_ptr<void> Decoder_t;
    uint8_t EncodeKind_u8 = 0;
    bool Started_b8 = false;
    bool FrameLost_b8 = false;
    RZRPWInfo* ZRPWInfo_pr = nullptr;  // the record the stream belongs to
    // Where the stream's pictures go (the sub stream's: the host item that
    // shows the record). Called on the play thread; none: nothing is drawn.
    std::atomic<std::shared_ptr<const std::function<void(const QImage&)>>> PictureSink_t;
};

// The host's pushed lists the console keeps, one cache per SubType of
// MainType 1, each the whole last message (head included).
constexpr std::array<uint16_t, 11> kMsgDataSubTypes = {202, 203, 204, 206, 207, 208, 212, 218, 250, 252, 253};
// The cache slot of a SubType; nullopt for one that is not kept.
std::optional<size_t> msgDataSlot(uint16_t subType);

struct RZRPWInfo {
    RZRPWInfo();
    ~RZRPWInfo();
    RZRPWInfo(const RZRPWInfo&) = delete;
    RZRPWInfo& operator=(const RZRPWInfo&) = delete;

    RZRPWInfo_Head Head_r;
    std::u16string Addr_pc16;
    std::u16string MAC_pc16;
    std::u16string Name_pc16;
    std::u16string UserName_pc16;
    // In clear, in memory only, for the login; never logged or shown.
    std::u16string Password_pc16;
    // A sealed password this user's key cannot open: written back as it
    // was and never sent.
    std::u16string SealedPassword_pc16;

    // The login state is written by the heart, login and link threads and
    // the main form.
    std::atomic<uint64_t> LoginID_u64{0};
    std::atomic<bool> Logined_b8{false};
    std::atomic<bool> LoginReady_b8{false};
    std::atomic<bool> Logining_b8{false};
    uint8_t AppKind_u8 = 0;
    uint8_t DktKind_u8 = 0;
    uint8_t RegDevKind_u8 = 0;
    bool HideSplitLine_b8 = false;
    std::atomic<bool> CaseCycling_b8{false};
    std::atomic<uint8_t> CaseCycleKind_u8{0};
    bool Online_b8 = false;
    int32_t Index_n32 = 0;
    std::atomic<int32_t> ViewerColor_n32{0};
    std::atomic<int32_t> WallColor_n32{0};
    // Tick of the last logout, drop or finished attempt; 0 none; 1 while the
    // main form has not yet taken a new login (it writes 0 then).
    std::atomic<uint64_t> LogoutTime_u64{0};
    // The control link, made at the first login and kept; freed with the record.
    std::atomic<TClientSocket_TCP*> ClientSocket_t{nullptr};
    // The link thread's reassembly of the host's messages (reset at each login).
    struct RDataBuf {
        uint32_t Size_u32 = 0;    // bytes held
        uint32_t Offset_u32 = 0;  // of them consumed
        std::vector<uint8_t> Buf_pu8;
    } DataBuf_r;

    std::u16string Version_pc16;
    std::u16string QDMX_EXEFile_pc16;
    std::u16string QDMX_SystemPath_pc16;
    std::u16string QDMX_DepotPath_pc16;
    std::u16string QDMX_WEBListFile_pc16;
    std::u16string QDMX_CaseListFile_pc16;
    std::u16string QDMX_ViewerCycleTeamsPath_pc16;

    RVideoStreamInfo MainStream_r;
    RVideoStreamInfo SubStream_r;

    // Guarded by the host manager's lock, as the titles below.
    std::array<std::optional<std::vector<uint8_t>>, kMsgDataSubTypes.size()> MsgData_ar;
    std::vector<common::RScrollTitle_Info> List_ScrollTitle_t;
    RClockerInfo ClockerInfo_r;
    RWeatherShowerInfo ShowerInfo_r;
};

using PZRPWInfo = std::shared_ptr<RZRPWInfo>;

}  // namespace console
