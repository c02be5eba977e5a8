#include "controlserver/start/main_form_startup.h"

#include <QCoreApplication>

#include "common/base/arithmetic_function.h"
#include "common/config/host_names.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/window_painter.h"

namespace csrv {
namespace {

// The depot's list times as the loginers compare them.
double depotSeconds(std::chrono::system_clock::time_point t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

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

// The host lies two folders up: the server runs from its Bin/KWX.
ControlServer::ControlServer() : hostDir_(platform::currentExecutableDir().parent_path().parent_path()) {}

// The process normally ends by termination; this order serves the tests: the
// host link (whose threads call the loginers) goes before the loginers. The
// console server's TCP server must be closed before the loginers go and
// destroyed after them: logins and previews hold its connector slots.
ControlServer::~ControlServer() {
    if (netServer_) netServer_->Close();
    if (capturer_) capturer_->StopCapture();
    hostLink_.reset();
    loginers_.reset();
    netServer_.reset();
    capturer_.reset();
    encoder_.reset();
    // The wall's worker arms the main form's timer when the wall changes: it
    // stops before the form goes.
    geometry_.reset();
    mainForm_.reset();
}

void ControlServer::createMainForm() {
    TMainForm::Links links;
    links.hostLinkExists = [this] { return hostLink_ != nullptr; };
    links.hostLoggedIn = [this] { return hostLink_ && hostLink_->Logined_b8p(); };
    links.heartToHost = [this] { hostLink_->Heart_QDMX(); };
    links.releaseInstance = [this] { instance_.reset(); };
    links.stretchMain = [this] { encoder_->StretchDesktopMap_Main(); };
    links.stretchSub = [this] { encoder_->StretchDesktopMap_Sub(); };
    links.stretchRanges = [this] { encoder_->StretchRangeMap(); };
    mainForm_ = std::make_unique<TMainForm>(std::move(links));
}

void ControlServer::createLoginers() {
    TThread_LoginerManager::Links links;
    links.caseCycleKind = [this]() -> std::optional<uint8_t> {
        if (!hostLink_ || !hostLink_->CaseCycling_b8p()) return std::nullopt;
        return hostLink_->CaseCycleKind_u8p();
    };
    links.startCapture = [this](uint8_t fps) { return capturer_->StartCapture(fps); };
    links.requestKeyFrame = [this] { encoder_->ForceOutKeyFrame(); };
    links.depotUpdateTime = [this](uint8_t type) { return depotSeconds(depot_->GetUpdateTime(type)); };
    links.encodeDepotList = [this](uint8_t type) -> std::optional<DepotList> {
        std::chrono::system_clock::time_point time;
        auto message = depot_->EncodeFileListData_ToTouchconsole(type, time);
        if (message.empty()) return std::nullopt;
        return DepotList{depotSeconds(time), std::move(message)};
    };
    loginers_ = std::make_unique<TThread_LoginerManager>(std::move(links));
}

void ControlServer::createSerialPorts() {
    TCOMControlerSettings settings;
    settings.devicePattern = controlserver::serialDevicePattern(hostDir_ / "Config" / "SysCfg.ini");
    com_ = std::make_unique<TCOMControler>(settings);
    comTrans_ = std::make_unique<controlserver::TThread_COM_Trans_Processer>(*com_);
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
    createWallPicture();
    createMainForm();
    if (!mainForm_->ShowObjectCaption()) {
        gLog.error("the caption %s is held by another program", kControlServerWindowCaption);
        return false;
    }
    createLoginers();
    createHostLink();
    if (!hostLink_->Start()) return false;
    createSerialPorts();
    createNetServer();
    if (!netServer_->Open()) return false;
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
