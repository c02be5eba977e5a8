#pragma once
// The control server's start-up: the single-instance rule with its restart,
// and the program's objects created once, in their order, and wired to each
// other. main() only runs this.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controlserver/start/com_trans_processer.h"
#include "controlserver/consoles/depot_server.h"
#include "controlserver/preview/desktop_capturer.h"
#include "controlserver/preview/desktop_encoder.h"
#include "controlserver/consoles/file_send.h"
#include "controlserver/consoles/loginer_manager.h"
#include "controlserver/start/main_form.h"
#include "controlserver/consoles/net_server.h"
#include "controlserver/wall/qdmx_message_manager.h"
#include "controlserver/start/sdk_interface.h"
#include "controlserver/wall/wall_bounds.h"
#include "host/core/devices/tcom_controler.h"
#include "platform/presence.h"

namespace csrv {

// ";Restart;" anywhere in the command line.
bool hasRestartMarker(const std::vector<std::string>& arguments);

// The single-instance mark "KWX_QDMX_BXOG". With restart the older instance
// (the holder of the caption) is ended first and the mark waited for;
// without it a held mark gives nullopt at once.
std::optional<platform::NamedMutex> claimInstance(bool restart);

// Whether a player's window still exists (headless: every window counts as there).
bool playerWindowExists(uint64_t window);

// The server's links of its wall: asked while the host's window exists, and a
// wall that changed after the first answer arms the main form's stretch timer,
// so the pictures made for the old wall are mapped again. The form is made
// after the wall, so it is looked up at each change.
controlserver::TWallBounds::Links serverWallLinks(const std::unique_ptr<TMainForm>& form);

class ControlServer {
public:
    ControlServer();
    ~ControlServer();
    // Creates and wires the objects; false when the server cannot run.
    bool Start(std::optional<platform::NamedMutex> instance);

    TMainForm& Form() { return *mainForm_; }
    TThread_LoginerManager& Loginers() { return *loginers_; }
    TQDMX_MessageManager& HostLink() { return *hostLink_; }
    TNetServer& NetServer() { return *netServer_; }

private:
    void createMainForm();
    void createLoginers();
    void createHostLink();
    // The wall's bounds, the depot, the media library, the wall capture and its encoder.
    void createWallPicture();
    void createSerialPorts();
    void createNetServer();
    netserver::HostLoginInfo hostLoginInfo() const;

    std::optional<platform::NamedMutex> instance_;
    std::filesystem::path hostDir_;  // the host's folder: Bin/KWX lies below it
    std::unique_ptr<controlserver::TWallBounds> geometry_;
    std::unique_ptr<controlserver::TMaterialDepotManager> depot_;
    std::unique_ptr<controlserver::FileSendService> files_;
    std::unique_ptr<controlserver::TSDKInterface_FFMPEG_API> media_;
    std::unique_ptr<controlserver::TDXGICapturer> capturer_;
    std::unique_ptr<controlserver::TDesktopEncoder> encoder_;
    std::unique_ptr<TMainForm> mainForm_;
    std::unique_ptr<TThread_LoginerManager> loginers_;
    std::unique_ptr<TQDMX_MessageManager> hostLink_;
    std::unique_ptr<TCOMControler> com_;
    std::unique_ptr<controlserver::TThread_COM_Trans_Processer> comTrans_;  // writes through com_
    std::unique_ptr<TNetServer> netServer_;
};

// The whole program: true exit code.
int runControlServer(int argc, char** argv);

}  // namespace csrv
