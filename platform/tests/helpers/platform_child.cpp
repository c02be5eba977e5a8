// A program for the process tests: it reports what it received through files,
// because its standard output is not the test's to read.
//   platform_child args <file> [arg...]   every arg, each followed by a NUL
//   platform_child cwd <file>             the working folder
//   platform_child signals <file>         SIGTERM disposition and blocked mask
//   platform_child ignore-term <file>     ignores SIGTERM, writes <file>.ready
//                                         once ready and <file> on each SIGTERM
//   platform_child sleep <ms>             sleeps, then ends
//   platform_child exit <code>            ends at once with that code
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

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
    return 2;
}
