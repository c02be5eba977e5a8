// The rows of the viewer-command table that players send about themselves.
#include "host/contents/media_file_player.h"
#include "host/contents/player_links.h"
#include "host/core/port/viewer_command_dispatch.h"
#include "host/viewers/viewer/window_viewer.h"

// clipdeck asks to be started again (another volume, a decoder that gave up):
// the layout of its heartbeat, the viewer id at 48.
bool ViewerCommandDispatch::replayMedia(const Command& c) {
    auto r = c.from(48);
    const uint64_t id = r.u64();
    if (r.failed()) return false;
    const auto volume = static_cast<uint8_t>(c.head.Value_n16 & 0xFF);
    // A viewer that plays no media file any more has nothing to play again.
    if (auto* player = contents::mediaPlayerOf(engine_.face().GetWindowViewerByID(id))) player->Replay(volume);
    return true;
}
