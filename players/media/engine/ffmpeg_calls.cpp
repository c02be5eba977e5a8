/*
 * Checks bindings before use and turns error codes into text, falling back to the number when
 * there is none.
 */
#include "players/media/engine/ffmpeg_calls.h"

#include "platform/log.h"

namespace mediaengine {

bool allBound(const char* part, std::initializer_list<const void*> entries) {
    for (const void* entry : entries) {
        if (!entry) {
            static const platform::Log log{"mediaengine"};
            log.warnEvery(std::chrono::seconds(30), "%s: a media library function it needs is not bound",
                          part);
            return false;
        }
    }
    return true;
}

std::string ffmpegError(int code) {
    char text[128] = {};
    // av_strerror returns a negative value for a code it has no text for.
    if (ff().avUtil.av_strerror_fm && ff().avUtil.av_strerror_fm(code, text, sizeof text) == 0)
        return text;
    return "error " + std::to_string(code);
}

}  // namespace mediaengine
