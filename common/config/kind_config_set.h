#pragma once
// The display host's installation settings, read once at start from
// Config/SysCfg.ini beside the host's executable. Only the split-line flag is
// written back at run time.
//
// Two sets of defaults: a file that exists but lacks a key gives the key's own
// default (JM, MONITORLOGO and AutoAgn on, ZOOMKIND 1), while a missing file
// leaves every switch off. A value that is not an integer counts as missing.
//
// Beyond the keys installed walls already carry, [USER] DEFAULTNAME and
// DEFAULTPASSWORD name the account that applies while no user file exists
// ("admin" with an empty password unless set). The programs never create this
// file; an installer that puts a password there should make it 0600.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/config/user_set.h"

namespace common {

struct KindConfigSettings {
    std::filesystem::path baseDir;  // the host executable's folder
    // Width of the whole virtual desktop (all monitors) for the capture-width
    // rule; 0 or less when unknown, and the rule's desktop step is skipped.
    int32_t desktopWidth = 0;
};

// One [WEB] entry: the page and the element ids the web player fills in. The
// file holds no user name or password.
struct RWebAutoLoginInfo {
    std::string URL_pc8;
    std::string UserNameID_pc8;
    std::string PasswordID_pc8;
    std::string LoginID_pc8;
};

// What the file-missing column gives; the reader overwrites from the file.
struct KindConfigValues {
    bool JointMonitor_b8 = false;
    int32_t WebCaptureWidth_n32 = -1;
    int32_t DockerCaptureWidth_n32 = -1;
    uint8_t CaptureKind_u8 = 0;
    int32_t MaxMonitorCount_n32 = -1;
    int32_t MaxSplitCount_n32 = -1;
    int32_t ZoomKind_n32 = 0;
    bool AutoAlign_b8 = false;
    uint8_t ScreencasterMode_u8 = 0;
    bool MonitorLogo_b8 = false;
    bool TestSign_b8 = false;
    uint32_t HDCount_u32 = 0;
    bool HideSplitLine_b8 = false;
    bool LimitFPS_AllInput_b8 = false;
    bool LimitFPS_Input_b8 = false;
    uint8_t AppKind_u8 = 0;
    uint8_t DktKind_u8 = 0;
    // How patiently the host watches its control server (a slow start must not
    // cause a restart loop): the wait after each start, the checks' spacing and
    // the failed checks in a row before a restart.
    int32_t ControlServerGraceMs_n32 = 15000;
    int32_t ControlServerCheckMs_n32 = 4000;
    int32_t ControlServerFailures_n32 = 3;
};

class TKindConfigSet {
public:
    // Sends one message to a local peer (30007 sub-controller, 30014 control
    // server); the link does nothing while that peer is not logged in.
    using PeerSend = std::function<void(uint16_t receiver, std::span<const uint8_t> message)>;

    explicit TKindConfigSet(const KindConfigSettings& settings);

    bool JointMonitor_b8p() const { return v_.JointMonitor_b8; }
    int32_t WebCaptureWidth_n32p() const { return v_.WebCaptureWidth_n32; }
    int32_t DockerCaptureWidth_n32p() const { return v_.DockerCaptureWidth_n32; }
    uint8_t CaptureKind_u8p() const { return captureKind_.load(); }
    void SetCaptureKind_u8p(uint8_t value) { captureKind_.store(value); }
    int32_t MaxMonitorCount_n32p() const { return v_.MaxMonitorCount_n32; }
    int32_t MaxSplitCount_n32p() const { return v_.MaxSplitCount_n32; }
    int32_t ZoomKind_n32p() const { return v_.ZoomKind_n32; }
    bool AutoAlign_b8p() const { return v_.AutoAlign_b8; }
    uint8_t ScreencasterMode_u8p() const { return v_.ScreencasterMode_u8; }
    const std::filesystem::path& SysFileName_s8p() const { return sysFileName_; }
    bool MonitorLogo_b8p() const { return v_.MonitorLogo_b8; }
    bool TestSign_b8p() const { return v_.TestSign_b8; }
    int32_t ControlServerGraceMs_n32p() const { return v_.ControlServerGraceMs_n32; }
    int32_t ControlServerCheckMs_n32p() const { return v_.ControlServerCheckMs_n32; }
    int32_t ControlServerFailures_n32p() const { return v_.ControlServerFailures_n32; }
    uint32_t HDCount_u32p() const { return v_.HDCount_u32; }
    bool HideSplitLine_b8p() const { return hideSplitLine_.load(); }
    int32_t COM_Screen_n32p() const { return comScreen_; }
    bool LimitFPS_AllInput_b8p() const { return v_.LimitFPS_AllInput_b8; }
    bool LimitFPS_Input_b8p() const { return v_.LimitFPS_Input_b8; }
    const std::vector<RWebAutoLoginInfo>& List_WEBAutoLoginInfo_tp() const { return webLogins_; }
    // [LOCALKIND] KIND and DTK, low byte, 0 when missing.
    uint8_t AppKind_u8p() const { return v_.AppKind_u8; }
    uint8_t DktKind_u8p() const { return v_.DktKind_u8; }
    // No key of the file carries it; the login reply sends 0.
    uint8_t RegDevKind_u8p() const { return 0; }
    const BuiltInAccount& BuiltInAccount_rp() const { return builtIn_; }

    // "\r\nAutoLogon:" user "\r\n" password "\r\n" and the three ids of the first
    // entry whose URL equals url exactly; empty without a url, a user or a match.
    std::string GetAutoLoginStr_Web(std::string_view url, std::string_view userName,
                                    std::string_view password) const;
    // [COM] SCREEN read again: 1 (COM1) gives 0; 0, less, missing key or file -1.
    int32_t GetCOM_Screen() const;

    // Stores the flag; when the file exists, writes [OTHER] HSL and tells the
    // sub-controller and then the control server (MainType 2, SubType 535).
    void SetHideSplitLine_b8p(bool value);
    void SetPeerSend(PeerSend send) { peerSend_ = std::move(send); }

    void ShowObjectCaption() {}

    // The account of [USER] DEFAULTNAME / DEFAULTPASSWORD of a SysCfg.ini, for
    // the control server, which reads the host's file.
    static BuiltInAccount ReadBuiltInAccount(const std::filesystem::path& sysCfgIni);

private:
    void readFile(int32_t desktopWidth);

    std::filesystem::path sysFileName_;
    KindConfigValues v_;
    std::atomic<uint8_t> captureKind_{0};
    std::atomic<bool> hideSplitLine_{false};
    int32_t comScreen_ = -1;
    std::vector<RWebAutoLoginInfo> webLogins_;
    BuiltInAccount builtIn_;
    PeerSend peerSend_;
};

}  // namespace common
