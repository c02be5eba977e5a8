#include "host/viewers/cases/preview_case_cycler.h"

#include <algorithm>
#include <ctime>
#include <exception>

#include "common/base/message.h"
#include "common/base/tthread.h"
#include "common/base/window_messages.h"
#include "platform/log.h"
#include "platform/thread.h"

namespace viewers {

namespace {

const platform::Log gLog("case-cycler");
constexpr uint32_t kStackSize = 1048576;

using Link = OwnerLink<TThread_PreviewCaseCycler>;

bool dueOn(const RPreviewCaseInfo& c, WallClockTime now) {
    const auto d = static_cast<size_t>(now.weekday);
    return c.Head_r.Checked_b8 && d < kPlanDays && c.Head_r.PlanEnabled_ab8[d] && c.Head_r.Plans_au32[d] <= now.second;
}

class CaseCyclerThread : public TThread {
public:
    CaseCyclerThread(std::shared_ptr<Link> link, CaseCyclerTiming timing)
        : TThread(kStackSize, "casecycler"), link_(std::move(link)), timing_(timing) {
        Resume();
    }

protected:
    void Execute() override {
        while (!platform::applicationTerminating() && link_->sleepFor(timing_.idlePass)) {
            PassGate();
            try {
                if (!onePass()) return;
            } catch (const std::exception& e) {
                gLog.warnEvery(std::chrono::seconds(30), "cycler pass failed: %s", e.what());
            }
        }
    }

private:
    // False once the owner has gone.
    bool onePass() {
        TThread_PreviewCaseCycler::Begin begin;
        if (!link_->visit([&](TThread_PreviewCaseCycler& o) { begin = o.beginPass(); })) return false;
        if (!link_->sleepFor(begin.sleep)) return false;
        if (begin.paused) return true;
        if (begin.requested) return showRequested(begin.requested, begin.request);
        if (!begin.cycling) return true;
        TThread_PreviewCaseCycler::Show show;
        if (!link_->visit([&](TThread_PreviewCaseCycler& o) { show = o.runMode(); })) return false;
        if (!show.showing) return true;
        bool acknowledged = false;
        if (!waitAcknowledged(*show.showing, acknowledged)) return false;
        std::chrono::milliseconds pause{0};
        if (!link_->visit([&](TThread_PreviewCaseCycler& o) { pause = o.finishMode(show, acknowledged); })) return false;
        if (pause.count() == 0) return true;
        if (!link_->sleepFor(pause)) return false;
        return link_->visit([&](TThread_PreviewCaseCycler& o) { o.clearCurrent(std::nullopt); });
    }

    bool showRequested(const PRPreviewCaseInfo& info, uint64_t request) {
        std::shared_ptr<std::atomic<bool>> showing;
        if (!link_->visit([&](TThread_PreviewCaseCycler& o) { showing = o.postShow(info, -1); })) return false;
        bool acknowledged = false;
        if (showing && !waitAcknowledged(*showing, acknowledged)) return false;
        // A requested case stays on the wall a while before the cycle may go on.
        if (!link_->sleepFor(timing_.afterRequested)) return false;
        return link_->visit([&](TThread_PreviewCaseCycler& o) { o.clearCurrent(request); });
    }

    // False when stopped; acknowledged tells whether the show ended in time.
    bool waitAcknowledged(const std::atomic<bool>& showing, bool& acknowledged) {
        for (uint32_t i = 0; i < timing_.ackSteps; ++i) {
            if (!showing.load()) {
                acknowledged = true;
                return true;
            }
            if (!link_->sleepFor(timing_.ackStep)) return false;
        }
        acknowledged = !showing.load();
        if (!acknowledged) gLog.warn("a case was not laid within %u waits; counted as not shown", timing_.ackSteps);
        return true;
    }

    std::shared_ptr<Link> link_;
    const CaseCyclerTiming timing_;
};

}  // namespace

WallClockTime localWallClock() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_wday, static_cast<uint32_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec)};
}

