#pragma once
// The host's record of itself: its id, the local basic settings of LBI.ifm, its
// start and run time, the folders of its data files, the automatic-restart plan,
// the logos of the wall and of the panel, whether WPS Office is installed, and a
// sequence counter. One instance, made at start after the configuration.
// The counter and the idle stopwatch may be used from any thread; everything
// else belongs to the main thread.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "common/config/local_basic_info.h"
#include "common/config/logo_container.h"
#include "common/base/milli_stopwatch.h"
#include "common/base/rect.h"

namespace common {

struct SystemBasicInfoSettings {
    std::filesystem::path baseDir;  // the host executable's folder
    // The WPS Office program to look for; empty: "wps" in PATH.
    std::filesystem::path wpsProgram;
    // The whole virtual desktop; unset gives an empty rectangle.
    std::function<TRect()> desktopRect;
};

class TSystemBasicInfo {
public:
    explicit TSystemBasicInfo(SystemBasicInfoSettings settings);

    // Reads LBI.ifm (defaults when it is missing, short or too long), then sets
    // the console port and the host id again in every case.
    void Refresh();
    const RLocalBasicInfo& LocalBasicInfo_rp() const { return localBasicInfo_; }
    // Replaces LBI.ifm; with refresh the record also becomes current. False when
    // the file could not be written.
    bool Save_LocalBasicInfo(const RLocalBasicInfo& info, bool refresh);

    const RAutoRestartInfo& AutoRestartInfo_rp() const { return autoRestartInfo_; }
    // Stores the plan and replaces System/Restart/Restart.ifm; false when the
    // file could not be written (the plan is stored anyway).
    bool SetAutoRestartInfo_rp(const RAutoRestartInfo& plan);

    std::chrono::system_clock::time_point StartDateTime_f8p() const { return startDateTime_; }
    int64_t StartTime_Second_n64p() const { return startTickCount_ / 1000; }
    int64_t StartTickCount_n64p() const { return startTickCount_; }
    int64_t CurrentRunTimes_Second_n64p() const;

    // Increments the counter and returns the new value; any thread.
    uint32_t Counter_u32p();

    bool ApplicationClosing_b8p() const { return applicationClosing_; }
    // Set while the host shuts down; the idle stopwatch then stops.
    void SetApplicationClosing_b8p(bool closing);
    void Stop_MSecTimer() { stopwatch_.stop(); }

    // The idle stopwatch that other parts start, reset and read.
    bool Counting_b8c() const { return stopwatch_.counting(); }
    void SetCounting_b8c(bool counting) { stopwatch_.setCounting(counting); }
    uint32_t MilliCounting_u32c() const { return stopwatch_.milliseconds(); }
    void ResetMilliCounting_u32c() { stopwatch_.reset(); }

    bool Logo_VW_b8p() const { return logoVW_.has_value(); }
    const std::optional<LogoPicture>& Logo_VW_tp() const { return logoVW_; }
    bool Logo_UI_b8p() const { return logoUI_.has_value(); }
    const std::optional<LogoPicture>& Logo_UI_tp() const { return logoUI_; }
    bool QRC_b8p() const { return qrc_.has_value(); }
    const std::optional<LogoPicture>& QRC_tp() const { return qrc_; }
    bool IsWPS_b8p() const { return isWPS_; }
    uint32_t ProcessID_u32c() const { return processId_; }

    // <exe folder>/System, created when missing: the base of the host's record files.
    std::filesystem::path SystemSetPath_s16p() const;
    std::filesystem::path WEBListSetFile_s16p() const;      // System/TVI/ti.ifm
    std::filesystem::path MonitorLogoFileName_s16p() const; // Config/MonitorLogo.jpg
    // The whole desktop shrunk by 1 pixel on every side.
    TRect WindowRect_Wall_rp() const;

    // Builds a logo container from a PNG file; false when the picture is 0 bytes
    // or over 1 MiB, or a file cannot be read or written.
    static bool EncodeLogoFile(const std::filesystem::path& logoFile,
                               const std::filesystem::path& toFile);
    // Writes the picture of a logo container to <exe folder>/tmp.png and returns
    // that path (the caller deletes it after loading); empty when there is none.
    std::filesystem::path DecodeLogoFile(const std::filesystem::path& encodeFile) const;

private:
    void setDefaults();
    void readRestartPlan();
    void loadLogos();

    std::filesystem::path baseDir_;
    std::function<TRect()> desktopRect_;
    RLocalBasicInfo localBasicInfo_;
    RAutoRestartInfo autoRestartInfo_;
    std::chrono::system_clock::time_point startDateTime_;
    int64_t startTickCount_ = 0;
    std::atomic<bool> applicationClosing_{false};
    uint64_t localId_ = 0;    // of network adapter 0, fixed for the run
    std::string macText_;
    std::mutex counterMutex_;  // guards counter_
    uint32_t counter_ = 0;
    MilliStopwatch stopwatch_;
    std::optional<LogoPicture> logoVW_;
    std::optional<LogoPicture> logoUI_;
    std::optional<LogoPicture> qrc_;
    bool isWPS_ = false;
    uint32_t processId_ = 0;
};

}  // namespace common
