#pragma once
// The case cycler: shows a requested case, cycles the checked cases at their
// play times, or shows the case that the weekly plan makes due. Its thread
// never touches viewers: it posts each case to the main thread (message
// 44031, which lays it and clears the request's flag) and waits for that.
//
//   TThread_PreviewCaseCycler cycler(links);
//   cycler.StartCycle_PreviewCase(kPlainCycle);
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "host/viewers/face/owner_link.h"
#include "host/viewers/cases/video_preview_case_set.h"
#include "platform/messages.h"

namespace viewers {

constexpr uint8_t kPlainCycle = 0;
constexpr uint8_t kWeeklyPlan = 1;
constexpr uint16_t kSubCaseCycleState = 224;

// Payload of 44031: the case to lay and the flag the cycler waits on.
struct RCaseShowRequest {
    PRPreviewCaseInfo CaseInfo_pr;
    std::shared_ptr<std::atomic<bool>> Showing_b8;  // cleared on the main thread after the show
};

// Local time as the weekly plan reads it.
struct WallClockTime {
    int weekday = 0;      // 0 Sunday .. 6 Saturday
    uint32_t second = 0;  // of the day, 0 .. 86399
};
WallClockTime localWallClock();

// The case in the plan: checked, planned on the weekday and its time reached;
// the latest time wins and, of equal times, the later case. -1 when none.
int32_t dueWeeklyCase(std::span<const PRPreviewCaseInfo> cases, WallClockTime now);
// The next checked case from index on, wrapping round; -1 when none.
int32_t nextCheckedCase(std::span<const PRPreviewCaseInfo> cases, int32_t index);

struct CaseCyclerTiming {
    std::chrono::milliseconds idlePass{2};
    std::chrono::milliseconds quickPass{25};      // cycling off or a case waiting
    std::chrono::milliseconds cyclingPass{1000};  // one count of a case's play time
    std::chrono::milliseconds afterRequested{6000};
    std::chrono::milliseconds ackStep{25};
    uint32_t ackSteps = 3000;                     // about 75 s for a show to finish
    std::chrono::milliseconds afterCycledMin{300};
    std::chrono::milliseconds afterCycledPerViewer{2};
};

class TThread_PreviewCaseCycler {
public:
    struct Links {
        std::function<std::vector<PRPreviewCaseInfo>()> cases;
        // To the main thread: 44031 with its payload, 44032 with the index.
        std::function<bool(int message, int64_t wParam, int64_t lParam, std::unique_ptr<platform::MessagePayload>)> post;
        std::function<size_t()> viewerCount;
        std::function<void(std::span<const uint8_t>)> sendToQFW, sendToBXOG;
        std::function<WallClockTime()> clock = localWallClock;
    };

    // Starts the thread at once.
    explicit TThread_PreviewCaseCycler(Links links, CaseCyclerTiming timing = {});
    ~TThread_PreviewCaseCycler();

    // (nullptr, -1) clears the waiting case.
    void Set_CurrentPreviewCase(PRPreviewCaseInfo PreviewCase_pri, int32_t CaseIndex_n32i);
    void StartCycle_PreviewCase(uint8_t CycleKind_u8i);
    void StopCycle_PreviewCase();
    void Cycling_Add_Pause();
    void Cycling_Dec_Pause();
    void SetPause_b8p(bool pause);
    bool Pause_b8p() const;
    bool Pausing_b8p() const;
    bool Cycling_b8p() const;
    uint8_t CycleKind_u8p() const;
    int32_t CycleIndex_n32p() const;
    // Passes of a running cycle so far (a test counts play time by them).
    uint64_t cyclingPasses() const { return cyclingPasses_.load(); }

    // The thread's steps, each run inside one visit of the link.
    struct Begin {
        std::chrono::milliseconds sleep{0};
        bool paused = false;
        bool cycling = false;
        PRPreviewCaseInfo requested;
        uint64_t request = 0;  // which Set_CurrentPreviewCase it was
    };
    struct Show {
        PRPreviewCaseInfo caseInfo;
        int32_t index = -1;
        std::shared_ptr<std::atomic<bool>> showing;
    };
    Begin beginPass();
    std::shared_ptr<std::atomic<bool>> postShow(const PRPreviewCaseInfo& info, int32_t markIndex);
    Show runMode();
    // After the wait: the pause before the next pass when a case was shown.
    std::chrono::milliseconds finishMode(const Show& show, bool acknowledged);
    // Clears the waiting case; with a request number only while no newer
    // request came meanwhile (the same case may be asked for again).
    void clearCurrent(std::optional<uint64_t> ifStill);
    const CaseCyclerTiming& timing() const { return timing_; }

private:
    Show runPlain(const std::vector<PRPreviewCaseInfo>& cases);
    Show runWeekly(const std::vector<PRPreviewCaseInfo>& cases);
    void announce(bool on, uint8_t kind);

    Links links_;
    const CaseCyclerTiming timing_;
    std::shared_ptr<OwnerLink<TThread_PreviewCaseCycler>> link_;
    std::atomic<uint64_t> cyclingPasses_{0};
    mutable std::mutex CS_tm;  // guards the fields below
    bool Cycling_b8m = false;
    uint8_t CycleKind_u8m = kPlainCycle;
    int32_t CyclePause_n32m = 0;
    int32_t CycleIndex_n32m = -1;
    int32_t CycleCount_n32m = 0;
    bool Pause_b8m = false;
    bool Pausing_b8m = false;
    PRPreviewCaseInfo CurrentPreviewCase_prm;
    uint64_t requests_ = 0;
};

}  // namespace viewers
