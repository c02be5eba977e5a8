#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>

#include "platform/clock.h"
#include "platform/log.h"

extern char** environ;

namespace platform {
namespace {

constexpr auto kKillWait = std::chrono::milliseconds(2000);
constexpr uint32_t kPollMs = 5;

// Ends of our children that a reaping call took before anyone asked how they
// ended; the oldest go first past the bound.
constexpr size_t kKeptEnds = 256;
std::mutex gEndsMutex;
std::deque<std::pair<int, int>> gEnds;  // pid, wait status

void noteEnd(int pid, int status) {
    std::lock_guard lock(gEndsMutex);
    std::erase_if(gEnds, [pid](const auto& e) { return e.first == pid; });
    gEnds.emplace_back(pid, status);
    if (gEnds.size() > kKeptEnds) gEnds.pop_front();
}

void forgetEnd(int pid) {
    std::lock_guard lock(gEndsMutex);
    std::erase_if(gEnds, [pid](const auto& e) { return e.first == pid; });
}

ChildEnd endOf(int status) {
    if (WIFSIGNALED(status)) return {true, WTERMSIG(status)};
    return {false, WIFEXITED(status) ? WEXITSTATUS(status) : 0};
}

const Log& processLog() {
    static const Log log{"process"};
    return log;
}

// Owns the two spawn descriptions for one call.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// A process that ignores SIGPIPE for its sockets would otherwise hand that on to
// every program it starts, and a blocked mask would keep SIGTERM from ending them.
int resetSignals(posix_spawnattr_t& attributes) {
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    if (int rc = posix_spawnattr_setsigmask(&attributes, &none)) return rc;
    if (int rc = posix_spawnattr_setsigdefault(&attributes, &all)) return rc;
    return posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

char stateOf(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    const size_t close = stat.rfind(')');  // the command name may hold spaces and ')'
    if (close == std::string::npos || close + 2 >= stat.size()) return 0;
    return stat[close + 2];
}

bool waitForEnd(int pid, std::chrono::milliseconds timeout) {
    const uint64_t deadline = GetTickCount64() + static_cast<uint64_t>(timeout.count());
    while (isProcessRunning(pid)) {
        if (GetTickCount64() >= deadline) return false;
        Sleep(kPollMs);
    }
    return true;
}

std::optional<std::string> executableTarget(int pid) {
    std::error_code ec;
    std::string target =
        std::filesystem::read_symlink(std::filesystem::path("/proc") / std::to_string(pid) / "exe", ec).string();
    if (ec) return std::nullopt;
    constexpr std::string_view kDeleted = " (deleted)";  // replaced by an update
    if (std::string_view(target).ends_with(kDeleted)) target.resize(target.size() - kDeleted.size());
    return target;
}

std::string executableName(int pid) {
    const auto proc = std::filesystem::path("/proc") / std::to_string(pid);
    if (const auto target = executableTarget(pid))
        return std::filesystem::path(*target).filename().string();
    std::ifstream in(proc / "comm");
    std::string comm;
    std::getline(in, comm);
    return comm;
}

std::optional<int> pidOf(const std::filesystem::path& entry) {
    const std::string name = entry.filename().string();
    int pid = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (ec != std::errc() || end != name.data() + name.size() || pid <= 0) return std::nullopt;
    return pid;
}

std::filesystem::path readOwnExecutable() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) processLog().error("cannot read /proc/self/exe: %s", ec.message().c_str());
    return path;
}

}  // namespace

SpawnResult spawnProcess(const std::filesystem::path& program,
                         const std::vector<std::string>& arguments,
                         const std::filesystem::path& workingDir) {
    const std::string name = program.string();
    if (name.empty()) return {0, ENOENT};
    const bool searchPath = name.find('/') == std::string::npos;
    // The change of folder happens before the exec, so a relative path is fixed first.
    std::string file = name;
    std::error_code ec;
    if (!searchPath && !workingDir.empty()) file = std::filesystem::absolute(program, ec).string();

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(name.c_str()));
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    SpawnSetup setup;
    if (int rc = resetSignals(setup.attributes)) return {0, rc};
    if (!workingDir.empty()) {
        if (int rc = posix_spawn_file_actions_addchdir_np(&setup.actions, workingDir.c_str()))
            return {0, rc};
    }
    pid_t pid = 0;
    const int rc = searchPath
        ? posix_spawnp(&pid, file.c_str(), &setup.actions, &setup.attributes, argv.data(), environ)
        : posix_spawn(&pid, file.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
    if (rc != 0) return {0, rc};
    forgetEnd(static_cast<int>(pid));  // a pid the kernel gave out again
    return {static_cast<int>(pid), 0};
}

bool isProcessRunning(int pid) {
    if (pid <= 0) return false;
    int status = 0;
    pid_t reaped;
    do {
        reaped = ::waitpid(pid, &status, WNOHANG);
    } while (reaped < 0 && errno == EINTR);
    if (reaped == pid) {
        noteEnd(pid, status);
        return false;
    }
    if (reaped == 0) return true;
    // Not our child: it exists while a signal can reach it, unless it is a zombie
    // that its own parent has not reaped yet.
    if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
    const char state = stateOf(pid);
    return state != 0 && state != 'Z' && state != 'X';
}

