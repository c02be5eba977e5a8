#pragma once
// What the command manager takes from the rest of the host. The host's start-up
// wires each hook to the object that owns the value as that object arrives; a
// hook left empty makes the step that needs it fail (logged once, nothing
// sent), so a peer never gets a value nobody owns.
#include <netinet/in.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/rect.h"
#include "platform/localid.h"
#include "platform/messages.h"


// The depot folders a control server asks for at its start, in reply order.
struct RDepotFolders {
    std::u16string Depot, Video, Image, Office;
};

struct TQFW_Environment {
    // Login reply.
    std::function<uint8_t()> appKind;        // [LOCALKIND] KIND
    std::function<uint8_t()> desktopKind;    // [LOCALKIND] DTK
    std::function<uint8_t()> regDevKind;     // registered device kind
    std::function<bool()> hideSplitLine;
    std::function<uint32_t()> languageKind;  // also in the language push
    std::function<uint32_t()> languageId;
    std::function<bool()> caseCycling;       // the reply's two display bytes
    std::function<uint8_t()> caseCycleKind;
    std::function<int32_t()> viewerColor;
    std::function<int32_t()> wallColor;
    std::function<std::u16string()> versionText;
    std::function<std::u16string()> exePath;
    std::function<std::u16string()> systemFolder;
    std::function<std::u16string()> depotFolder;
    std::function<std::u16string()> webListFile;      // control server only
    std::function<std::u16string()> caseFile;         // control server only
    std::function<std::u16string()> cycleTeamFolder;  // control server only

    // Discovery answer.
    std::function<uint64_t()> localId = [] { return platform::localId(); };
    std::function<common::TRect()> desktopRect;
    std::function<common::TRect()> maxWallBounds;

    // Query 471: whether the wall limit is shown, and the limit rectangle.
    std::function<bool()> limitShown;
    std::function<common::TRect()> limitRect;
    // Query 475.
    std::function<RDepotFolders()> depotFolders;
    // Query 473: the all-viewer information as last pushed, addressed to the asker.
    std::function<std::vector<uint8_t>(uint16_t requester)> allViewerInfo;

    // The rectangle the pointer is kept in while clipping, and the primary
    // monitor's bounds (taken once at creation).
    std::function<common::TRect()> clipRect;
    std::function<common::TRect()> primaryMonitorBounds;

    // The LED clock's and weather panel's information after a login, the
    // players' heartbeats and the later queries come from parts made after
    // the port: they register with it (command_port_rows.h).

    // Posts to the host's main window (platform::postMessage on it).
    std::function<bool(int message, int64_t wParam, int64_t lParam, std::unique_ptr<platform::MessagePayload>)>
        postToMainWindow;
};

// What the host pushes to a control server about a second after its login, in
// this order. Each list's owner registers its step.
enum class ELoginPush : uint8_t {
    WindowDockList,
    PreviewCaseList,
    WebSiteList,
    AppList,
    InputList,
    VideoDeviceListView,
    CycleTeams,
    AllViewerInfo,
    VideoDeviceList,
    OnlineDeviceInfo,
    ScrollingTitles,
};

struct LoginPushStep {
    ELoginPush step;
    std::string_view name;
};

constexpr LoginPushStep kLoginPushSteps[] = {
    {ELoginPush::WindowDockList, "window-dock list push"},
    {ELoginPush::PreviewCaseList, "preview-case list push"},
    {ELoginPush::WebSiteList, "web-site list push"},
    {ELoginPush::AppList, "app list push"},
    {ELoginPush::InputList, "input list push"},
    {ELoginPush::VideoDeviceListView, "video-device list view push"},
    {ELoginPush::CycleTeams, "cycle-team push"},
    {ELoginPush::AllViewerInfo, "all-viewer information push"},
    {ELoginPush::VideoDeviceList, "video-device list push"},
    {ELoginPush::OnlineDeviceInfo, "online device information push"},
    {ELoginPush::ScrollingTitles, "scrolling-title push"},
};
constexpr size_t kLoginPushCount = std::size(kLoginPushSteps);
