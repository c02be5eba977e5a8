#include "common/config/system_basic_info.h"

#include "common/base/record_store.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/localid.h"
#include "platform/log.h"
#include "platform/process.h"
#include "platform/random.h"

namespace common {
namespace {

constexpr size_t kMaxRecordBytes = 64 * 1024;

platform::Log& infoLog() {
    static platform::Log log{"sysinfo"};
    return log;
}

std::optional<LogoPicture> loadContainer(const std::filesystem::path& file) {
    const auto bytes = readRecordFile(file, kMaxLogoPictureBytes + 24, infoLog());
    if (!bytes) return std::nullopt;
    auto picture = decodeLogo(*bytes);
    if (!picture) {
        infoLog().warn("%s: not a logo container, no logo shown", file.c_str());
        return std::nullopt;
    }
    auto logo = pictureFromPng(std::move(*picture));
    if (!logo) infoLog().warn("%s: the logo is no PNG picture, none shown", file.c_str());
    return logo;
}

std::optional<LogoPicture> loadPng(const std::filesystem::path& file) {
    auto bytes = readRecordFile(file, kMaxLogoPictureBytes, infoLog());
    if (!bytes) return std::nullopt;
    auto picture = pictureFromPng(std::move(*bytes));
    if (!picture) infoLog().warn("%s: no PNG picture, not shown", file.c_str());
    return picture;
}

}  // namespace

TSystemBasicInfo::TSystemBasicInfo(SystemBasicInfoSettings settings)
    : baseDir_(std::move(settings.baseDir)),
      desktopRect_(std::move(settings.desktopRect)),
      startDateTime_(std::chrono::system_clock::now()),
      startTickCount_(static_cast<int64_t>(platform::GetTickCount64())),
      localId_(platform::localId()),
      macText_(platform::firstAdapterMacText().value_or("")),
      processId_(static_cast<uint32_t>(platform::currentProcessId())) {
    setDefaults();
    readRestartPlan();
    loadLogos();
    Refresh();
    const auto wps = settings.wpsProgram.empty() ? std::filesystem::path{"wps"} : settings.wpsProgram;
    isWPS_ = platform::findProgram(wps).has_value();
}

void TSystemBasicInfo::setDefaults() {
    localBasicInfo_ = {};
    localBasicInfo_.RestoreWorkState_b8 = 1;
    localBasicInfo_.WallColor_n32 = kHotLightColor;
    localBasicInfo_.Local_r.Port_TCP_u16 = kConsolePort;
    localBasicInfo_.Local_r.Name_ac16 = u"admin";
    localBasicInfo_.Local_r.NetCardMac_ac8 = macText_;
    localBasicInfo_.Local_r.ID_u64 = localId_;
}

void TSystemBasicInfo::Refresh() {
    const auto path = baseDir_ / "LBI.ifm";
    // Read in full whatever its size, so that a wrong size is told as such.
    if (const auto bytes = readRecordFile(path, kMaxRecordBytes, infoLog())) {
        if (auto info = RLocalBasicInfo::read(*bytes)) {
            localBasicInfo_ = std::move(*info);
        } else {
            infoLog().warn("%s: %zu bytes instead of %zu, defaults used", path.c_str(),
                           bytes->size(), RLocalBasicInfo::kSize);
            setDefaults();
        }
    }
    localBasicInfo_.Local_r.Port_TCP_u16 = kConsolePort;
    localBasicInfo_.Local_r.ID_u64 = localId_;
}

bool TSystemBasicInfo::Save_LocalBasicInfo(const RLocalBasicInfo& info, bool refresh) {
    if (!writeRecordFile(baseDir_ / "LBI.ifm", info.bytes(), infoLog())) return false;
    if (refresh) localBasicInfo_ = info;
    return true;
}

void TSystemBasicInfo::readRestartPlan() {
    autoRestartInfo_ = {};
    const auto folder = SystemSetPath_s16p() / "Restart";
    if (const int error = platform::makeFolders(folder); error != 0)
        infoLog().warn("%s: cannot create: %s", folder.c_str(), platform::errorText(error).c_str());
    const auto path = folder / "Restart.ifm";
    const auto bytes = readRecordFile(path, kMaxRecordBytes, infoLog());
    if (!bytes) return;
    if (auto plan = RAutoRestartInfo::read(*bytes))
        autoRestartInfo_ = *plan;
    else
        infoLog().warn("%s: %zu bytes instead of %zu, no restart planned", path.c_str(),
                       bytes->size(), RAutoRestartInfo::kSize);
}

bool TSystemBasicInfo::SetAutoRestartInfo_rp(const RAutoRestartInfo& plan) {
    autoRestartInfo_ = plan;
    return writeRecordFile(SystemSetPath_s16p() / "Restart" / "Restart.ifm", plan.bytes(),
                           infoLog());
}

// The panel logo is also left in System/tmp.g, where the control server hands
// it to consoles.
void TSystemBasicInfo::loadLogos() {
    const auto config = baseDir_ / "Config";
    logoVW_ = loadContainer(config / "Vwlg.vw");
    logoUI_ = loadContainer(config / "Vwlg.ui");
    if (!logoUI_) logoUI_ = builtInLogo();
    qrc_ = loadPng(config / "QRC.g");
    const auto copy = SystemSetPath_s16p() / "tmp.g";
    platform::removeFile(copy);
    writeRecordFile(copy, logoUI_->png, infoLog());
}

int64_t TSystemBasicInfo::CurrentRunTimes_Second_n64p() const {
    return static_cast<int64_t>(platform::GetTickCount64() / 1000) - StartTime_Second_n64p();
}

uint32_t TSystemBasicInfo::Counter_u32p() {
    std::lock_guard lock{counterMutex_};
    return ++counter_;
}

void TSystemBasicInfo::SetApplicationClosing_b8p(bool closing) {
    applicationClosing_ = closing;
    if (closing) Stop_MSecTimer();
}

// Asked for by every part that keeps a record file, so a failure is told once a minute.
std::filesystem::path TSystemBasicInfo::SystemSetPath_s16p() const {
    const auto folder = baseDir_ / "System";
    if (const int error = platform::makeFolders(folder); error != 0)
        infoLog().warnEvery(std::chrono::minutes(1), "%s: cannot create: %s", folder.c_str(), platform::errorText(error).c_str());
    return folder;
}

std::filesystem::path TSystemBasicInfo::WEBListSetFile_s16p() const {
    return SystemSetPath_s16p() / "TVI" / "ti.ifm";
}

std::filesystem::path TSystemBasicInfo::MonitorLogoFileName_s16p() const {
    return baseDir_ / "Config" / "MonitorLogo.jpg";
}

TRect TSystemBasicInfo::WindowRect_Wall_rp() const {
    TRect r = desktopRect_ ? desktopRect_() : TRect{};
    return {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
}

bool TSystemBasicInfo::EncodeLogoFile(const std::filesystem::path& logoFile,
                                      const std::filesystem::path& toFile) {
    const auto picture = readRecordFile(logoFile, kMaxLogoPictureBytes, infoLog());
    const auto key = platform::randomU64();
    if (!picture || !key) return false;
    const auto container = encodeLogo(*picture, *key);
    return container && writeRecordFile(toFile, *container, infoLog());
}

std::filesystem::path TSystemBasicInfo::DecodeLogoFile(const std::filesystem::path& encodeFile) const {
    const auto bytes = readRecordFile(encodeFile, kMaxLogoPictureBytes + 24, infoLog());
    if (!bytes) return {};
    const auto picture = decodeLogo(*bytes);
    const auto out = baseDir_ / "tmp.png";
    if (!picture || !writeRecordFile(out, *picture, infoLog())) return {};
    return out;
}

}  // namespace common
