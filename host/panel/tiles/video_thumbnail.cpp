/*
 * Returns a video's cached thumbnail, or runs an outside program to make one and polls until its
 * .bmp appears. The calling thread is blocked meanwhile, so stopping is asked before each poll. A
 * .bmp already there is never made again, even when it does not load.
 */
#include "host/panel/tiles/video_thumbnail.h"

#include <thread>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/presence.h"
#include "platform/process.h"

namespace panel {
namespace fs = std::filesystem;

namespace {
const platform::Log gLog("panel");
constexpr size_t kMaxThumbnailBytes = 16 * 1024 * 1024;

// Keeps the video's extension: a/clip.mp4 gives a/Ext/clip.mp4.bmp, so clip.avi beside it has its
// own cache.
fs::path cacheOf(const fs::path& video, std::string_view suffix) {
    return video.parent_path() / "Ext" / (video.filename().string() + std::string(suffix));
}

std::optional<RThumbnail> readCache(const fs::path& video) {
    const auto bmp = platform::readFile(cacheOf(video, ".bmp"), kMaxThumbnailBytes);
    if (bmp.status != platform::FileRead::Status::Read) return std::nullopt;
    RThumbnail t;
    if (!t.picture.loadFromData(bmp.bytes.data(), static_cast<int>(bmp.bytes.size()))) {
        gLog.warn("%s: the thumbnail does not load", cacheOf(video, ".bmp").c_str());
        return std::nullopt;
    }
    const auto txt = platform::readFile(cacheOf(video, ".txt"), kInfoMaxBytes);
    // The text is optional: without it the picture is returned with an empty info.
    if (txt.status == platform::FileRead::Status::Read) t.info = readThumbnailInfo(txt.bytes);
    return t;
}

enum class Wait { Written, GaveUp, Stopped };

// Polls for the .bmp; the caption's window means reeldeck still works on it.
Wait waitForThumbnail(const fs::path& bmp, const std::string& caption, const ReeldeckSettings& s,
                      const std::function<bool()>& stopping) {
    int absent = 0;
    for (int poll = 0; poll < s.maxPolls; ++poll) {
        if (stopping()) return Wait::Stopped;
        // With an error code exists() does not throw; a failed check counts as not there yet.
        std::error_code ec;
        if (fs::exists(bmp, ec)) return Wait::Written;
        // Counts all polls without the window, not only those in a row. With absentPolls at 3, the
        // fourth such poll gives up.
        if (!platform::isWindowPresent(caption) && ++absent > s.absentPolls) return Wait::GaveUp;
        std::this_thread::sleep_for(s.pollEvery);
    }
    return Wait::GaveUp;
}
}  // namespace

std::optional<RThumbnail> videoThumbnail(const fs::path& video, const ReeldeckSettings& settings,
                                         const std::function<bool()>& stopping) {
    const auto bmp = cacheOf(video, ".bmp");
    std::error_code ec;
    if (fs::exists(bmp, ec)) return readCache(video);
    // ';' separates the command line's fields: such a path would reach reeldeck cut.
    if (video.string().find(';') != std::string::npos) {
        gLog.warn("%s: a path with ';' gets no thumbnail", video.c_str());
        return std::nullopt;
    }
    platform::makeFolders(bmp.parent_path());
    // The same text goes to the program and to the window search. For /v/clip.mp4 the argument is
    // ";clip;/v/clip.mp4;".
    const std::string caption = video.stem().string();
    const auto child = platform::spawnProcess(settings.program, {";" + caption + ";" + video.string() + ";"},
                                              settings.program.parent_path());
    if (!child) {
        gLog.warnEvery(std::chrono::seconds(60), "cannot start %s: %s", settings.program.c_str(),
                       platform::errorText(child.error).c_str());
        return std::nullopt;
    }
    const auto waited = waitForThumbnail(bmp, caption, settings, stopping);
    if (waited != Wait::Written) {
        if (waited == Wait::GaveUp) gLog.warn("%s: reeldeck gave no thumbnail, ended", video.c_str());
        // A stop ends the child as well, but without a warning.
        platform::endProcess(child.pid, std::chrono::seconds(2));
        return std::nullopt;
    }
    // The .bmp appears before reeldeck has finished writing it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The child gets two seconds to exit by itself before it is ended, and the cache is read only
    // after that.
    platform::waitForChildExit(child.pid, std::chrono::seconds(2));
    if (platform::isProcessRunning(child.pid)) platform::endProcess(child.pid, std::chrono::seconds(2));
    return readCache(video);
}

}  // namespace panel
