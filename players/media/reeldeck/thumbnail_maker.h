#pragma once
// The thumbnail maker's one run: the host must be there, the file opens in
// the engine, plays from 95 % of its length, and the first rendered picture
// becomes the two files in the video folder's "Ext" companion folder. Nothing
// is left behind unless both files were written.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>

#include "players/media/reeldeck/reeldeck_command_line.h"
#include "players/media/reeldeck/thumbnail_bitmap.h"

namespace reeldeck {

struct ThumbnailPaths {
    std::filesystem::path text;    // <folder>/Ext/<file name>.txt
    std::filesystem::path bitmap;  // <folder>/Ext/<file name>.bmp
};
ThumbnailPaths thumbnailPaths(const std::filesystem::path& videoFile);

// Both files, each by a whole-file replace; on any failure neither is left.
bool writeThumbnailFiles(const ThumbnailPaths& paths, const std::u16string& info, const PlanarPicture& picture);
void removeThumbnailFiles(const ThumbnailPaths& paths);

// Capture_n8m's values.
enum ECapture : int8_t { kCaptureIdle = 0, kCaptureWaiting = 1, kCaptureWritten = 2, kCaptureFailed = -1 };

struct MakerTimings {
    int waitSteps = 2001;                    // for a picture ...
    std::chrono::milliseconds step{10};      // ... this long each
};

enum class EMakerResult { HostGone, NotOpened, NotPlayed, NoPicture, WriteFailed, Written };
const char* makerResultName(EMakerResult result);

// Runs the whole job on the calling thread; the program then ends with exit code 0.
EMakerResult makeThumbnail(const ReeldeckArgs& args, const MakerTimings& timings = {});

}  // namespace reeldeck
