#include "players/small/wallwatch/wallwatch_form.h"

#include <climits>

#include "platform/log.h"

namespace wallwatch {
namespace {

const platform::Log gLog("wallwatch");

constexpr int32_t kSilentTicks = 10;
constexpr int32_t kGraceTicks = -30;

}  // namespace

TWallwatchMainForm::TWallwatchMainForm(WatchedNames names, WatchActions actions)
    : names_(std::move(names)), actions_(std::move(actions)) {}

void TWallwatchMainForm::alive(int32_t& silence, int64_t lParam) {
    silence = static_cast<int32_t>(lParam) >= 0 ? 0 : kSilenceOff;
}

void TWallwatchMainForm::TimerTimer() {
    checkMemory(MemCount_Wall_n4m, 3, names_.wall);
    checkMemory(MemCount_Manager_n4m, 5, names_.manager);
    checkSilence(MsgCount_Manager_n4m, names_.manager);
    checkSilence(MsgCount_Wall_n4m, names_.wall);
}

void TWallwatchMainForm::checkMemory(int32_t& count, int32_t every, const std::string& program) {
    if (++count < every) return;
    count = 0;
    const auto kib = actions_.memoryKiB(program);
    if (!kib || *kib <= kMemoryLimitKiB) return;
    gLog.warn("%s holds %lld KiB: ended and started again", program.c_str(), static_cast<long long>(*kib));
    actions_.kill(program);
    actions_.restart(program);
}

void TWallwatchMainForm::checkSilence(int32_t& silence, const std::string& program) {
    if (silence < INT32_MAX) ++silence;
    if (silence <= kSilentTicks) return;
    // The manager program may not be installed at all: its failed start comes every 11 checks.
    gLog.warnEvery(std::chrono::seconds(60), "%s silent for %d checks: ended and started again", program.c_str(),
                   silence);
    actions_.kill(program);
    silence = actions_.restart(program) ? kGraceTicks : 0;
}

}  // namespace wallwatch
