/*
 * Ties one FFmpeg frame to its holder's lifetime through the bound functions, tolerating a frame
 * that was never allocated.
 */
#include "players/media/engine/frame_info.h"

#include "players/media/engine/ffmpeg_calls.h"

namespace mediaengine {

TFrameInfo::TFrameInfo() {
    if (ff().avUtil.av_frame_alloc_fm)
        Frame_prm = ff().avUtil.av_frame_alloc_fm();
}

TFrameInfo::~TFrameInfo() {
    if (Frame_prm && ff().avUtil.av_frame_free_fm)
        ff().avUtil.av_frame_free_fm(&Frame_prm);
}

int64_t TFrameInfo::Pts_n64p() const { return Frame_prm ? Frame_prm->pts : 0; }

void TFrameInfo::Unref() {
    if (Frame_prm && ff().avUtil.av_frame_unref_fm)
        ff().avUtil.av_frame_unref_fm(Frame_prm);
    // Reset even without a frame, so no old time remains.
    Pts_n64m = kNoTime;
}

}  // namespace mediaengine
