/*
 * Opens a video in the engine's player, seeks to its last twentieth and saves the first picture
 * rendered after that as a bitmap, with a text file beside it. makeThumbnail drives the player and
 * waits on the calling thread, while Capture is called back with pictures and status changes; the
 * two meet in one atomic state. That state goes from idle to waiting and then to written or
 * failed, so at most one picture is used. Once playing has begun, every outcome but a written one
 * removes both files.
 */
#include "players/media/reeldeck/thumbnail_maker.h"

#include <thread>

#include "media/binding/ffmpeg_headers.h"
extern "C" {
#include <libavutil/frame.h>
}

#include "platform/files.h"
#include "platform/log.h"
#include "platform/text.h"
#include "players/media/engine/av_player.h"
#include "sharing/base/player_watchdog.h"

namespace reeldeck {
namespace {

const platform::Log gLog{"reeldeck"};

bool hostPresent() {
    // Two looks for the window, then the mutex up to three times 200 ms apart.
    sharing::WatchdogCounts counts;
    counts.windowTries = 2;
    counts.mutexTries = 3;
    counts.mutexPause = std::chrono::milliseconds(200);
    // Never set, so nothing cuts the host check short.
    const std::atomic<bool> stop{false};
    return sharing::checkHostPresence(counts, stop) == sharing::EHostPresence::Present;
}

// Copies pointers, not pixels: the result is valid only as long as the frame is, which is enough
// for its use inside onFrame.
PlanarPicture pictureOf(const AVFrame& frame) {
    PlanarPicture picture;
    picture.width = frame.width;
    picture.height = frame.height;
    for (int i = 0; i < 3; ++i) {
        picture.planes[i] = frame.data[i];
        picture.lineSize[i] = frame.linesize[i];
    }
    return picture;
}

// Takes one picture and remembers how that went. Pictures are ignored until arm() is called, and
// again after the first result.
class Capture {
public:
    Capture(ThumbnailPaths paths, std::u16string info) : paths_(std::move(paths)), info_(std::move(info)) {}