std::optional<int> waitForChildExit(int pid, std::chrono::milliseconds timeout) {
    if (pid <= 0) return std::nullopt;
    const uint64_t deadline = GetTickCount64() + static_cast<uint64_t>(timeout.count());
    for (;;) {
        int status = 0;
        const pid_t reaped = ::waitpid(pid, &status, WNOHANG);
        if (reaped == pid) {
            noteEnd(pid, status);
            if (WIFEXITED(status)) return WEXITSTATUS(status);
            if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
        }
        if (reaped < 0 && errno != EINTR) return std::nullopt;  // not our child, or gone already
        if (GetTickCount64() >= deadline) return std::nullopt;
        Sleep(kPollMs);
    }
}

std::optional<ChildEnd> takeChildEnd(int pid) {
    if (pid <= 0) return std::nullopt;
    int status = 0;
    pid_t reaped;
    do {
        reaped = ::waitpid(pid, &status, WNOHANG);
    } while (reaped < 0 && errno == EINTR);
    if (reaped == pid) {
        forgetEnd(pid);
        return endOf(status);
    }
    if (reaped == 0) return std::nullopt;  // still running
    std::lock_guard lock(gEndsMutex);
    const auto it = std::find_if(gEnds.begin(), gEnds.end(), [pid](const auto& e) { return e.first == pid; });
    if (it == gEnds.end()) return std::nullopt;
    const ChildEnd end = endOf(it->second);
    gEnds.erase(it);
    return end;
}

std::string describeChildEnd(const ChildEnd& end) {
    if (!end.signalled) return "exit code " + std::to_string(end.code);
    const char* name = ::strsignal(end.code);
    return "signal " + std::to_string(end.code) + (name ? std::string(" (") + name + ")" : std::string());
}

int reapEndedChildren() {
    int reaped = 0;
    for (;;) {
        int status = 0;
        const pid_t pid = ::waitpid(-1, &status, WNOHANG);
        if (pid > 0) {
            noteEnd(pid, status);
            ++reaped;
            continue;
        }
        if (pid < 0 && errno == EINTR) continue;
        return reaped;
    }
}

bool endProcess(int pid, std::chrono::milliseconds timeout) {
    if (pid <= 0) return false;  // 0 and -1 would signal whole groups
    if (!isProcessRunning(pid)) return true;
    if (::kill(pid, SIGTERM) != 0) {
        if (errno == ESRCH) return true;
        processLog().warn("cannot end process %d: %s", pid, std::strerror(errno));
        return false;
    }
    if (waitForEnd(pid, timeout)) return true;
    processLog().info("process %d did not end within %lld ms, killing it", pid,
                      static_cast<long long>(timeout.count()));
    ::kill(pid, SIGKILL);
    return waitForEnd(pid, kKillWait);
}

std::vector<int> findProcessesByName(std::string_view name) {
    std::vector<int> found;
    std::error_code ec;
    std::filesystem::directory_iterator it("/proc", ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const auto pid = pidOf(it->path());
        if (!pid || executableName(*pid) != name) continue;
        const char state = stateOf(*pid);
        if (state != 0 && state != 'Z' && state != 'X') found.push_back(*pid);
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::optional<uint64_t> processStartTime(int pid) {
    if (pid <= 0) return std::nullopt;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    // After the command name: state is field 3 of the line; the start time is field 22.
    for (int i = 3; i < 22; ++i)
        if (!(fields >> field)) return std::nullopt;
    uint64_t start = 0;
    if (!(fields >> start)) return std::nullopt;
    return start;
}


namespace {

bool isExecutableFile(const std::filesystem::path& path) {
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::filesystem::path> findProgram(const std::filesystem::path& program) {
    if (program.empty()) return std::nullopt;
    if (program.native().find('/') != std::string::npos)
        return isExecutableFile(program) ? std::optional{program} : std::nullopt;
    const char* searchPath = std::getenv("PATH");
    std::string_view rest = searchPath ? searchPath : "";
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        rest = colon == rest.npos ? std::string_view{} : rest.substr(colon + 1);
        if (folder.empty()) continue;
        const auto candidate = std::filesystem::path(folder) / program;
        if (isExecutableFile(candidate)) return candidate;
    }
    return std::nullopt;
}

int currentProcessId() { return static_cast<int>(::getpid()); }

std::optional<std::filesystem::path> processExecutablePath(int pid) {
    if (pid <= 0) return std::nullopt;
    const auto target = executableTarget(pid);
    if (!target) return std::nullopt;
    return std::filesystem::path(*target);
}

std::optional<uint32_t> processUserId(int pid) {
    if (pid <= 0) return std::nullopt;
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (!line.starts_with("Uid:")) continue;
        std::istringstream fields(line.substr(4));
        uint32_t real = 0;
        if (fields >> real) return real;
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<uint64_t> processResidentKiB(int pid) {
    if (pid <= 0) return std::nullopt;
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (!line.starts_with("VmRSS:")) continue;
        std::istringstream fields(line.substr(6));
        uint64_t kib = 0;
        std::string unit;
        if (fields >> kib >> unit && unit == "kB") return kib;
        return std::nullopt;
    }
    return std::nullopt;
}

uint32_t currentUserId() { return static_cast<uint32_t>(::getuid()); }

std::filesystem::path currentExecutablePath() {
    static const std::filesystem::path path = readOwnExecutable();
    return path;
}

std::filesystem::path currentExecutableDir() { return currentExecutablePath().parent_path(); }

}  // namespace platform
