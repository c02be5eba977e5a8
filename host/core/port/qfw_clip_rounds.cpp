// The command manager's side of the clip-cursor thread's rounds.
#include <exception>
#include <string>

#include "host/core/port/qfw_message_manager.h"
#include "platform/clock.h"
#include "platform/cursor.h"

using namespace std::chrono_literals;

namespace {
platform::CursorBounds toCursor(const common::TRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }
}  // namespace

void TQFW_MessageManager::clipCursorRound(bool clipping, bool centre) {
    if (!roundConditions_.allHold()) return;
    ++clipRounds_;
    if (settings_.checkEveryRounds && clipRounds_ % settings_.checkEveryRounds == 0) expireLogins();
    advanceLoginPush();
    if (centre) moveCursorToWallCentre();
    if (clipping) keepCursorOnWall();
}

void TQFW_MessageManager::expireLogins() {
    const uint64_t now = platform::GetTickCount64();
    if (QFW_m.expireAt(now, settings_.heartbeatTimeoutMs)) log_.info("the sub-controller fell silent: logged out");
    bool serverGone;
    {
        std::lock_guard lock(pushMutex_);
        serverGone = BXOG_m.expireAt(now, settings_.heartbeatTimeoutMs);
        if (serverGone) SendToBXOG_u8m = 0;
    }
    if (serverGone) log_.info("the control server fell silent: logged out");
}

void TQFW_MessageManager::advanceLoginPush() {
    if (!pushConditions_.allHold()) return;
    {
        std::lock_guard lock(pushMutex_);
        if (SendToBXOG_u8m >= settings_.pushAfterRounds) return;
        if (++SendToBXOG_u8m < settings_.pushAfterRounds) return;
        if (!BXOG_m.Logined_b8) {
            SendToBXOG_u8m = 0;
            return;
        }
    }
    pushListsToBXOG();
}

void TQFW_MessageManager::pushListsToBXOG() {
    std::array<std::function<void()>, kLoginPushCount> steps;
    {
        std::lock_guard lock(pushStepsMutex_);
        steps = pushSteps_;
    }
    for (const auto& row : kLoginPushSteps) {
        const auto& push = steps[static_cast<size_t>(row.step)];
        if (!push) {
            missing_.note(row.name, "the list push after a control-server login");
            continue;
        }
        try {
            push();
        } catch (const std::exception& e) {
            log_.warnEvery(30s, "%.*s failed: %s", static_cast<int>(row.name.size()), row.name.data(), e.what());
        } catch (...) {
            log_.warnEvery(30s, "%.*s failed", static_cast<int>(row.name.size()), row.name.data());
        }
    }
}

void TQFW_MessageManager::moveCursorToWallCentre() {
    const auto wall = missing_.ask(env_.clipRect, "wall limit rectangle", "the pointer clip");
    if (!wall) return;
    const int32_t width = wall->Right - wall->Left;
    const int32_t height = wall->Bottom - wall->Top;
    platform::setCursorPos(wall->Left + width / 2, wall->Top + height / 2);
}

void TQFW_MessageManager::keepCursorOnWall() {
    if (const auto wall = missing_.ask(env_.clipRect, "wall limit rectangle", "the pointer clip"))
        platform::keepCursorInside(toCursor(*wall));
}
