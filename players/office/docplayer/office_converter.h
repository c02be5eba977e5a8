#pragma once
// Office documents are shown from a conversion made once by headless
// LibreOffice and kept in a cache keyed by the document's path, size and
// modification time. The converter writes into a folder of its own inside the
// cache and only a whole, checked result is renamed into place, so a
// conversion that failed, timed out or was stopped leaves no entry behind.
// Each engine process is recorded for the host, which ends exactly those
// after a crash; a stop ends the running one by its pid.
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace docplayer {

class TOfficeConverter {
public:
    struct Settings {
        std::filesystem::path systemDir;   // the host's System folder (engine record)
        std::filesystem::path cacheDir;    // conversions, by key
        std::filesystem::path profileDir;  // the engine's own user profile
        std::chrono::milliseconds limit{120000};
        // Whether a finished PDF is whole (it opens); other formats and no
        // check: any non-empty file.
        std::function<bool(const std::filesystem::path&)> check;
    };
    enum class Outcome { Converted, Cached, Failed, TimedOut, Stopped };
    struct Result {
        Outcome outcome = Outcome::Failed;
        std::filesystem::path file;  // the cached conversion when there is one
        std::string why;
        explicit operator bool() const { return outcome == Outcome::Converted || outcome == Outcome::Cached; }
    };

    explicit TOfficeConverter(Settings settings);

    // Where the conversion of document into format ("pdf", "fodp") is kept;
    // nullopt when the document cannot be read.
    std::optional<std::filesystem::path> cacheEntry(const std::filesystem::path& document,
                                                    std::string_view format) const;
    // Blocks until the conversion is cached, failed, ran out of time or was
    // stopped; the engine runs as a child process.
    Result convert(const std::filesystem::path& document, std::string_view format);
    // From any thread: the running engine is ended (by its pid) within about
    // 50 ms and every later convert fails.
    void stop();
    // The engine's pid while one runs, else 0.
    int enginePid() const;

    // The engine to start: soffice.bin beside the soffice launcher, so that the
    // recorded pid is the engine itself and not a launcher that forks it.
    static std::optional<std::filesystem::path> engineProgram();
    // A PDF written to its end closes with its %%EOF mark. One cut short (a
    // full disk) may still open with its first pages, so opening is no proof.
    static bool pdfEndsWhole(const std::filesystem::path& file);

private:
    Result runEngine(const std::filesystem::path& program, const std::filesystem::path& document,
                     std::string_view format, const std::filesystem::path& outDir);

    const Settings settings_;
    mutable std::mutex mutex_;  // guards pid_ and stopped_
    int pid_ = 0;
    bool stopped_ = false;
};

std::string_view outcomeName(TOfficeConverter::Outcome outcome);

}  // namespace docplayer
