#include "controlserver/main_form_startup.h"

#include <QCoreApplication>

#include "common/arithmetic_function.h"
#include "host/core/host_names.h"
#include "platform/clock.h"
#include "platform/window_painter.h"

namespace csrv {
namespace {

platform::Log gLog("controlserver");
constexpr uint32_t kInstanceWaitMs = 5000;
constexpr uint32_t kInstanceRetryMs = 50;

}  // namespace

bool hasRestartMarker(const std::vector<std::string>& arguments) {
    std::string line;
    for (const auto& a : arguments) line += a + " ";
    return line.find(";Restart;") != std::string::npos;
}

std::optional<platform::NamedMutex> claimInstance(bool restart) {
    if (!restart) return platform::NamedMutex::claim(kControlServerWindowCaption);
    TArithmeticFunction::TerminateApplication(kControlServerWindowCaption);
    // A process counts as ended once its main thread is, but its names go
    // only with its last thread: wait until the caption is free as well.
    const uint64_t until = platform::GetTickCount64() + kInstanceWaitMs;
    for (;;) {
        const bool captionFree = !platform::isWindowPresent(kControlServerWindowCaption);
        auto mark = captionFree ? platform::NamedMutex::claim(kControlServerWindowCaption) : std::nullopt;
        if (mark || platform::GetTickCount64() >= until) return mark;
        platform::Sleep(kInstanceRetryMs);
    }
}

bool playerWindowExists(uint64_t window) {
    if (window == 0) return false;
    if (!platform::nativeWindowsAvailable()) return true;
    return platform::WindowPainter::open(window) != nullptr;
}

ControlServer::ControlServer() = default;

// The process normally ends by termination; this order serves the tests: the
// host link (whose threads call the loginers) goes before the loginers. The
// console server's TCP server must be closed before the loginers go and
// destroyed after them: logins and previews hold its connector slots.
ControlServer::~ControlServer() {
    hostLink_.reset();
    loginers_.reset();
    mainForm_.reset();
}

void ControlServer::createMainForm() {
    TMainForm::Links links;
    links.hostLinkExists = [this] { return hostLink_ != nullptr; };
    links.hostLoggedIn = [this] { return hostLink_ && hostLink_->Logined_b8p(); };
    links.heartToHost = [this] { hostLink_->Heart_QDMX(); };
    links.releaseInstance = [this] { instance_.reset(); };
    // ==== TO WIRE: the wall encoder's three re-maps ====
    // links.stretchMain = [this] { encoder_->StretchDesktopMap_Main(); };
    // links.stretchSub = [this] { encoder_->StretchDesktopMap_Sub(); };
    // links.stretchRanges = [this] { encoder_->StretchRangeMap(); };
    mainForm_ = std::make_unique<TMainForm>(std::move(links));
}

void ControlServer::createLoginers() {
    TThread_LoginerManager::Links links;
    links.caseCycleKind = [this]() -> std::optional<uint8_t> {
        if (!hostLink_ || !hostLink_->CaseCycling_b8p()) return std::nullopt;
        return hostLink_->CaseCycleKind_u8p();
    };
    // ==== TO WIRE: the wall capture, the encoder and the depot lists ====
    // links.startCapture = [this](uint8_t fps) { return capturer_->StartCapture(fps); };
    // links.requestKeyFrame = [this] { encoder_->ForceOutKeyFrame(); };
    // links.depotUpdateTime = [this](uint8_t type) { return depot_->GetUpdateTime(type); };
    // links.encodeDepotList = [this](uint8_t type) { return depot_->EncodeFileListData_ToTouchconsole(type); };
    loginers_ = std::make_unique<TThread_LoginerManager>(std::move(links));
}

void ControlServer::createHostLink() {
    TQDMX_MessageManager::Links links;
    links.hostWindowPresent = [] { return platform::isWindowPresent(kHostWindowCaption); };
    links.hostMutexPresent = [] { return platform::mutexExists(kHostMutexName); };
    links.playerWindowAlive = playerWindowExists;
    links.relayToConsoles = [this](std::span<const uint8_t> m) { loginers_->SendDataToTouchconsole(m); };
    links.keepList = [this](uint16_t subType, std::span<const uint8_t> m) { loginers_->KeepHostPush(subType, m); };
    links.closeAllConsoles = [this] { loginers_->CloseAllLoginer(); };
    links.restartServer = [this] { mainForm_->Restart(); };
    links.terminateServer = [] { TMainForm::TerminateApplication(); };
    hostLink_ = std::make_unique<TQDMX_MessageManager>(std::move(links));
}

bool ControlServer::Start(std::optional<platform::NamedMutex> instance) {
    instance_ = std::move(instance);
    // ==== TO WIRE: wall bounds, depot manager, media binding, wall capturer, wall encoder ====
    // (created here, before the main form). The encoder's frame events go to
    // loginers_->HandleFrameEncoded_Main / _Sub, it asks
    // loginers_->CanSendVideo_Main / _Sub before it encodes, arms the re-maps
    // with mainForm_->ArmStretchDesktopTimer() and waits while StretchPending();
    // a failed capture restarts through mainForm_->Restart().
    createMainForm();
    if (!mainForm_->ShowObjectCaption()) {
        gLog.error("the caption %s is held by another program", kControlServerWindowCaption);
        return false;
    }
    createLoginers();
    createHostLink();
    if (!hostLink_->Start()) return false;
    users_ = std::make_unique<TQDMX_HostUsers>([this] { return hostLink_->HostFacts(); });
    // ==== TO WIRE: TCOMControler and TThread_COM_Trans_Processer ====
    // ==== TO WIRE: TNetServer (TCP 32123, external control 12521, serial case calls) ====
    // It takes: loginers_ (Add_Loginer, Remove_Loginer, Find_Loginer,
    // Find_LoginerByConnection, SetReady, StartDesktopRemoteView_Main/_Sub,
    // PreviewCasesMessage, KeptList, SendDataToTouchconsole), hostLink_
    // (SendDataToQDMX, SendData, Find_Player, SendPlayerInfoListToTouchconsole,
    // SendClockerInfoToTouchconsole, SendWeatherShowerToTouchconsole,
    // HostFacts, LanguageKind_n32p, CurrentLanguageID_u32p, Logined_b8p) and
    // users_->CheckUser.
    mainForm_->EnableTimers();
    gLog.info("control server started");
    return true;
}

int runControlServer(int argc, char** argv) {
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    auto instance = claimInstance(hasRestartMarker(arguments));
    if (!instance) {
        gLog.info("another control server runs; this one ends");
        return 0;
    }
    QCoreApplication app(argc, argv);
    ControlServer server;
    if (!server.Start(std::move(instance))) return 1;
    return QCoreApplication::exec();
}

}  // namespace csrv