    // Render thread, once per rendered picture.
    void onFrame(const AVFrame* frame) {
        if (state_.load() != kCaptureWaiting) return;
        // Failure is assumed first, so a wrong format, a failed write and an exception all end
        // with this value.
        int8_t result = kCaptureFailed;
        try {
            // Only planar 4:2:0 pictures come here (the renderer's format 0); anything
            // else has no three planes to read.
            if (frame && frame->format == AV_PIX_FMT_YUV420P && writeThumbnailFiles(paths_, info_, pictureOf(*frame)))
                result = kCaptureWritten;
        } catch (...) {
            // The exception may have come with one file already written. Both go, and nothing is
            // thrown on into the render thread.
            removeThumbnailFiles(paths_);
        }
        // Stored only after the writing is over, so a reader that sees kCaptureWritten finds both
        // files complete.
        state_ = result;
    }
    void arm() {
        int8_t idle = kCaptureIdle;
        // Changes the state only from idle. A second seek report therefore cannot reopen a
        // finished capture and have its files written again.
        state_.compare_exchange_strong(idle, kCaptureWaiting);
    }
    int8_t state() const { return state_.load(); }

private:
    const ThumbnailPaths paths_;
    const std::u16string info_;
    std::atomic<int8_t> state_{kCaptureIdle};
};

}  // namespace

// The video's extension stays in the name: clip.mp4 gives Ext/clip.mp4.bmp, so clip.mp4 and
// clip.mkv do not share a thumbnail.
ThumbnailPaths thumbnailPaths(const std::filesystem::path& videoFile) {
    const auto folder = videoFile.parent_path() / "Ext";
    const std::string name = videoFile.filename().string();
    return {folder / (name + ".txt"), folder / (name + ".bmp")};
}

bool writeThumbnailFiles(const ThumbnailPaths& paths, const std::u16string& info, const PlanarPicture& picture) {
    // Built before any file is touched, so a picture that makeBitmap refuses changes nothing on
    // disk.
    const std::vector<uint8_t> bitmap = makeBitmap(picture);
    if (bitmap.empty()) return false;
    if (const int error = platform::replaceFile(paths.text, utf16leBytes(info))) {
        gLog.warn("%s: %s", paths.text.c_str(), platform::errorText(error).c_str());
        return false;
    }
    if (const int error = platform::replaceFile(paths.bitmap, bitmap)) {
        gLog.warn("%s: %s", paths.bitmap.c_str(), platform::errorText(error).c_str());
        // Text without its bitmap must not remain, so the first write is undone.
        platform::removeFile(paths.text);
        return false;
    }
    return true;
}

void removeThumbnailFiles(const ThumbnailPaths& paths) {
    platform::removeFile(paths.text);
    platform::removeFile(paths.bitmap);
}

const char* makerResultName(EMakerResult result) {
    switch (result) {
        case EMakerResult::HostGone: return "the host is not running";
        case EMakerResult::NotOpened: return "the file does not open";
        case EMakerResult::NotPlayed: return "the file does not play";
        case EMakerResult::NoPicture: return "no picture came";
        case EMakerResult::WriteFailed: return "the files could not be written";
        case EMakerResult::Written: return "written";
    }
    // Reached only by a value outside the enum; every named result returns above.
    return "?";
}

EMakerResult makeThumbnail(const ReeldeckArgs& args, const MakerTimings& timings) {
    if (!hostPresent()) return EMakerResult::HostGone;
    // No presenter and no sound part: the picture only goes to the render event,
    // and no sound device is opened for the moment until it comes.
    mediaengine::TAVF_Player player;
    player.SetHW_Decode_b8p(false);
    player.SetHW_FailToSoft_b8p(true);
    // These are upper limits, not a fixed size: 1920x1080 becomes 192x128, but 176x144 becomes
    // 176x128.
    player.SetZoomToWidth_n32p(192);
    player.SetZoomToHeight_n32p(128);
    if (!player.Open(platform::fileNameToUtf16(args.videoFile.string()))) return EMakerResult::NotOpened;
    // A file without pictures (sound only) has nothing to show in the lists.
    if (player.PicWidth_n32p() < 1 || player.PicHeight_n32p() < 1) {
        player.Close();
        return EMakerResult::NotOpened;
    }
    const ThumbnailPaths paths = thumbnailPaths(args.videoFile);
    const int64_t duration = player.Duration_n64p();
    // The text is made up before playing starts, from the size, length and frame rate of the
    // opened file.
    Capture capture(paths, infoText({duration, player.PicWidth_n32p(), player.PicHeight_n32p(), player.FrameRate_n32p()}));
    // Both callbacks refer to the local capture, which is destroyed before player. Any return from
    // here on must therefore come after Close().
    player.SetOnRenderFrame([&capture](void*, const AVFrame* frame) { capture.onFrame(frame); });
    // The renderer may show the first pictures before the seek is read: only
    // what comes after it counts.
    player.SetOnPlayStatus([&capture](void*, int32_t status) {
        if (status == mediaengine::kPlayStatusSeekDone) capture.arm();
    });
    // The start is at 95% of the length: 3723000 ms gives 3723000 - 186150 = 3536850 ms.
    const int64_t start = duration - duration / 20;
    // Without a length there is no seek and so no report to arm the capture. It is armed before
    // Play, so that the first picture already counts.
    if (start <= 0) capture.arm();
    if (!player.Play()) {
        player.Close();
        return EMakerResult::NotPlayed;
    }
    if (start > 0) player.SetPosition_n64p(start);
    // Idle counts as still waiting, because the seek may not be done yet. The sleeps add up to at
    // most waitSteps times step.
    for (int step = 0; step < timings.waitSteps; ++step) {
        const int8_t state = capture.state();
        if (state != kCaptureWaiting && state != kCaptureIdle) break;
        std::this_thread::sleep_for(timings.step);
    }
    player.Close();
    // Read again after Close, so a picture saved since the last look in the loop still counts as
    // written.
    const int8_t state = capture.state();
    if (state == kCaptureWritten) return EMakerResult::Written;
    // Also clears files of an earlier run for the same video, so the lists show no outdated
    // thumbnail. The returns before playing leave such files alone.
    removeThumbnailFiles(paths);
    return state == kCaptureFailed ? EMakerResult::WriteFailed : EMakerResult::NoPicture;
}

}  // namespace reeldeck
