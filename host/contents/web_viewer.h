#pragma once
// A web page in a viewer: a native panel over the viewer into which the web
// player (webplayer, one process per page) docks its window, a cover that
// keeps the operator's mouse with the viewer and draws nothing, and a
// toolbar that slides out of the way to a 16-pixel strip. The proxy starts
// its player through the launcher and steers it over UDP on 127.0.0.1; it
// ends only the child it started.
#include <netinet/in.h>

#include <QTimer>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/base/rect.h"
#include "common/net/udp_client.h"
#include "host/contents/content_cover.h"
#include "host/contents/player_launcher.h"
#include "host/contents/web_toolbar.h"
#include "host/panel/kit/panel.h"

namespace viewers {
class TWindowViewer;
}

namespace contents {

class TWebLinks;

struct WebViewerServices {
    TPlayerLauncher* launcher = nullptr;
    TWebLinks* links = nullptr;
    std::function<uint32_t()> nextCounter;    // the host's running counter
    std::function<int32_t()> captureWidth;    // [OTHER] WCW
    // Where owner-only login files for the player go.
    std::filesystem::path loginFolder;
    // The material depot: the only folder whose files (file:) a page may be.
    std::filesystem::path depotFolder;
    // The X window id the player docks into; tests without a display give their own.
    std::function<uint64_t(const QWidget*)> windowIdOf;
    // The pointer on the screen; tests give their own.
    std::function<QPoint()> pointer;
};

constexpr std::string_view kWebPlayerProgram = "Bin/HApp/webplayer";
constexpr int32_t kWebViewerColor = 0x00602C09;

// The command line's twelve fields, each ended by ';', after a leading ';'.
struct RWebCommandLine {
    std::u16string caption;
    uint64_t viewerId = 0;
    uint64_t window = 0;
    std::u16string url;
    uint8_t kernel = 0;
    uint32_t userData = 0;
    bool manual = false;
    common::TRect bounds;  // left, top, right, bottom: written as left,top,width,height
    int32_t zoomOutWidth = -1;
    bool timedRefresh = false;
    uint32_t refreshSeconds = 30;
};
std::string webCommandLine(const RWebCommandLine& line);

class TWebViewer : public panel::TPanel {
public:
    TWebViewer(QWidget* parent, WebViewerServices services);
    ~TWebViewer() override;

    bool Execute(viewers::TWindowViewer* Sender, const std::u16string& Url_s16i, uint8_t Kernel_u8i, bool Update_b8i,
                 uint32_t UpdateTime_u32i);
    void Close();
    void UpdatePage(const std::u16string& URL_s16i, uint8_t Kind_u8i);
    void ResetViewerID(uint64_t ViewerID_u64i);
    void StartClientEdit();
    void StopClientEdit();
    void ShowToolbar();
    void HideToolbar();
    void SetBoundsRect_rp(const common::TRect& screen) { BoundsRect_rm = screen; }

    // From the web links, main thread.
    void takeReady(uint32_t window, const sockaddr_in& peer);
    void takePageLoaded(const std::u16string& url);
    void takeHeartbeat(const sockaddr_in& peer);

    uint32_t Browser_WindowHandle_u32p() const { return Browser_WindowHandle_u32m; }
    const std::u16string& URL_s16p() const { return URL_s16m; }
    const std::u16string& WebCaption_s16p() const { return WebCaption_s16m; }
    bool Editing_b8p() const { return Editing_b8m; }
    uint64_t viewerId() const { return viewerId_; }
    uint32_t token() const { return token_; }
    bool started() const { return static_cast<bool>(child_); }
    const RStartedChild& child() const { return child_; }
    const sockaddr_in& PeerAddrIn_rp() const { return PeerAddrIn_rm; }
    TWebToolbar& toolbar() { return *toolbar_; }
    TContentCover& cover() { return *CoverPanel_tm; }
    // What the keeper of its player tells the content that holds this viewer.
    using PlayerReports = KeeperReports;
    void setPlayerReports(PlayerReports reports) { reports_ = std::move(reports); }
    const TPlayerKeeper& keeper() const { return keeper_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool live() const;
    void send(const std::vector<uint8_t>& datagram);
    bool addressAllowed(const std::u16string& url) const;
    std::u16string urlForPlayer(const std::u16string& url);
    void setEditing(bool on);
    void updateButton(const std::u16string& text);

    WebViewerServices services_;
    viewers::TWindowViewer* ParentViewer_tm = nullptr;
    std::unique_ptr<TWebToolbar> toolbar_;
    std::unique_ptr<TContentCover> CoverPanel_tm;  // goes before the toolbar it calls
    common::TRect BoundsRect_rm;
    uint32_t Browser_WindowHandle_u32m = 0;
    uint32_t Counter_u32m = 0;
    uint8_t Kernel_u8m = 0;
    std::u16string URL_s16m;
    std::u16string WebCaption_s16m;
    bool Editing_b8m = false;
    bool HideScrollBar_b8m = false;
    TClientSocket_UDP UDPClient_tm;
    sockaddr_in PeerAddrIn_rm{};
    uint64_t viewerId_ = 0;
    uint32_t token_ = 0;
    RStartedChild child_;
    std::optional<std::u16string> pendingUrl_;  // shown once the player is ready
    std::filesystem::path loginFile_;
    // The page as last asked for, login included: a restarted player shows it again.
    std::u16string requestUrl_;
    bool update_ = false;
    uint32_t updateSeconds_ = 30;
    bool relaunching_ = false;
    PlayerReports reports_;
    TPlayerKeeper keeper_;
};

}  // namespace contents
