// The control server's objects that reach each other: the wall picture
// (bounds, capture, encoder) and the console server's links to the host link,
// the logins, the encoder and the depot.
#include <chrono>

#include "common/config/host_names.h"
#include "controlserver/start/main_form_startup.h"
#include "controlserver/consoles/net_server_paths.h"
#include "controlserver/consoles/net_server_wire.h"
#include "platform/localid.h"
#include "platform/process.h"
#include "platform/screens.h"
#include "platform/text.h"

namespace csrv {
namespace {

constexpr uint8_t kPreviewFramesPerSecond = 12;
constexpr size_t kCopyInHead = 35;  // login id at 24, type at 32, length at 33, path at 35

netserver::Rect32 rect32(const common::TRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }

}  // namespace

controlserver::TWallBounds::Links serverWallLinks(const std::unique_ptr<TMainForm>& form) {
    controlserver::TWallBounds::Links wall;
    wall.hostWindowPresent = [] { return platform::isWindowPresent(kHostWindowCaption); };
    wall.wallChanged = [&form] {
        if (form) form->ArmStretchDesktopTimer();
    };
    return wall;
}

void ControlServer::createWallPicture() {
    // The first Align below sets the wall the pictures are made for, before
    // the main form exists.
    geometry_ = std::make_unique<controlserver::TWallBounds>(serverWallLinks(mainForm_));
    geometry_->Align();
    depot_ = std::make_unique<controlserver::TMaterialDepotManager>(controlserver::TMaterialDepotManager::Settings{hostDir_});
    files_ = std::make_unique<controlserver::FileSendService>(hostDir_);
    media_ = std::make_unique<controlserver::TSDKInterface_FFMPEG_API>(platform::currentExecutableDir() /
                                                                       controlserver::kMediaLibraryFile);

    controlserver::TDXGICapturer::Links capture;
    capture.wallRect = [this] { return geometry_->LimitRect_rp(); };
    capture.consoleLoggedIn = [this] { return loginers_ && loginers_->LoginerCount_n32p() > 0; };
    capture.rangeEncoderCount = [this] { return encoder_ ? encoder_->GetRangeEncoderCount_n32p() : 0; };
    capture.restart = [this] { mainForm_->Restart(); };
    capturer_ = std::make_unique<controlserver::TDXGICapturer>(std::move(capture));

    controlserver::TDesktopEncoder::Links encode;
    encode.canSendMain = [this] { return loginers_ && loginers_->CanSendVideo_Main(); };
    encode.canSendSub = [this] { return loginers_ && loginers_->CanSendVideo_Sub(); };
    encode.frameEncodedMain = [this](const controlserver::REncoderInfo&, const uint8_t* data, uint16_t width,
                                     uint16_t height, int32_t frameType, int32_t length) {
        loginers_->HandleFrameEncoded_Main({data, static_cast<size_t>(length)}, frameType == 1, 0, width, height);
    };
    encode.frameEncodedSub = [this](const controlserver::REncoderInfo&, const uint8_t* data, uint16_t width,
                                    uint16_t height, int32_t frameType, int32_t length) {
        loginers_->HandleFrameEncoded_Sub({data, static_cast<size_t>(length)}, frameType == 1, 0, width, height);
    };
    encode.startCapture = [this](uint8_t fps) { return capturer_->StartCapture(fps); };
    encoder_ = std::make_unique<controlserver::TDesktopEncoder>(*media_, geometry_->LimitRect_rp(), std::move(encode));
    capturer_->OnFrameCaptured_fm = [this](const controlserver::RDesktopBitmap& desktop, bool updated,
                                           const common::TRect& wall) {
        encoder_->HandleFrameCaptured(desktop, updated, wall);
    };
}

netserver::HostLoginInfo ControlServer::hostLoginInfo() const {
    netserver::HostLoginInfo info;
    if (const auto facts = hostLink_->HostFacts()) {
        info.HostID_u64 = facts->HostId;
        info.AppKind_u8 = facts->AppKind;
        info.DktKind_u8 = facts->DktKind;
        info.RegDevKind_u8 = facts->RegDevKind;
        info.HideSplitLine_b8 = facts->HideSplitLine;
        info.Version = facts->Version;
        info.EXEFile = facts->EXEFile;
        info.SystemPath = facts->SystemPath;
        info.DepotPath = facts->DepotPath;
        info.WEBListFile = facts->WEBListFile;
        info.CaseListFile = facts->CaseListFile;
        info.ViewerCycleTeamsPath = facts->ViewerCycleTeamsPath;
    }
    // What changed since the login comes from the host's later pushes.
    info.CaseCycling_b8 = hostLink_->CaseCycling_b8p();
    info.CaseCycleKind_u8 = hostLink_->CaseCycleKind_u8p();
    info.ViewerColor_n32 = hostLink_->ViewerColor_n32p();
    info.WallColor_n32 = hostLink_->WallColor_n32p();
    info.LanguageKind_n32 = hostLink_->LanguageKind_n32p();
    info.CurrentLanguageID_u32 = hostLink_->CurrentLanguageID_u32p();
    const auto desktop = platform::desktopRect();
    info.DesktopRect = {desktop.left, desktop.top, desktop.right, desktop.bottom};
    info.LimitWallRect = rect32(geometry_->LimitRect_rp());
    info.LimitShown_b8 = geometry_->LimitShow_b8p();
    return info;
}

void ControlServer::createNetServer() {
    netserver::Links links;
    links.hostLoggedIn = [this] { return hostLink_->Logined_b8p(); };
    links.hostInfo = [this] { return hostLoginInfo(); };
    links.sendToHost = [this](std::span<const uint8_t> m) {
        return hostLink_->SendDataToQDMX(m.data(), static_cast<uint32_t>(m.size()), true);
    };
    links.keptMessage = [this](uint16_t subType) -> std::vector<uint8_t> {
        auto kept = [this](EKeptList list) {
            const auto k = loginers_->KeptList(list);
            return k.message ? std::vector<uint8_t>(k.message->begin(), k.message->end()) : std::vector<uint8_t>{};
        };
        switch (subType) {
            case 202: return loginers_->PreviewCasesMessage().value_or(std::vector<uint8_t>{});
            case 250: return kept(EKeptList::OnlineVideoDevices);
            case 252: return kept(EKeptList::VideoDeviceChannels);
            case 320: return hostLink_->MsgData_ClockerInfo().value_or(std::vector<uint8_t>{});
            case 330: return hostLink_->MsgData_WeatherShowerInfo().value_or(std::vector<uint8_t>{});
            default: return {};
        }
    };
    links.sendToPlayer = [this](uint16_t kind, uint64_t viewer, std::span<const uint8_t> m) {
        const auto player = hostLink_->Find_Player(kind, viewer);
        if (!player || !player->HasAddress_b8) return false;
        return hostLink_->SendData(player->PeerAddrIn_r, m.data(), static_cast<uint32_t>(m.size()), true) > 0;
    };
    links.sendPlayerListToConsoles = [this] { hostLink_->SendPlayerInfoListToTouchconsole(); };
    links.queueSerialPassThrough = [this](std::span<const uint8_t> m) { comTrans_->AddMsg(m); };

    links.addLoginer = [this](const netserver::LoginerEntry& e) {
        return loginers_->Add_Loginer(*e.Connector, e.DeviceKind_e16, e.UserName);
    };
    links.removeLoginer = [this](uint64_t id) { loginers_->Remove_Loginer(id); };
    links.findLoginer = [this](uint64_t id) { return loginers_->Find_Loginer(id) != nullptr; };
    links.markLoginerReady = [this](uint64_t id) { loginers_->SetReady(id); };
    links.startPreview = [this](uint64_t id, TConnector_TCP& c, bool sub) {
        return sub ? loginers_->StartDesktopRemoteView_Sub(id, c) : loginers_->StartDesktopRemoteView_Main(id, c);
    };

    links.createRangeEncoder = [this](const netserver::RangeRequest& r, TConnector_TCP& c) {
        capturer_->StartCapture(kPreviewFramesPerSecond);
        const common::TRect range{r.Range.Left, r.Range.Top, r.Range.Right, r.Range.Bottom};
        return encoder_->Create_RangeEncoder({r.LoginID_u64, r.ViewerID_u64, range, &c, r.Request});
    };
    links.closeRangeEncoder = [this](uint64_t id) { encoder_->Close_RangeEncoder(id); };

    links.depotFolder = [this](uint8_t type) { return depot_->GetMaterialDepotPath(type); };
    links.deleteDepotFile = [this](uint8_t type, const std::filesystem::path& p) {
        return depot_->DeleteMaterialFile(p, type);
    };
    links.sendFile = [this](TConnector_TCP& c, const std::filesystem::path& p, uint16_t receiver, int64_t idle) {
        return files_->Send(c, p, receiver, [&c, idle](bool whole) {
            if (whole && idle > 0) c.ResetTimeOut(idle);
        });
    };
    links.sendMaterialDepot = [this](TConnector_TCP& c) {
        depot_->SendMaterialDepot(c);
        return true;
    };
    links.sendMaterialFiles = [this](TConnector_TCP& c, std::span<const uint8_t> m) {
        depot_->SendMaterialFiles(c, m);
        return true;
    };
    links.sendMaterialFileList = [this](TConnector_TCP& c, std::span<const uint8_t>) {
        return depot_->SendMaterialFileList(c);
    };
    // 2300: a file of the wall PC, named by the console, copied into the depot.
    links.copyIntoDepot = [this](TConnector_TCP& c, std::span<const uint8_t> m) {
        if (m.size() <= kCopyInHead) return false;
        const uint8_t type = netserver::u8At(m, 32);
        const auto path = netserver::utf16At(m, kCopyInHead, (m.size() - kCopyInHead) / 2);
        if (path.empty()) return false;
        depot_->InDepot_MaterialFile(std::filesystem::path(platform::fileNameFromUtf16(path)), type, c);
        return true;
    };
    // The full login reply names the card that carries the console's connection.
    links.macForAddress = [](const std::string& ip) {
        if (const auto mac = platform::macOfRouteTo(ip)) return platform::macText(*mac);
        return platform::firstAdapterMacText().value_or(std::string{});
    };
    links.localIP = [] { return platform::firstAdapterIPv4().value_or(std::string{}); };
    netServer_ = std::make_unique<TNetServer>(NetServerSettings{}, std::move(links));
}

}  // namespace csrv
