// Starting programs whose windows the host takes in, and finding them again.
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <set>
#include <thread>

#include "common/base/arithmetic_function.h"
#include "platform/foreign_window.h"
#include "platform/log.h"
#include "platform/process.h"

namespace {

using namespace std::chrono_literals;

const platform::Log gLog("programs");
constexpr auto kFirstLook = 200ms;
constexpr auto kLookStep = 50ms;
constexpr int kLooks = 41;

// The caller is usually the main thread: its events keep flowing while the
// program comes up, as the wait is longer than a frame.
void pause(std::chrono::milliseconds span) {
    auto* app = QCoreApplication::instance();
    const bool mainThread = app && QThread::currentThread() == app->thread();
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
        if (mainThread) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            10ms, std::max<std::chrono::steady_clock::duration>(end - std::chrono::steady_clock::now(), 0ms)));
    }
}

// The windows that processes of that program show already: one that hands
// its work to a running copy must not be mistaken for the new one.
std::set<uint64_t> windowsOfProgram(const std::filesystem::path& program) {
    std::set<uint64_t> out;
    for (const int pid : platform::findProcessesByName(program.filename().string())) {
        if (platform::processExecutablePath(pid) != program) continue;
        for (const uint64_t w : platform::windowsOfProcess(pid)) out.insert(w);
    }
    return out;
}

std::optional<std::vector<std::string>> splitArguments(std::u16string_view commandLine) {
    const QString text = QString::fromUtf16(commandLine.data(), qsizetype(commandLine.size()));
    // splitCommand drops a lone open quote silently: count them first
    if (text.count(QLatin1Char('"')) % 2 != 0) return std::nullopt;
    std::vector<std::string> out;
    for (const QString& a : QProcess::splitCommand(text)) out.push_back(a.toStdString());
    return out;
}

}  // namespace

uint64_t TArithmeticFunction::ExecuteEXEFile(const std::filesystem::path& program, std::u16string_view commandLine) {
    const auto found = program.is_absolute() ? platform::findProgram(program) : std::nullopt;
    if (!found) {
        gLog.warn("not started: %s is no executable file", program.c_str());
        return 0;
    }
    const auto arguments = splitArguments(commandLine);
    if (!arguments) {
        gLog.warn("not started: %s: unbalanced quotes in its command line", found->c_str());
        return 0;
    }
    const auto before = windowsOfProgram(*found);
    const auto started = platform::spawnProcess(*found, *arguments, found->parent_path());
    if (!started) {
        gLog.warn("cannot start %s: %s", found->c_str(), std::strerror(started.error));
        return 0;
    }
    std::string shown;
    for (const auto& a : *arguments) shown += " [" + a + "]";
    gLog.info("started %s (pid %d) with%s", found->c_str(), started.pid, shown.empty() ? " no arguments" : shown.c_str());
    pause(kFirstLook);
    for (int look = 0; look < kLooks; ++look) {
        for (const uint64_t w : platform::windowsOfProcess(started.pid))
            if (!before.count(w)) return w;
        if (!platform::isProcessRunning(started.pid)) break;
        pause(kLookStep);
    }
    gLog.warn("%s (pid %d) showed no window", found->c_str(), started.pid);
    return 0;
}

uint64_t TArithmeticFunction::GetHWNDByProcessID(uint32_t processId) {
    if (processId == 0 || processId > 0x7fffffff) return 0;
    return platform::firstWindowOfProcess(int(processId));
}

std::filesystem::path TArithmeticFunction::GetApplicationFileName(uint64_t window) {
    const auto pid = platform::windowProcessId(window);
    if (!pid) return {};
    return platform::processExecutablePath(*pid).value_or(std::filesystem::path{});
}
