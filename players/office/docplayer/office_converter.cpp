/*
 * Turns a document into a cached file by running the office engine as a child process. convert
 * answers from the cache when it can; on a miss it clears leftovers, makes a work folder and hands
 * over to runEngine, which starts the engine and polls it until it ends, the time is up or a stop
 * is seen. Back in convert, the output is tested and moved to its cache name. The stop flag and
 * the engine's pid are what other threads share with the converting one, both under the mutex.
 */
#include "players/office/docplayer/office_converter.h"

#include <cstdlib>
#include <fstream>
#include <system_error>
#include <thread>

#include "common/base/arithmetic_function.h"
#include "platform/log.h"
#include "platform/process.h"

namespace docplayer {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const platform::Log gLog("docplayer");

// A fresh profile makes the engine set itself up and end asking to be started again.
constexpr int kEngineRestartCode = 81;

// A converter that was killed leaves its folder; it is cleared by the next
// converter once its process is gone.
void removeStalePartials(const fs::path& cacheDir) {
    // With an error code the iterator of a missing or unreadable folder is simply empty, so the
    // loop does not run.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(cacheDir, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("partial-", 0) != 0) continue;
        // The prefix has 8 characters, so "partial-4312" gives 4312. A name without a number after
        // it gives 0 and is left alone.
        const int pid = std::atoi(name.c_str() + 8);
        if (pid > 0 && !platform::isProcessRunning(pid)) fs::remove_all(e.path(), ec);
    }
}

}  // namespace

std::string_view outcomeName(TOfficeConverter::Outcome outcome) {
    switch (outcome) {
        case TOfficeConverter::Outcome::Converted: return "converted";
        case TOfficeConverter::Outcome::Cached: return "cached";
        case TOfficeConverter::Outcome::Failed: return "failed";
        case TOfficeConverter::Outcome::TimedOut: return "timed out";
        case TOfficeConverter::Outcome::Stopped: return "stopped";
    }
    // Reached only by a value outside the enum. With no default case, compilers can warn when a
    // new outcome has no name here.
    return "?";
}

TOfficeConverter::TOfficeConverter(Settings settings) : settings_(std::move(settings)) {}

// The launcher in PATH is often a link, so it is resolved first and the engine is looked for in
// the real folder. If the link cannot be resolved or no engine is there, the launcher itself is
// returned.
std::optional<fs::path> TOfficeConverter::engineProgram() {
    const auto launcher = platform::findProgram("soffice");
    if (!launcher) return std::nullopt;
    std::error_code ec;
    const fs::path real = fs::canonical(*launcher, ec);
    if (!ec) {
        const fs::path engine = real.parent_path() / "soffice.bin";
        if (platform::findProgram(engine)) return engine;
    }
    return launcher;
}

bool TOfficeConverter::pdfEndsWhole(const fs::path& file) {
    // Opened at the end, so the first tellg is the file's size.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    // The mark may be followed by a line end or a few blanks, nothing more.
    const std::streamoff tail = std::min<std::streamoff>(size, 32);
    // Of a 5000-byte file the bytes from 4968 on are read. The 5-byte mark leaves room for at most
    // 27 blanks after it; an empty file yields an empty tail and fails the last test.
    std::string end(static_cast<size_t>(tail), '\0');
    in.seekg(size - tail);
    if (!in.read(end.data(), tail)) return false;
    while (!end.empty() && (end.back() == '\n' || end.back() == '\r' || end.back() == ' ' || end.back() == '\t'))
        end.pop_back();
    return end.size() >= 5 && end.compare(end.size() - 5, 5, "%%EOF") == 0;
}

std::optional<fs::path> TOfficeConverter::cacheEntry(const fs::path& document, std::string_view format) const {
    std::error_code ec;
    const fs::path full = fs::absolute(document, ec);
    // Tested after each call, because the next one overwrites ec.
    if (ec) return std::nullopt;
    const auto size = fs::file_size(full, ec);
    if (ec) return std::nullopt;
    const auto time = fs::last_write_time(full, ec);
    if (ec) return std::nullopt;
    // A changed size or time gives another key, so an outdated conversion is just no longer found.
    // The line ends keep the parts apart: path "a1" with size 23 must not read like path "a" with
    // size 123.
    const std::string key = full.string() + "\n" + std::to_string(size) + "\n" +
                            std::to_string(time.time_since_epoch().count());
    return settings_.cacheDir / (TArithmeticFunction::MD5Text(key) + "." + std::string(format));
}

int TOfficeConverter::enginePid() const {
    std::lock_guard lock(mutex_);
    return pid_;
}

// The converting thread notices within its 50 ms wait and ends the engine
// itself: only the thread that reaps the pid ever signals it.
void TOfficeConverter::stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
}