int32_t dueWeeklyCase(std::span<const PRPreviewCaseInfo> cases, WallClockTime now) {
    int32_t best = -1;
    uint32_t bestTime = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        if (!cases[i] || !dueOn(*cases[i], now)) continue;
        const uint32_t t = cases[i]->Head_r.Plans_au32[static_cast<size_t>(now.weekday)];
        if (best < 0 || t >= bestTime) {
            best = static_cast<int32_t>(i);
            bestTime = t;
        }
    }
    return best;
}

int32_t nextCheckedCase(std::span<const PRPreviewCaseInfo> cases, int32_t index) {
    const auto n = static_cast<int32_t>(cases.size());
    if (index < 0 || index >= n) index = 0;
    for (int32_t k = 0; k < n; ++k) {
        const int32_t i = (index + k) % n;
        if (cases[static_cast<size_t>(i)] && cases[static_cast<size_t>(i)]->Head_r.Checked_b8) return i;
    }
    return -1;
}

TThread_PreviewCaseCycler::TThread_PreviewCaseCycler(Links links, CaseCyclerTiming timing)
    : links_(std::move(links)), timing_(timing), link_(std::make_shared<Link>(this)) {
    new CaseCyclerThread(link_, timing_);
}

TThread_PreviewCaseCycler::~TThread_PreviewCaseCycler() { link_->stop(); }

void TThread_PreviewCaseCycler::Set_CurrentPreviewCase(PRPreviewCaseInfo info, int32_t index) {
    std::lock_guard lock(CS_tm);
    CurrentPreviewCase_prm = std::move(info);
    CycleIndex_n32m = index;
    ++requests_;
}

void TThread_PreviewCaseCycler::StartCycle_PreviewCase(uint8_t kind) {
    {
        std::lock_guard lock(CS_tm);
        Cycling_b8m = true;
        CycleKind_u8m = kind;
        CycleIndex_n32m = -1;
        CycleCount_n32m = 1;
    }
    announce(true, kind);
}

void TThread_PreviewCaseCycler::StopCycle_PreviewCase() {
    uint8_t kind;
    {
        std::lock_guard lock(CS_tm);
        Cycling_b8m = false;
        kind = CycleKind_u8m;
    }
    announce(false, kind);
}

void TThread_PreviewCaseCycler::announce(bool on, uint8_t kind) {
    for (const auto& [send, receiver] : {std::pair{&links_.sendToQFW, kComponentSubController},
                                         std::pair{&links_.sendToBXOG, kComponentControlServer}}) {
        if (!*send) continue;
        common::ByteWriter w;
        makeHead(kMainCommand, kSubCaseCycleState, kComponentHost, receiver, 26).writeTo(w);
        w.u8(on ? 1 : 0);
        w.u8(kind);
        (*send)(w.take());
    }
}

void TThread_PreviewCaseCycler::Cycling_Add_Pause() {
    std::lock_guard lock(CS_tm);
    ++CyclePause_n32m;
}

void TThread_PreviewCaseCycler::Cycling_Dec_Pause() {
    std::lock_guard lock(CS_tm);
    CyclePause_n32m = std::max(0, CyclePause_n32m - 1);
}

void TThread_PreviewCaseCycler::SetPause_b8p(bool pause) {
    std::lock_guard lock(CS_tm);
    Pause_b8m = pause;
}

bool TThread_PreviewCaseCycler::Pause_b8p() const {
    std::lock_guard lock(CS_tm);
    return Pause_b8m;
}

bool TThread_PreviewCaseCycler::Pausing_b8p() const {
    std::lock_guard lock(CS_tm);
    return Pausing_b8m;
}

bool TThread_PreviewCaseCycler::Cycling_b8p() const {
    std::lock_guard lock(CS_tm);
    return Cycling_b8m;
}

uint8_t TThread_PreviewCaseCycler::CycleKind_u8p() const {
    std::lock_guard lock(CS_tm);
    return CycleKind_u8m;
}

