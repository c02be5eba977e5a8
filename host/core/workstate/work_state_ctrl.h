#pragma once
// Keeps the wall in the work-state files while the host runs and lays it
// again once after start-up. Saving runs on a timer: the first save comes
// firstSave after Start, then one every save period, and a save writes only
// when the wall's image differs from the last one written.
//
//   TWorkStateCtrl ctrl(workStateDir(systemDir), engine, links);
//   ctrl.Restore();  // 3 s later: the last wall, then saving starts
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "common/base/missing_hooks.h"
#include "host/core/workstate/work_state_file.h"
#include "platform/log.h"

namespace viewers {
class ViewerEngine;
}

class TWorkStateCtrl {
public:
    struct Timing {
        std::chrono::milliseconds firstSave{10000};
        std::chrono::milliseconds save{3000};
        std::chrono::milliseconds restoreDelay{3000};
    };
    // The parts around the wall that the work state names; unwired ones do
    // nothing (noted once in the log).
    struct Links {
        std::function<viewers::RPreviewCaseInfo()> capture;  // the wall now (Checked_b8 true)
        std::function<void(const viewers::RPreviewCaseInfo&)> show;  // ShowPreviewCase_Direct
        std::function<EWorkStateCycle()> cycleKind;           // the case cycle running now
        std::function<void(bool weeklyPlan)> startCycle;      // StartCycle_PreviewCase
        std::function<void()> reopenClockAndWeather;          // as their own records say
    };

    TWorkStateCtrl(std::filesystem::path folder, viewers::ViewerEngine& engine, Links links, Timing timing);
    TWorkStateCtrl(std::filesystem::path folder, viewers::ViewerEngine& engine, Links links)
        : TWorkStateCtrl(std::move(folder), engine, std::move(links), Timing{}) {}

    void Restore();
    void Start();
    void Stop();
    void Reset() { Calculation_s16m.clear(); }
    // One save now; true when the files were written.
    bool WriteDown_WorkState();
    // The exit's last save: only once the restore has run, so that a host
    // ended right after its start never writes its empty wall over the last one.
    bool SaveBeforeExit();

    bool Started_b8p() const { return Started_b8m; }
    bool restoreDone() const { return restoreDone_; }
    EWorkStateCopy restoredFrom() const { return restoredFrom_; }
    uint64_t writes() const { return writes_; }
    WorkStateFiles& files() { return files_; }

private:
    void onSaveTick();
    void Load_WorkState();
    void layState(const RWorkState& state);
    void afterShow(const viewers::RPreviewCaseInfo& record);
    int32_t cycleKind();

    WorkStateFiles files_;
    viewers::ViewerEngine& engine_;
    Links links_;
    const Timing timing_;
    bool Started_b8m = false;
    std::string Calculation_s16m;  // proof of the last image written
    QTimer Timer_tm;
    QTimer RestoreTimer_tm;
    bool restoreDone_ = false;
    EWorkStateCopy restoredFrom_ = EWorkStateCopy::None;
    uint64_t writes_ = 0;
    platform::Log log_{"workstate"};
    MissingHooks unwired_{"workstate"};
};
