#pragma once
// The watchdog's once-a-second check: each watched program proves it lives
// by posting an alive message, and one that stays silent for more than ten
// checks, or holds more than 1 GiB, is ended and started again. What it does
// to processes comes in as actions, so the counting runs on any tick.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "players/small/wallwatch/watch_names.h"

namespace wallwatch {

constexpr int kMsgManagerAlive = 1082;
constexpr int kMsgWallAlive = 1112;
constexpr int64_t kMemoryLimitKiB = 1048576;
// A negative alive message sets this: the silence watch stays off until the
// next non-negative one.
constexpr int32_t kSilenceOff = -2147483647;

struct WatchActions {
    // The program's resident memory in KiB, nullopt when it does not run.
    std::function<std::optional<int64_t>(const std::string& program)> memoryKiB;
    std::function<void(const std::string& program)> kill;
    // True when the program was started again.
    std::function<bool(const std::string& program)> restart;
};

class TWallwatchMainForm {
public:
    TWallwatchMainForm(WatchedNames names, WatchActions actions);

    void ManagerAliveMsg(int64_t lParam) { alive(MsgCount_Manager_n4m, lParam); }
    void WallAliveMsg(int64_t lParam) { alive(MsgCount_Wall_n4m, lParam); }
    void TimerTimer();

    int32_t MsgCount_Manager_n4p() const { return MsgCount_Manager_n4m; }
    int32_t MsgCount_Wall_n4p() const { return MsgCount_Wall_n4m; }
    const WatchedNames& names() const { return names_; }

private:
    static void alive(int32_t& silence, int64_t lParam);
    void checkMemory(int32_t& count, int32_t every, const std::string& program);
    void checkSilence(int32_t& silence, const std::string& program);

    const WatchedNames names_;
    const WatchActions actions_;
    int32_t MsgCount_Manager_n4m = 0;
    int32_t MsgCount_Wall_n4m = 0;
    int32_t MemCount_Wall_n4m = 0;
    int32_t MemCount_Manager_n4m = 0;
};

}  // namespace wallwatch
