#pragma once
// A depot video's thumbnail, made by the thumbnail maker reeldeck: started
// once per file with ";<caption>;<full path>;", it writes Ext/<name>.bmp and
// .txt beside the video while it shows a window titled with the caption.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

#include "host/panel/tiles/picture_thumbnail.h"

namespace panel {

struct ReeldeckSettings {
    std::filesystem::path program;  // Bin/Ruqo/reeldeck below the host folder
    std::chrono::milliseconds pollEvery{10};
    int maxPolls = 3001;     // about 30 s for the .bmp
    int absentPolls = 600;   // about 6 s without the caption's window
};

// nullopt when there is no picture: reeldeck failed, gave up on (its child
// ended), a path with ';' (the command line could not carry it) or stopping.
std::optional<RThumbnail> videoThumbnail(const std::filesystem::path& video, const ReeldeckSettings& settings,
                                         const std::function<bool()>& stopping);

}  // namespace panel
