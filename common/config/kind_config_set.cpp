#include "common/config/kind_config_set.h"

#include "common/base/message.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/log.h"
#include "platform/text.h"

namespace common {
namespace {

const platform::Log& configLog() {
    static const platform::Log log{"config"};
    return log;
}

// A capture wider than the web player can keep up with is held to 1440; one at
// least as wide as the desktop leaves 300 pixels of it visible.
int32_t captureWidth(int32_t value, int32_t desktopWidth) {
    if (value >= 1921) return 1440;
    if (desktopWidth > 0 && value >= desktopWidth) return desktopWidth - 300;
    return value;
}

// One key of the file: where it is, what a missing key gives, and how the value
// read lands in the settings.
struct ConfigKey {
    const char* section;
    const char* key;
    int32_t keyMissing;
    void (*apply)(KindConfigValues&, int32_t value, int32_t desktopWidth);
};

constexpr ConfigKey kConfigKeys[] = {
    {"CONTROLVALUE", "MONITORLOGO", 1, [](KindConfigValues& v, int32_t x, int32_t) { v.MonitorLogo_b8 = x >= 1; }},
    {"CONTROLVALUE", "HDC", 0, [](KindConfigValues& v, int32_t x, int32_t) { v.HDCount_u32 = static_cast<uint32_t>(x); }},
    {"CONTROLVALUE", "QwVM", 0, [](KindConfigValues& v, int32_t x, int32_t) { v.ScreencasterMode_u8 = static_cast<uint8_t>(x); }},
    {"CONTROLVALUE", "MC", -1, [](KindConfigValues& v, int32_t x, int32_t) { v.MaxMonitorCount_n32 = x; }},
    {"CONTROLVALUE", "MSC", -1, [](KindConfigValues& v, int32_t x, int32_t) { v.MaxSplitCount_n32 = x; }},
    {"CONTROLVALUE", "ZOOMKIND", 1, [](KindConfigValues& v, int32_t x, int32_t) { v.ZoomKind_n32 = x; }},
    {"OTHER", "JM", 1, [](KindConfigValues& v, int32_t x, int32_t) { v.JointMonitor_b8 = x >= 1; }},
    {"OTHER", "TESTSIGN", 0, [](KindConfigValues& v, int32_t x, int32_t) { v.TestSign_b8 = x != 0; }},
    {"OTHER", "HSL", 0, [](KindConfigValues& v, int32_t x, int32_t) { v.HideSplitLine_b8 = x != 0; }},
    {"OTHER", "AutoAgn", 1, [](KindConfigValues& v, int32_t x, int32_t) { v.AutoAlign_b8 = x != 0; }},
    {"OTHER", "LFAI", 0, [](KindConfigValues& v, int32_t x, int32_t) { v.LimitFPS_AllInput_b8 = x != 0; }},
    {"OTHER", "LFI", 0, [](KindConfigValues& v, int32_t x, int32_t) { v.LimitFPS_Input_b8 = x != 0; }},
    {"OTHER", "WCW", -1, [](KindConfigValues& v, int32_t x, int32_t w) { v.WebCaptureWidth_n32 = captureWidth(x, w); }},
    {"OTHER", "DCW", -1, [](KindConfigValues& v, int32_t x, int32_t w) { v.DockerCaptureWidth_n32 = captureWidth(x, w); }},
    {"OTHER", "CK", 0, [](KindConfigValues& v, int32_t x, int32_t) { v.CaptureKind_u8 = x == 1 ? 1 : 0; }},
    {"LOCALKIND", "KIND", 0, [](KindConfigValues& v, int32_t x, int32_t) { v.AppKind_u8 = static_cast<uint8_t>(x); }},
    {"LOCALKIND", "DTK", 0, [](KindConfigValues& v, int32_t x, int32_t) { v.DktKind_u8 = static_cast<uint8_t>(x); }},
    {"CONTROLSERVER", "GRACE", 15000, [](KindConfigValues& v, int32_t x, int32_t) { v.ControlServerGraceMs_n32 = std::max(0, x); }},
    {"CONTROLSERVER", "CHECK", 4000, [](KindConfigValues& v, int32_t x, int32_t) { v.ControlServerCheckMs_n32 = std::max(100, x); }},
    {"CONTROLSERVER", "FAILURES", 3, [](KindConfigValues& v, int32_t x, int32_t) { v.ControlServerFailures_n32 = std::max(1, x); }},
};

// Entries end at the first number with any of the four texts missing or empty.
std::vector<RWebAutoLoginInfo> readWebLogins(const platform::IniFile& ini) {
    std::vector<RWebAutoLoginInfo> list;
    for (int n = 1;; ++n) {
        const std::string number = std::to_string(n);
        RWebAutoLoginInfo entry{ini.ReadString("WEB", "URL" + number, ""),
                                ini.ReadString("WEB", "UserNameID" + number, ""),
                                ini.ReadString("WEB", "PasswordID" + number, ""),
                                ini.ReadString("WEB", "LoginID" + number, "")};
        if (entry.URL_pc8.empty() || entry.UserNameID_pc8.empty() ||
            entry.PasswordID_pc8.empty() || entry.LoginID_pc8.empty())
            return list;
        list.push_back(std::move(entry));
    }
}

}  // namespace

TKindConfigSet::TKindConfigSet(const KindConfigSettings& settings)
    : sysFileName_(settings.baseDir / "Config" / "SysCfg.ini") {
    readFile(settings.desktopWidth);
    captureKind_.store(v_.CaptureKind_u8);
    hideSplitLine_.store(v_.HideSplitLine_b8);
    comScreen_ = GetCOM_Screen();
    builtIn_ = ReadBuiltInAccount(sysFileName_);
}

void TKindConfigSet::readFile(int32_t desktopWidth) {
    if (const int error = platform::makeFolders(sysFileName_.parent_path()); error != 0) {
        configLog().warn("%s: cannot create the folder: %s; built-in settings",
                         sysFileName_.parent_path().c_str(), platform::errorText(error).c_str());
        return;
    }
    std::error_code ec;
    if (!std::filesystem::exists(sysFileName_, ec)) return;
    const platform::IniFile ini{sysFileName_};
    for (const auto& key : kConfigKeys)
        key.apply(v_, ini.ReadInteger(key.section, key.key, key.keyMissing), desktopWidth);
    webLogins_ = readWebLogins(ini);
}

int32_t TKindConfigSet::GetCOM_Screen() const {
    std::error_code ec;
    if (!std::filesystem::exists(sysFileName_, ec)) return -1;
    const int32_t value = platform::IniFile{sysFileName_}.ReadInteger("COM", "SCREEN", -1);
    return value <= 0 ? -1 : value - 1;
}

std::string TKindConfigSet::GetAutoLoginStr_Web(std::string_view url, std::string_view userName,
                                                std::string_view password) const {
    if (url.empty() || userName.empty()) return {};
    for (const auto& entry : webLogins_) {
        if (entry.URL_pc8 != url) continue;
        std::string block = "\r\nAutoLogon:";
        for (std::string_view part : {userName, password, std::string_view{entry.UserNameID_pc8},
                                      std::string_view{entry.PasswordID_pc8},
                                      std::string_view{entry.LoginID_pc8}}) {
            block += part;
            block += "\r\n";
        }
        return block;
    }
    return {};
}

void TKindConfigSet::SetHideSplitLine_b8p(bool value) {
    hideSplitLine_.store(value);
    std::error_code ec;
    if (!std::filesystem::exists(sysFileName_, ec)) return;
    platform::IniFile ini{sysFileName_};
    if (!ini.WriteInteger("OTHER", "HSL", value ? 1 : 0)) {
        configLog().warn("%s: cannot write [OTHER] HSL; peers not told", sysFileName_.c_str());
        return;
    }
    if (!peerSend_) return;
    auto head = makeHead(kMainCommand, 535, kComponentHost, kComponentSubController);
    head.Value_n16 = value ? 1 : 0;
    peerSend_(kComponentSubController, head.bytes());
    head.Recevier_e16 = kComponentControlServer;
    peerSend_(kComponentControlServer, head.bytes());
}

BuiltInAccount TKindConfigSet::ReadBuiltInAccount(const std::filesystem::path& sysCfgIni) {
    BuiltInAccount account;
    std::error_code ec;
    if (!std::filesystem::exists(sysCfgIni, ec)) return account;
    const platform::IniFile ini{sysCfgIni};
    const std::string name = ini.ReadString("USER", "DEFAULTNAME", "");
    if (!name.empty()) account.name = platform::toUtf16(name);
    account.password = platform::toUtf16(ini.ReadString("USER", "DEFAULTPASSWORD", ""));
    return account;
}

}  // namespace common
