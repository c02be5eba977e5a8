// A program for the process tests: it reports what it received through files,
// because its standard output is not the test's to read.
//   platform_child args <file> [arg...]   every arg, each followed by a NUL
//   platform_child cwd <file>             the working folder
//   platform_child signals <file>         SIGTERM disposition and blocked mask
//   platform_child ignore-term <file>     ignores SIGTERM, writes <file>.ready
//                                         once ready and <file> on each SIGTERM
//   platform_child sleep <ms>             sleeps, then ends
//   platform_child exit <code>            ends at once with that code
//   platform_child post <caption> <uid|-> <item>...
//                                         sends each item to the window, as
//                                         user uid when given: post:<n>:<w>:<l>
//                                         or copy:<dwData>:<bytes>; ends 0 when
//                                         all went out, 3 when it cannot become
//                                         that user, 4 when the window is gone
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/presence.h"

namespace {

// Whole or nothing: the test waits for the file to appear.
void writeFile(const std::string& path, const std::string& content) {
    const std::string part = path + ".part";
    std::ofstream(part, std::ios::binary) << content;
    std::rename(part.c_str(), path.c_str());
}

const char* termMarker = nullptr;

void onTerm(int) {
    const int fd = ::open(termMarker, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
        (void)!::write(fd, "TERM\n", 5);
        ::close(fd);
    }
}

// Never outlives a broken test for long.
void sleepFor(long ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

int signalsReport(const std::string& file) {
    struct sigaction action{};
    sigaction(SIGTERM, nullptr, &action);
    sigset_t mask;
    sigprocmask(SIG_SETMASK, nullptr, &mask);
    const bool ignored = action.sa_handler == SIG_IGN;
    writeFile(file, std::string("term=") + (ignored ? "ignored" : "default") +
                        " usr1=" + (sigismember(&mask, SIGUSR1) ? "blocked" : "open"));
    return 0;
}

int ignoreTerm(const std::string& file) {
    termMarker = file.c_str();
    struct sigaction action{};
    action.sa_handler = onTerm;
    sigaction(SIGTERM, &action, nullptr);
    writeFile(file + ".ready", "ready");
    sleepFor(60000);
    return 0;
}

// Groups first: once the user is dropped, the groups can no longer be.
bool becomeUser(const std::string& uid) {
    if (uid == "-") return true;
    const auto id = static_cast<uid_t>(std::strtoul(uid.c_str(), nullptr, 10));
    return ::setgroups(0, nullptr) == 0 && ::setgid(id) == 0 && ::setuid(id) == 0 && ::getuid() == id;
}

bool sendItem(const platform::RemoteWindow& window, const std::string& item) {
    long long a = 0, b = 0, c = 0;
    if (std::sscanf(item.c_str(), "post:%lld:%lld:%lld", &a, &b, &c) == 3)
        return platform::postMessage(window, static_cast<int>(a), b, c);
    if (std::sscanf(item.c_str(), "copy:%lld:%lld", &a, &b) == 2) {
        std::vector<uint8_t> bytes(static_cast<size_t>(b));
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 131 + 7);
        return platform::copyData(window, static_cast<uint64_t>(a), bytes);
    }
    return false;
}

int postItems(const std::string& caption, int argc, char** argv) {
    if (argc < 4) return 2;
    if (!becomeUser(argv[3])) return 3;  // kExitCannotBecomeUser of post_from_child.h
    const auto window = platform::findWindow(caption);
    if (!window) return 4;
    for (int i = 4; i < argc; ++i)
        if (!sendItem(*window, argv[i])) return 5;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const std::string mode = argv[1];
    const std::string value = argv[2];
    if (mode == "args") {
        std::string all;
        for (int i = 3; i < argc; ++i) all.append(argv[i], std::strlen(argv[i]) + 1);
        writeFile(value, all);
        return 0;
    }
    if (mode == "cwd") {
        char folder[4096];
        if (!::getcwd(folder, sizeof folder)) return 3;
        writeFile(value, folder);
        return 0;
    }
    if (mode == "signals") return signalsReport(value);
    if (mode == "ignore-term") return ignoreTerm(value);
    if (mode == "sleep") {
        sleepFor(std::atol(value.c_str()));
        return 0;
    }
    if (mode == "exit") return std::atoi(value.c_str());
    if (mode == "post") return postItems(value, argc, argv);
    return 2;
}
