#include "host/contents/player_launcher.h"

#include <cerrno>
#include <cstring>

#include "platform/log.h"
#include "platform/process.h"

namespace contents {
namespace {
const platform::Log gLog("launcher");
// The reaper looks this often; ending a child that ignored its quit waits at
// most this long on the main thread.
constexpr std::chrono::milliseconds kReapPeriod{100};
constexpr std::chrono::milliseconds kEndWait{150};
}  // namespace

TPlayerLauncher::TPlayerLauncher(Settings settings) : settings_(std::move(settings)) {
    reaper_.setInterval(kReapPeriod);
    QObject::connect(&reaper_, &QTimer::timeout, this, [this] { reap(); });
}

TPlayerLauncher::~TPlayerLauncher() {
    for (const auto& p : pending_)
        if (isRunning(p.child)) platform::endProcess(p.child.pid, kEndWait);
}

std::filesystem::path TPlayerLauncher::programPath(std::string_view relative) const {
    return settings_.hostDir / std::filesystem::path(std::string(relative));
}

RStartedChild TPlayerLauncher::start(std::string_view relative, const std::string& commandLine) {
    const auto program = programPath(relative);
    const auto r = platform::spawnProcess(program, {commandLine}, program.parent_path());
    if (!r) {
        gLog.warn("%s did not start: %s", program.c_str(), std::strerror(r.error));
        return {};
    }
    gLog.info("started %s as %d", program.c_str(), r.pid);
    return {r.pid, platform::processStartTime(r.pid).value_or(0)};
}

bool TPlayerLauncher::isRunning(const RStartedChild& child) {
    if (!child || !platform::isProcessRunning(child.pid)) return false;
    const auto now = platform::processStartTime(child.pid);
    return now && (child.startTime == 0 || *now == child.startTime);
}

void TPlayerLauncher::endAfterGrace(const RStartedChild& child) {
    if (!isRunning(child)) return;
    for (const auto& p : pending_)
        if (p.child.pid == child.pid) return;
    pending_.push_back({child, std::chrono::steady_clock::now() + settings_.grace});
    if (!reaper_.isActive()) reaper_.start();
}

void TPlayerLauncher::reap() {
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(pending_, [now](const PendingEnd& p) {
        if (!isRunning(p.child)) return true;
        if (now < p.deadline) return false;
        gLog.info("%d did not end on its quit messages: ended", p.child.pid);
        platform::endProcess(p.child.pid, kEndWait);
        return true;
    });
    if (pending_.empty()) reaper_.stop();
}

uint32_t TPlayerLauncher::nextUserToken() {
    if (++lastToken_ == 0) ++lastToken_;
    return lastToken_;
}

}  // namespace contents
