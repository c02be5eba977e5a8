#pragma once
// A viewer's media file, played by clipdeck: the proxy starts it with a
// ';'-joined command line naming the viewer's window (clipdeck draws into it
// and docks its own controller there, so the host never moves its window) and
// steers it with 24-byte commands on 127.0.0.1. It learns the player's
// address and window only from heartbeats, which the host's links hand it on
// the main thread (player_links.h). The started child's pid is kept so a
// stop ends that child and no other.
#include <netinet/in.h>

#include <cstdint>
#include <string>

#include "common/net/udp_client.h"
#include "host/contents/player_launcher.h"
#include "host/contents/proxy_environment.h"
#include "host/viewers/viewer/viewer_content.h"

namespace viewers {
class TWindowViewer;
}

namespace contents {

constexpr const char* kClipdeckProgram = "Bin/Ruqo/clipdeck";

class TMediaFilePlayer : public viewers::ViewerContent {
public:
    TMediaFilePlayer(viewers::TWindowViewer& owner, ProxyEnvironment env);
    ~TMediaFilePlayer() override;  // Stop
    TMediaFilePlayer(const TMediaFilePlayer&) = delete;
    TMediaFilePlayer& operator=(const TMediaFilePlayer&) = delete;

    // The seam to the viewer.
    bool start(viewers::TWindowViewer& viewer, const viewers::ContentRequest& request) override;
    void stop() override { Stop(); }
    bool setSound(bool on, uint8_t volume) override;
    void pointerEntered() override { Visible_MediaPlayControler(true); }

    // CmdLine_s16i: command-line fields 1 to 7, each ended by ';'.
    bool Play(const std::u16string& MediaFile_s16i, const std::u16string& CmdLine_s16i);
    void Stop();
    bool Replay(uint8_t Volume_u8i);
    void Visible_MediaPlayControler(bool Visible_b8i);
    // Not stored, not sent before the first heartbeat gave the player's window.
    void SetVolume_u8p(uint8_t Volume_u8i);

    // What a heartbeat of this proxy's player changes (link rules 2 to 5).
    enum class LinkResult { Linked, IgnoredReplaced, OtherWindow };
    LinkResult linkHeartbeat(uint64_t window, uint64_t userData, int64_t mediaHandle, const sockaddr_in& source);

    const viewers::TWindowViewer& Owner_tp() const { return owner_; }
    uint32_t UserToken_u32p() const { return userToken_; }
    bool Replayed_b8p() const { return Replayed_b8m; }
    uint64_t MediaPlayer_MessageHandle_Old_u64p() const { return MediaPlayer_MessageHandle_Old_u64m; }
    uint64_t MediaPlayer_MessageHandle_u64p() const { return MediaPlayer_MessageHandle_u64m; }
    uint64_t MediaPlayer_UserData_u64p() const { return MediaPlayer_UserData_u64m; }
    int64_t MediaPlayer_MediaHandle_n64p() const { return MediaPlayer_MediaHandle_n64m; }
    const sockaddr_in& PeerAddrIn_rp() const { return PeerAddrIn_rm; }
    uint32_t MediaCounter_u32p() const { return MediaCounter_u32m; }
    const std::u16string& MediaFile_s16p() const { return MediaFile_s16m; }
    const std::u16string& MediaCaption_s16p() const { return MediaCaption_s16m; }
    const std::u16string& CmdLine_s16p() const { return CmdLine_s16m; }
    bool Sound_b8p() const { return Sound_b8m; }
    void SetSound_b8p(bool on) { Sound_b8m = on; }
    uint8_t Volume_u8p() const { return Volume_u8m; }
    bool HD_b8p() const { return HD_b8m; }
    const RStartedChild& Child() const { return child_; }

    const TPlayerKeeper& keeper() const { return keeper_; }

private:
    bool launch(const std::u16string& commandLine);
    RStartedChild relaunch();
    void send(uint16_t subType, uint8_t kind, int16_t value, int times);

    viewers::TWindowViewer& owner_;
    ProxyEnvironment env_;
    const uint32_t userToken_;  // field 7: echoed by every heartbeat of this proxy's player
    bool Replayed_b8m = false;
    uint64_t MediaPlayer_MessageHandle_Old_u64m = 0;
    uint32_t MediaCounter_u32m = 0;
    uint64_t MediaPlayer_MessageHandle_u64m = 0;
    uint64_t MediaPlayer_UserData_u64m = 0;
    int64_t MediaPlayer_MediaHandle_n64m = 0;
    std::u16string MediaFile_s16m;
    std::u16string CmdLine_s16m;
    std::u16string MediaCaption_s16m;
    bool Sound_b8m = false;
    uint8_t Volume_u8m = 0;
    bool HD_b8m = false;
    TClientSocket_UDP UDPClient_tm;
    sockaddr_in PeerAddrIn_rm{};
    RStartedChild child_;
    TPlayerKeeper keeper_;
};

// The replaced field 5 (volume) of a stored command line; every other field,
// the caption included, stays as it was.
std::u16string withVolume(const std::u16string& commandLine, uint8_t volume);

}  // namespace contents