int32_t TThread_PreviewCaseCycler::CycleIndex_n32p() const {
    std::lock_guard lock(CS_tm);
    return CycleIndex_n32m;
}

TThread_PreviewCaseCycler::Begin TThread_PreviewCaseCycler::beginPass() {
    std::lock_guard lock(CS_tm);
    Begin b;
    if (Pause_b8m) {
        CycleCount_n32m = std::max(CycleCount_n32m, 5);
        Pausing_b8m = true;
        b.paused = true;
        b.sleep = timing_.quickPass;
        return b;
    }
    Pausing_b8m = false;
    b.requested = CurrentPreviewCase_prm;
    b.request = requests_;
    b.cycling = Cycling_b8m;
    b.sleep = !Cycling_b8m || b.requested ? timing_.quickPass : timing_.cyclingPass;
    return b;
}

std::shared_ptr<std::atomic<bool>> TThread_PreviewCaseCycler::postShow(const PRPreviewCaseInfo& info, int32_t mark) {
    if (!links_.post) return nullptr;
    if (mark >= 0) links_.post(kMsgCaseShown, 0, mark, nullptr);
    auto showing = std::make_shared<std::atomic<bool>>(true);
    if (!links_.post(kMsgShowCase, 0, 0, platform::makePayload(RCaseShowRequest{info, showing}))) return nullptr;
    return showing;
}

TThread_PreviewCaseCycler::Show TThread_PreviewCaseCycler::runMode() {
    const auto cases = links_.cases ? links_.cases() : std::vector<PRPreviewCaseInfo>{};
    std::lock_guard lock(CS_tm);
    if (!Cycling_b8m || CyclePause_n32m > 0 || CurrentPreviewCase_prm) return {};
    ++cyclingPasses_;
    if (CycleKind_u8m == kPlainCycle) return runPlain(cases);
    if (CycleKind_u8m == kWeeklyPlan) return runWeekly(cases);
    return {};
}

TThread_PreviewCaseCycler::Show TThread_PreviewCaseCycler::runPlain(const std::vector<PRPreviewCaseInfo>& cases) {
    if (--CycleCount_n32m > 0) return {};
    const int32_t i = nextCheckedCase(cases, CycleIndex_n32m);
    if (i < 0) return {};
    CycleIndex_n32m = i;
    const PRPreviewCaseInfo& c = cases[static_cast<size_t>(i)];
    return {c, i, postShow(c, i)};
}

TThread_PreviewCaseCycler::Show TThread_PreviewCaseCycler::runWeekly(const std::vector<PRPreviewCaseInfo>& cases) {
    const int32_t i = dueWeeklyCase(cases, links_.clock ? links_.clock() : localWallClock());
    // A case that is on stays on until another plan time of the day comes.
    if (i < 0 || i == CycleIndex_n32m) return {};
    CycleIndex_n32m = i;
    const PRPreviewCaseInfo& c = cases[static_cast<size_t>(i)];
    return {c, i, postShow(c, i)};
}

std::chrono::milliseconds TThread_PreviewCaseCycler::finishMode(const Show& show, bool acknowledged) {
    const size_t viewers = links_.viewerCount ? links_.viewerCount() : 0;
    std::lock_guard lock(CS_tm);
    if (CycleKind_u8m == kPlainCycle && show.caseInfo) {
        CycleCount_n32m = show.caseInfo->Head_r.CycleTime_u16;
        CycleIndex_n32m = show.index + 1;
    }
    if (!acknowledged) return std::chrono::milliseconds{0};
    return std::max(timing_.afterCycledMin, timing_.afterCycledPerViewer * static_cast<int64_t>(viewers));
}

void TThread_PreviewCaseCycler::clearCurrent(std::optional<uint64_t> ifStill) {
    std::lock_guard lock(CS_tm);
    if (!ifStill || requests_ == *ifStill) CurrentPreviewCase_prm = nullptr;
}

}  // namespace viewers
