// The crash-dump export: on a fatal signal the process writes its backtrace to
// CrashDumpFile.dmp and ends with that signal. The file lies beside the
// executable where that folder is writable (as the wall PC's programs keep
// their files), else in the user's state folder.
#include "libs/mediabridge/mediabridge.h"

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace {

namespace fs = std::filesystem;

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr const char* kDumpName = "CrashDumpFile.dmp";

// Fixed at install: the handler may neither allocate nor ask the file system.
char g_dumpPath[4096];

fs::path stateFolder() {
    const char* xdg = std::getenv("XDG_STATE_HOME");
    if (xdg && xdg[0] == '/') return fs::path(xdg) / "wallsystem";
    const char* home = std::getenv("HOME");
    return fs::path(home && home[0] ? home : "/tmp") / ".local/state/wallsystem";
}

fs::path dumpFolder() {
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (!error && ::access(exe.parent_path().c_str(), W_OK) == 0) return exe.parent_path();
    fs::path folder = stateFolder();
    fs::create_directories(folder, error);
    return folder;
}

void writeText(int fd, const char* text) {
    for (size_t left = std::strlen(text); left > 0;) {
        const ssize_t n = ::write(fd, text, left);
        if (n <= 0) return;
        text += n;
        left -= static_cast<size_t>(n);
    }
}

void writeNumber(int fd, int value) {
    char digits[16];
    char* p = digits + sizeof digits;
    *--p = '\0';
    unsigned v = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do *--p = static_cast<char>('0' + v % 10);
    while ((v /= 10) != 0 && p > digits + 1);
    if (value < 0) *--p = '-';
    writeText(fd, p);
}

void onFatalSignal(int signal, siginfo_t*, void*) {
    const int fd = ::open(g_dumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        writeText(fd, "Fatal Error: signal ");
        writeNumber(fd, signal);
        writeText(fd, "\n");
        void* frames[64];
        backtrace_symbols_fd(frames, backtrace(frames, 64), fd);
        ::close(fd);
    }
    writeText(STDERR_FILENO, "Fatal Error\n");
    // SA_RESETHAND put the default action back: the process ends by this signal.
    ::raise(signal);
}

void install() {
    const std::string path = (dumpFolder() / kDumpName).string();
    if (path.size() >= sizeof g_dumpPath) return;
    std::memcpy(g_dumpPath, path.c_str(), path.size() + 1);
    // The first backtrace loads the unwinder, which allocates: done here, not in the handler.
    void* frame[1];
    backtrace(frame, 1);
    struct sigaction action {};
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : kFatalSignals) ::sigaction(signal, &action, nullptr);
}

std::once_flag g_installed;

}  // namespace

MEDIABRIDGE_EXPORT void MediabridgeDeclareDumpFile(void) { std::call_once(g_installed, install); }
