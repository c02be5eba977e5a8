#pragma once
// What the console server reaches of the rest of the control server: the host
// link and its kept messages, the player registry, the logged-in consoles, the
// preview streams, the range encoders and the depot's file service. The main
// form wires them; an unwired member makes its request do nothing (noted once
// in the log), so tests wire only what they look at.
#include <netinet/in.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

class TConnector_TCP;

namespace netserver {

struct Rect32 {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    int32_t width() const { return Right - Left; }
    int32_t height() const { return Bottom - Top; }
};

// What the host link learnt from the host's login, plus the wall's rectangles.
struct HostLoginInfo {
    uint64_t HostID_u64 = 0;
    Rect32 DesktopRect;
    Rect32 LimitWallRect;
    bool LimitShown_b8 = false;
    uint8_t AppKind_u8 = 0;
    uint8_t DktKind_u8 = 0;
    uint8_t RegDevKind_u8 = 0;
    bool HideSplitLine_b8 = false;
    bool CaseCycling_b8 = false;
    uint8_t CaseCycleKind_u8 = 0;
    int32_t ViewerColor_n32 = 0;
    int32_t WallColor_n32 = 0;
    int32_t LanguageKind_n32 = 3;
    uint32_t CurrentLanguageID_u32 = 0;
    std::u16string Version;
    std::u16string EXEFile;
    std::u16string SystemPath;
    std::u16string DepotPath;
    std::u16string WEBListFile;
    std::u16string CaseListFile;
    std::u16string ViewerCycleTeamsPath;
};

// A login the console server accepted, for the loginer manager's list.
struct LoginerEntry {
    uint16_t DeviceKind_e16 = 0;       // 30015 touch console, 30019 multi-host console
    TConnector_TCP* Connector = nullptr;  // the login connection
    std::u16string UserName;
};

// One granted remote view (553): a wall range encoded onto its own connection.
struct RangeRequest {
    uint64_t LoginID_u64 = 0;
    uint64_t ViewerID_u64 = 0;
    Rect32 Range;                   // already clipped and rounded to multiples of 8
    std::vector<uint8_t> Request;   // the whole 553 message
};

struct Links {
    // Host link and its kept messages.
    std::function<bool()> hostLoggedIn;                         // TQDMX_MessageManager.Logined_b8p
    std::function<HostLoginInfo()> hostInfo;
    std::function<int(std::span<const uint8_t>)> sendToHost;    // SendDataToQDMX; bytes sent or -1
    // The whole kept push of that SubType, empty when none: 202 preview cases,
    // 250 online devices, 252 device states, 320 LED clock, 330 weather.
    std::function<std::vector<uint8_t>(uint16_t subType)> keptMessage;

    // Player registry: false when no player of the kind plays in that viewer.
    std::function<bool(uint16_t kind, uint64_t viewerId, std::span<const uint8_t>)> sendToPlayer;
    std::function<void()> sendPlayerListToConsoles;             // SendPlayerInfoListToTouchconsole

    // Logged-in consoles. addLoginer gives the new login's id, unique among
    // the current logins; nullopt when none could be had.
    std::function<std::optional<uint64_t>(const LoginerEntry&)> addLoginer;
    std::function<void(uint64_t loginId)> removeLoginer;
    std::function<bool(uint64_t loginId)> findLoginer;
    std::function<void(uint64_t loginId)> markLoginerReady;
    // StartDesktopRemoteView_Main / _Sub: true when frames now flow on the connection.
    std::function<bool(uint64_t loginId, TConnector_TCP&, bool sub)> startPreview;

    // Range encoders: the new range's id, 0 when refused; a granted range
    // sends its own grant (553 with the id) on the connection before its
    // first frame. And its close by id.
    std::function<uint64_t(const RangeRequest&, TConnector_TCP&)> createRangeEncoder;
    std::function<void(uint64_t rangeId)> closeRangeEncoder;

    // Serial pass-through queue (550).
    std::function<void(std::span<const uint8_t>)> queueSerialPassThrough;

    // Depot and file service. Paths given here are already confined to the
    // depot or case-picture folders.
    // The depot folder of a file type, as the depot's sends serve it; empty
    // for a type that has none.
    std::function<std::filesystem::path(uint8_t fileType)> depotFolder;
    std::function<bool(uint8_t fileType, const std::filesystem::path&)> deleteDepotFile;  // 2001
    // Starts a file-send worker: the content behind a head of MainType 1
    // SubType 222 to the requesting component; a missing file is answered
    // with a bare u32 -1. idleSecondsAfter > 0: after a whole send the worker
    // sets that idle time-out on the connection, so that it closes.
    std::function<bool(TConnector_TCP&, const std::filesystem::path&, uint16_t receiver, int64_t idleSecondsAfter)>
        sendFile;
    std::function<bool(TConnector_TCP&)> sendMaterialDepot;                              // 2209
    std::function<bool(TConnector_TCP&, std::span<const uint8_t> request)> sendMaterialFiles;     // 2210
    std::function<bool(TConnector_TCP&, std::span<const uint8_t> request)> sendMaterialFileList;  // 2211
    std::function<bool(TConnector_TCP&, std::span<const uint8_t> request)> copyIntoDepot;         // 2300

    // The MAC text of the network card that carries an address; the first
    // adapter's when unwired.
    std::function<std::string(const std::string& ip)> macForAddress;
    // The local IPv4 text that stands for a loopback peer; "" when unwired.
    std::function<std::string()> localIP;
};

}  // namespace netserver
