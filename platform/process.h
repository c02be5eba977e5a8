#pragma once
// Starting, watching and ending programs by process id, as the system's programs
// start their players and helpers and end them again. Programs are started
// directly with an argument list, never through a shell, so an argument reaches
// the program exactly as given (spaces, quotes, ';' and '$' included).
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct SpawnResult {
    int pid = 0;    // above 0 when the program was started
    int error = 0;  // errno of the failure otherwise (ENOENT: no such program)
    explicit operator bool() const { return pid > 0; }
};

// Starts program with arguments (those after argv[0], which is program) in workingDir,
// or in the current folder when it is empty. A program name without '/' is
// searched in PATH. The child gets default signal handling and an empty signal
// mask, whatever this process changed.
SpawnResult spawnProcess(const std::filesystem::path& program,
                         const std::vector<std::string>& arguments,
                         const std::filesystem::path& workingDir = {});

// False once the process has ended. A child of ours that has ended is reaped
// here, and any zombie counts as ended.
bool isProcessRunning(int pid);

// Waits up to timeout for a child of ours to end and reaps it: its exit code
// (128 + the signal when a signal ended it), or nullopt while it still runs.
std::optional<int> waitForChildExit(int pid, std::chrono::milliseconds timeout);

// How a child of ours ended: by its own exit code, or by a signal.
struct ChildEnd {
    bool signalled = false;
    int code = 0;  // the exit code, or the signal's number
};
// How the child ended, once: reaped here, or noted by the reaping calls above
// and below (so a reaper that runs first does not lose it). nullopt while it
// runs, and for a pid that is not our child or whose end was taken already.
std::optional<ChildEnd> takeChildEnd(int pid);
// "exit code 3", "signal 9 (Killed)".
std::string describeChildEnd(const ChildEnd& end);

// Reaps every child of ours that has ended, so that programs a long-running
// process starts and that end on their own leave no zombies. Returns how many.
int reapEndedChildren();

// Asks the process to end (SIGTERM), waits up to timeout, then kills it
// (SIGKILL) and waits a little longer. True when it is gone.
bool endProcess(int pid, std::chrono::milliseconds timeout);

// Running processes whose executable's file name equals name (exactly, case
// counts). Where the executable cannot be read (another user's process without
// privileges) the kernel's command name is compared, which holds at most 15
// characters.
std::vector<int> findProcessesByName(std::string_view name);

// The kernel's start time of the process (clock ticks since boot): with the pid it
// names one process, so a recorded pid that was reused by another program is told apart.
std::optional<uint64_t> processStartTime(int pid);

// The program a name would start: a name with '/' is checked as it stands, any
// other is searched in PATH. Only an executable regular file counts.
std::optional<std::filesystem::path> findProgram(const std::filesystem::path& program);

int currentProcessId();

// The executable the process runs (its path as it was started, also when the
// file has since been replaced); nullopt when it cannot be read (another user's
// process without privileges, or gone).
std::optional<std::filesystem::path> processExecutablePath(int pid);
// The real user id of the process; nullopt when it is gone.
std::optional<uint32_t> processUserId(int pid);
// The memory the process holds in RAM (VmRSS), in KiB; nullopt when it is gone
// or holds none (a kernel thread, a zombie).
std::optional<uint64_t> processResidentKiB(int pid);
uint32_t currentUserId();

// Every program builds its paths from its own executable's folder.
std::filesystem::path currentExecutablePath();
std::filesystem::path currentExecutableDir();

}  // namespace platform
