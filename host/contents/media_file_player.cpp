/*
 * Runs one clipdeck process for a viewer and steers it with datagrams. start() joins the request
 * into fields; Play() stops the old player, puts a new caption in front and launches the line. The
 * player is reachable once linkHeartbeat() has stored its address and window. Replay() launches
 * the stored line with another volume, relaunch() launches it unchanged for the keeper. Window
 * handle and peer address are cleared together, so a non-zero handle means that commands can be
 * sent.
 */
#include "host/contents/media_file_player.h"

#include <QPointer>

#include <filesystem>
#include <system_error>

#include "host/contents/player_commands.h"
#include "host/viewers/viewer/window_viewer.h"
#include "platform/log.h"
#include "platform/text.h"

namespace contents {
namespace {

const platform::Log gLog("media-player");

bool fileExists(const std::u16string& file) {
    std::error_code ec;
    return !file.empty() && std::filesystem::is_regular_file(std::filesystem::path(platform::fileNameFromUtf16(file)), ec);
}

std::u16string decimal(uint64_t v) { return platform::toUtf16(std::to_string(v)); }

}  // namespace

// Counting the caption as field 0, the volume lies between the fifth and sixth ';'. For volume 80,
// "c;9;/a.mp4;1;0;50;12;3;" becomes "c;9;/a.mp4;1;0;80;12;3;". If the sixth ';' is missing, the
// line ends after the volume.
std::u16string withVolume(const std::u16string& line, uint8_t volume) {
    size_t fifth = std::u16string::npos;
    size_t at = 0;
    for (int n = 0; n < 5; ++n) {
        fifth = line.find(u';', at);
        if (fifth == std::u16string::npos) return line;  // fewer fields: nothing to replace
        at = fifth + 1;
    }
    const size_t sixth = line.find(u';', at);
    return line.substr(0, fifth + 1) + decimal(volume) +
           (sixth == std::u16string::npos ? std::u16string() : line.substr(sixth));
}

TMediaFilePlayer::TMediaFilePlayer(viewers::TWindowViewer& owner, ProxyEnvironment env)
    : owner_(owner),
      env_(std::move(env)),
      userToken_(env_.launcher ? env_.launcher->nextUserToken() : 0),
      keeper_(env_.launcher,
              {"clipdeck of viewer " + std::to_string(owner.ID_u64p()), "the file does not open",
               [this] { return relaunch(); }},
              reportsToViewer([this] { return &owner_; }, this)) {}

TMediaFilePlayer::~TMediaFilePlayer() { Stop(); }

bool TMediaFilePlayer::start(viewers::TWindowViewer& viewer, const viewers::ContentRequest& r) {
    HD_b8m = r.hd;
    Sound_b8m = r.sound;
    // withVolume() finds the volume by counting, so a field added before it must be counted there
    // too.
    const std::u16string fields = decimal(static_cast<uint64_t>(viewer.winId())) + u";" + r.text + u";" +
                                  (r.hd ? u"1" : u"0") + u";" + (r.sound ? u"1" : u"0") + u";" +
                                  decimal(r.volume) + u";" + decimal(viewer.ID_u64p()) + u";" +
                                  decimal(userToken_) + u";";
    return Play(r.text, fields);
}

bool TMediaFilePlayer::setSound(bool on, uint8_t volume) {
    // Stored first, because SetVolume_u8p() sends the sound switch along with the volume.
    Sound_b8m = on;
    SetVolume_u8p(volume);
    return true;
}

bool TMediaFilePlayer::Play(const std::u16string& file, const std::u16string& fields) {
    try {
        // Stops before the checks: a refused file still ends the one playing.
        Stop();
        if (!fileExists(file)) return false;
        if (!fitsCommandLine(file)) {
            gLog.warn("%s: a ';' in the path would shift clipdeck's fields, not played",
                      platform::toUtf8(file).c_str());
            return false;
        }
        MediaPlayer_MessageHandle_u64m = 0;
        MediaPlayer_UserData_u64m = 0;
        MediaPlayer_MediaHandle_n64m = 0;
        MediaFile_s16m = file;
        MediaCounter_u32m = env_.counter ? env_.counter() : 0;
        MediaCaption_s16m = u"qvrPlayer_" + decimal(MediaCounter_u32m);
        CmdLine_s16m = MediaCaption_s16m + u";" + fields;
        // The window handle comes with the first heartbeat: a caption names
        // no X window here.
        return launch(CmdLine_s16m);
    } catch (const std::exception& e) {
        gLog.error("play of %s failed: %s", platform::toUtf8(file).c_str(), e.what());
        return false;
    }
}

bool TMediaFilePlayer::launch(const std::u16string& commandLine) {
    if (!env_.launcher) return false;
    child_ = env_.launcher->start(kClipdeckProgram, platform::fileNameFromUtf16(commandLine));
    keeper_.watch(child_);
    return static_cast<bool>(child_);
}

// The same line again; the new player names its window and address in its
// first heartbeat.
RStartedChild TMediaFilePlayer::relaunch() {
    // Cleared so that linkHeartbeat() takes the new player's window instead of answering
    // OtherWindow.
    MediaPlayer_MessageHandle_u64m = 0;
    MediaPlayer_UserData_u64m = 0;
    MediaPlayer_MediaHandle_n64m = 0;
    PeerAddrIn_rm = {};
    if (!env_.launcher) return {};
    child_ = env_.launcher->start(kClipdeckProgram, platform::fileNameFromUtf16(CmdLine_s16m));
    return child_;
}

// Does not check the address itself: the callers make sure that a heartbeat has set it.
void TMediaFilePlayer::send(uint16_t subType, uint8_t kind, int16_t value, int times) {
    const auto m = playerCommand(subType, kComponentMediaPlayer, kind, value);
    for (int i = 0; i < times; ++i)
        UDPClient_tm.SendBuffer(PeerAddrIn_rm, m.data(), static_cast<int32_t>(m.size()));
}

void TMediaFilePlayer::Stop() {
    // The keeper is released first, so that the wanted end brings no relaunch(). The quit goes out
    // three times, as datagrams get lost, and before the address is cleared. CmdLine_s16m is kept,
    // since Replay() needs it.
    keeper_.release();
    if (peerKnown(PeerAddrIn_rm)) send(kSubMediaQuit, 0, 0, 3);
    // The child ends on its quit; one that does not is ended after its grace.
    // It drew into the viewer's window up to its end: a viewer left showing
    // nothing is painted again then.
    if (child_ && env_.launcher)
        env_.launcher->endAfterGrace(child_, [viewer = QPointer<viewers::TWindowViewer>(&owner_)] {
            // May run well after Stop(): the viewer can be gone by then, which makes the QPointer
            // null, or have new content, which is left alone.
            if (viewer && !viewer->content()) viewer->repaint();
        });
    child_ = {};
    MediaCounter_u32m = 0;
    MediaPlayer_MessageHandle_u64m = 0;
    MediaPlayer_UserData_u64m = 0;
    MediaPlayer_MediaHandle_n64m = 0;
    MediaFile_s16m.clear();
    MediaCaption_s16m.clear();
    PeerAddrIn_rm = {};
}

bool TMediaFilePlayer::Replay(uint8_t volume) {
    // Nothing was ever started: there is no line to start again.
    if (CmdLine_s16m.empty()) return false;
    try {
        Replayed_b8m = true;
        // Taken before Stop() zeroes it: the replaced player has the same token, so its window is
        // what tells its late heartbeats from the new player's.
        MediaPlayer_MessageHandle_Old_u64m = MediaPlayer_MessageHandle_u64m;
        const uint32_t counter = MediaCounter_u32m;
        const std::u16string file = MediaFile_s16m;
        const std::u16string caption = MediaCaption_s16m;
        Stop();
        // Stop() cleared these three; the command line still names the same caption, so they are
        // put back.
        MediaCounter_u32m = counter;
        MediaFile_s16m = file;
        MediaCaption_s16m = caption;
        Volume_u8m = volume;
        CmdLine_s16m = withVolume(CmdLine_s16m, volume);
        return launch(CmdLine_s16m);
    } catch (const std::exception& e) {
        gLog.error("replay failed: %s", e.what());
        return false;
    }
}

void TMediaFilePlayer::Visible_MediaPlayControler(bool visible) {
    // Before the first heartbeat there is nowhere to send it; the controller
    // follows the mouse, so the next enter shows it.
    if (peerKnown(PeerAddrIn_rm)) send(kSubMediaController, 0, visible ? 1 : 0, 1);
}

void TMediaFilePlayer::SetVolume_u8p(uint8_t volume) {
    if (MediaPlayer_MessageHandle_u64m == 0) return;
    Volume_u8m = volume;
    send(kSubMediaVolume, Sound_b8m ? 1 : 0, volume, 1);
}

TMediaFilePlayer::LinkResult TMediaFilePlayer::linkHeartbeat(uint64_t window, uint64_t userData, int64_t mediaHandle,
                                                             const sockaddr_in& source) {
    // After a replay from window 7, late heartbeats of 7 are ignored and change nothing. The first
    // from another window, say 9, ends that phase and links; from then on a window other than 9
    // gets OtherWindow until the link is cleared.
    if (Replayed_b8m && window == MediaPlayer_MessageHandle_Old_u64m) return LinkResult::IgnoredReplaced;
    Replayed_b8m = false;
    MediaPlayer_MessageHandle_Old_u64m = 0;
    PeerAddrIn_rm = source;
    if (MediaPlayer_MessageHandle_u64m != 0 && MediaPlayer_MessageHandle_u64m != window) return LinkResult::OtherWindow;
    MediaPlayer_MessageHandle_u64m = window;
    MediaPlayer_UserData_u64m = userData;
    MediaPlayer_MediaHandle_n64m = mediaHandle;
    keeper_.heard();
    return LinkResult::Linked;
}

}  // namespace contents