TOfficeConverter::Result TOfficeConverter::convert(const fs::path& document, std::string_view format) {
    const auto entry = cacheEntry(document, format);
    if (!entry) return {Outcome::Failed, {}, "the document cannot be read"};
    std::error_code ec;
    // Looked up before the engine is, so a cached document shows even where no engine is
    // installed.
    if (fs::is_regular_file(*entry, ec)) return {Outcome::Cached, *entry, {}};
    const auto program = engineProgram();
    if (!program) return {Outcome::Failed, {}, "no soffice in PATH"};
    fs::create_directories(settings_.cacheDir, ec);
    removeStalePartials(settings_.cacheDir);
    // The folder lies inside the cache, so that the later rename stays on one file system. Its
    // name holds only this process's pid, so two conversions in one process must not overlap.
    const fs::path outDir = settings_.cacheDir / ("partial-" + std::to_string(platform::currentProcessId()));
    // A dead process may have had the same pid; its folder was spared above because that pid is
    // running now, as ours.
    fs::remove_all(outDir, ec);
    fs::create_directories(outDir, ec);
    Result r = runEngine(*program, fs::absolute(document), format, outDir);
    if (r.outcome == Outcome::Converted) {
        // The engine names its output after the document with the last extension replaced:
        // report.v2.docx becomes report.v2.pdf.
        const fs::path made = outDir / (document.stem().string() + "." + std::string(format));
        // The cheap tests come first, and the caller's check runs only on a PDF that has its end
        // mark.
        const bool whole = fs::is_regular_file(made, ec) && fs::file_size(made, ec) > 0 &&
                           (format != "pdf" || pdfEndsWhole(made)) &&
                           (!settings_.check || format != "pdf" || settings_.check(made));
        if (!whole) {
            r = {Outcome::Failed, {}, "the engine made no usable " + std::string(format)};
        } else {
            fs::rename(made, *entry, ec);
            r = ec ? Result{Outcome::Failed, {}, "cache rename: " + ec.message()} : Result{Outcome::Converted, *entry, {}};
        }
    }
    // Runs for each outcome of the engine; a good file has already been moved out.
    fs::remove_all(outDir, ec);
    return r;
}

TOfficeConverter::Result TOfficeConverter::runEngine(const fs::path& program, const fs::path& document,
                                                     std::string_view format, const fs::path& outDir) {
    // Set once for both attempts: if the first takes 30 s of a 120 s limit, the restart has 90 s
    // left.
    const auto deadline = std::chrono::steady_clock::now() + settings_.limit;
    const std::vector<std::string> arguments = {
        "--headless", "--invisible", "--norestore", "--nologo", "--nolockcheck", "--nodefault",
        "-env:UserInstallation=file://" + settings_.profileDir.string(),
        "--convert-to", std::string(format), "--outdir", outDir.string(), document.string()};
    for (int attempt = 0; attempt < 2; ++attempt) {
        int pid = 0;
        {
            // Held over the test, the start and the storing of the pid. A stop thus comes either
            // before, and no engine starts, or after, and the wait loop sees it.
            std::lock_guard lock(mutex_);
            if (stopped_) return {Outcome::Stopped, {}, "stopped"};
            const auto started = platform::spawnProcess(program, arguments, outDir);
            if (!started) return {Outcome::Failed, {}, "the engine did not start: errno " + std::to_string(started.error)};
            pid_ = pid = started.pid;
        }
        TArithmeticFunction::RecordOfficeEngine(settings_.systemDir, pid);
        std::optional<int> code;
        // An empty code means the engine still runs. One that has ended leaves the loop before the
        // deadline is looked at, so a result is not thrown away for being late.
        while (!(code = platform::waitForChildExit(pid, 50ms))) {
            bool stopped;
            {
                std::lock_guard lock(mutex_);
                stopped = stopped_;
            }
            if (stopped || std::chrono::steady_clock::now() > deadline) {
                platform::endProcess(pid, 300ms);
                // Reaps the ended child; the pid is published as 0 only after that.
                platform::waitForChildExit(pid, 1s);
                std::lock_guard lock(mutex_);
                pid_ = 0;
                // When both apply, the stop is reported rather than the timeout.
                return stopped ? Result{Outcome::Stopped, {}, "stopped"}
                               : Result{Outcome::TimedOut, {}, "no result within the limit"};
            }
        }
        {
            std::lock_guard lock(mutex_);
            // Once reaped, the number may be given to another process, so it must not be handed
            // out any longer.
            pid_ = 0;
        }
        // The first 81 starts the engine again; a second one ends the loop and is reported as a
        // failure.
        if (*code == kEngineRestartCode) continue;
        if (*code != 0) return {Outcome::Failed, {}, "the engine ended with " + std::to_string(*code)};
        // The file is left empty here; convert fills it in after testing the output.
        return {Outcome::Converted, {}, {}};
    }
    return {Outcome::Failed, {}, "the engine asked to restart twice"};
}

}  // namespace docplayer
