#include "players/small/wallwatch/watched_processes.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/log.h"
#include "platform/process.h"
#include "players/small/wallwatch/watch_names.h"

namespace wallwatch {
namespace {

const platform::Log gLog("wallwatch");

constexpr auto kEndWait = std::chrono::milliseconds(2000);

// "/SDK/<kit>/App" as a whole folder: at the end of the path or before a '/'.
std::optional<size_t> markerAt(const std::string& dir, const std::string& marker) {
    for (size_t at = dir.find(marker); at != std::string::npos; at = dir.find(marker, at + 1)) {
        const size_t end = at + marker.size();
        if (end == dir.size() || dir[end] == '/') return at;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> installationBase(const std::filesystem::path& ownDir) {
    const std::string dir = ownDir.generic_string();
    for (const char* kit : {kManagerKit, kWallKit})
        if (const auto at = markerAt(dir, std::string("/SDK/") + kit + "/App"))
            return std::filesystem::path(dir.substr(0, *at + 1));
    return std::nullopt;
}

WatchedProcesses::WatchedProcesses(std::optional<std::filesystem::path> base) {
    if (!base) return;
    std::error_code ec;
    base_ = std::filesystem::weakly_canonical(*base, ec);
    if (ec) base_ = base->lexically_normal();
}

bool WatchedProcesses::underBase(const std::filesystem::path& executable) const {
    if (!base_) return true;
    auto b = base_->begin(), e = executable.begin();
    for (; b != base_->end(); ++b, ++e) {
        if (b->empty()) continue;  // the trailing separator of the base
        if (e == executable.end() || *b != *e) return false;
    }
    return true;
}

std::vector<int> WatchedProcesses::find(const std::string& program) const {
    std::vector<int> found;
    const uint32_t me = platform::currentUserId();
    for (int pid : platform::findProcessesByName(programFileName(program))) {
        if (platform::processUserId(pid) != me) continue;
        const auto executable = platform::processExecutablePath(pid);
        if (executable && underBase(*executable)) found.push_back(pid);
    }
    return found;
}

std::optional<int64_t> WatchedProcesses::memoryKiB(const std::string& program) const {
    std::optional<int64_t> last;
    for (int pid : find(program))
        if (const auto kib = platform::processResidentKiB(pid)) last = static_cast<int64_t>(*kib);
    return last;
}

void WatchedProcesses::kill(const std::string& program) const {
    for (int pid : find(program)) {
        if (pid == platform::currentProcessId()) continue;
        if (!platform::endProcess(pid, kEndWait)) gLog.warn("%s (process %d) could not be ended", program.c_str(), pid);
        else gLog.info("%s (process %d) ended", program.c_str(), pid);
    }
}

bool WatchedProcesses::restart(const std::string& program) const {
    if (!base_) return false;
    const auto path = *base_ / programFileName(program);
    const auto started = platform::spawnProcess(path, {}, path.parent_path());
    if (!started) {
        gLog.warnEvery(std::chrono::seconds(60), "%s cannot be started: %s", path.c_str(),
                       std::strerror(started.error));
        return false;
    }
    gLog.info("%s started as process %d", path.c_str(), started.pid);
    return true;
}

}  // namespace wallwatch
