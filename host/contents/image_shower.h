#pragma once
// A viewer's picture, drawn by pictureplayer into this panel's window. The
// panel fills the viewer; the cover over it takes the mouse and drags for the
// viewer and draws nothing (content_cover.h). The player links itself by
// heartbeat (player_links.h) and is steered with datagrams on 127.0.0.1; the
// pid of the started child is kept, so ClearImage ends that child only.
#include <netinet/in.h>

#include <cstdint>
#include <memory>
#include <string>

#include "common/net/udp_client.h"
#include "host/contents/content_cover.h"
#include "host/contents/player_launcher.h"
#include "host/contents/proxy_environment.h"
#include "host/panel/kit/panel.h"
#include "host/viewers/viewer/viewer_content.h"

namespace contents {

constexpr const char* kPicturePlayerProgram = "Bin/HApp/pictureplayer";

class TImageShower : public panel::TPanel, public viewers::ViewerContent {
public:
    explicit TImageShower(ProxyEnvironment env);
    ~TImageShower() override;  // ClearImage, then the cover goes

    // The seam to the viewer.
    bool start(viewers::TWindowViewer& viewer, const viewers::ContentRequest& request) override;
    bool replace(const viewers::ContentRequest& request) override;
    void stop() override { ClearImage(); }
    void resetViewerId(uint64_t id) override;

    // The shower fills the new parent and gets a new cover; nullptr takes the cover away.
    void SetParent(QWidget* parent);
    void BringToFront();
    void SendToBack();

    bool ShowImage(uint64_t ViewerID_u64i, const std::u16string& ImageFile_s16i);
    bool ReshowImage(const std::u16string& ImageFile_s16i);
    void ResetViewerID(uint64_t ViewerID_u64i);
    void LockPaint();
    void UnlockPaint();
    void ClearImage();

    enum class LinkResult { Linked, OtherWindow };
    LinkResult linkHeartbeat(uint32_t window, uint32_t userData, const sockaddr_in& source);

    uint32_t UserToken_u32p() const { return userToken_; }
    uint32_t ShowerWindowHandle_u32p() const { return ShowerWindowHandle_u32m; }
    uint32_t ShowerMessageHandle_u32p() const { return ShowerMessageHandle_u32m; }
    uint32_t ShowerUserData_u32p() const { return ShowerUserData_u32m; }
    const sockaddr_in& PeerAddrIn_rp() const { return PeerAddrIn_rm; }
    const std::u16string& ImageFile_s16p() const { return ImageFile_s16m; }
    const std::u16string& Caption_s16p() const { return Caption_s16m; }
    uint32_t Counter_u32p() const { return Counter_u32m; }
    bool LockPaint_b8p() const { return LockPaint_b8m; }
    const TContentCover* CoverPanel_tp() const { return CoverPanel_tm.get(); }
    const RStartedChild& Child() const { return child_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void send(const std::vector<uint8_t>& message, int times);
    void sendBare(uint16_t subType, int times);
    void fitToParent();

    ProxyEnvironment env_;
    const uint32_t userToken_;  // field 4: echoed by every heartbeat of this shower's player
    std::unique_ptr<TContentCover> CoverPanel_tm;
    std::u16string ImageFile_s16m;
    uint32_t Counter_u32m = 0;
    uint32_t ShowerWindowHandle_u32m = 0;
    uint32_t ShowerMessageHandle_u32m = 0;
    uint32_t ShowerUserData_u32m = 0;
    std::u16string Caption_s16m;
    bool LockPaint_b8m = false;
    TClientSocket_UDP UDPClient_tm;
    sockaddr_in PeerAddrIn_rm{};
    RStartedChild child_;
};

// Message 651: the path as a counted UTF-16 string after the head.
std::vector<uint8_t> showPictureMessage(const std::u16string& file);

}  // namespace contents
