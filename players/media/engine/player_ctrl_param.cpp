/*
 * Keeps the play state that an engine's threads share: atomics for the single values, one mutex
 * for the URL and its byte copy, another for the two events. Reset does the work of ResetForPlay
 * and then clears the decoding choices and the URL as well. The Raise methods copy an event under
 * its lock and call the copy after releasing it.
 */
#include "players/media/engine/player_ctrl_param.h"

#include <algorithm>
#include <cstring>

#include "platform/text.h"

namespace mediaengine {

void TPlayerCtrlParam::Reset() {
    ResetForPlay();
    HW_Decode_b8m = false;
    HW_FailToSoft_b8m = false;
    PlayWND_tm = nullptr;
    RenderFormat_e32m = 0;
    SetMediaURL_s16p({});
}

void TPlayerCtrlParam::ResetForPlay() {
    Paused_b8m = false;
    PlaySpeed_e8m = kSpeedNormal;
    AudioVolume_u8m = kDefaultVolume;
    AudioPlaying_b8m = false;
    VideoDecoding_b8m = false;
    // Negative means no sound time yet: catchUpLagMs then returns 0, so the picture isn't hurried
    // after sound that hasn't started.
    Current_pts_Audio_n64m = -1;
    Current_pts_Video_n64m = 0;
    StartDecoded_b8m = false;
    PlayStartTime_u64m = 0;
}

void TPlayerCtrlParam::SetZoomToWidth_n32p(int32_t width) {
    // A width of 100 becomes 192, while 0 and -5 both become 0.
    ZoomToWidth_n32m = width <= 0 ? 0 : std::max(width, kMinZoomWidth);
}

void TPlayerCtrlParam::SetZoomToHeight_n32p(int32_t height) {
    ZoomToHeight_n32m = height <= 0 ? 0 : std::max(height, kMinZoomHeight);
}

void TPlayerCtrlParam::SetMediaURL_s16p(const std::u16string& url) {
    // Names on disk are bytes: the lossless form keeps a name that is not
    // valid UTF-8 openable.
    const std::string utf8 = platform::fileNameFromUtf16(url);
    std::vector<char> copy((url.size() + 1) * 4, '\0');
    // Copying at most size - 1 bytes leaves a closing zero: a 3-character URL gets 16 bytes, of
    // which 15 can be filled.
    std::memcpy(copy.data(), utf8.data(), std::min(utf8.size(), copy.size() - 1));
    std::lock_guard lock(urlMutex_);
    MediaURL_s16m = url;
    MediaURL_UTF8_pc8m = std::move(copy);
}

std::u16string TPlayerCtrlParam::MediaURL_s16p() const {
    std::lock_guard lock(urlMutex_);
    return MediaURL_s16m;
}

std::vector<char> TPlayerCtrlParam::MediaURL_UTF8_pc8p() const {
    std::lock_guard lock(urlMutex_);
    return MediaURL_UTF8_pc8m;
}

void TPlayerCtrlParam::SetOnRenderFrame(RenderFrameEvent event) {
    std::lock_guard lock(eventMutex_);
    // Tested before the move, after which the content of event is unspecified.
    hasRenderFrame_ = static_cast<bool>(event);
    OnRenderFrame = std::move(event);
}

void TPlayerCtrlParam::SetOnPlayStatus(PlayStatusEvent event) {
    std::lock_guard lock(eventMutex_);
    OnPlayStatus = std::move(event);
}

// Called outside the lock: a handler may set the events again.
void TPlayerCtrlParam::RaisePlayStatus(void* sender, int32_t status) const {
    PlayStatusEvent event;
    {
        std::lock_guard lock(eventMutex_);
        event = OnPlayStatus;
    }
    if (event)
        event(sender, status);
}

void TPlayerCtrlParam::RaiseRenderFrame(void* sender, const AVFrame* frame) const {
    RenderFrameEvent event;
    {
        std::lock_guard lock(eventMutex_);
        event = OnRenderFrame;
    }
    if (event)
        event(sender, frame);
}

}  // namespace mediaengine
