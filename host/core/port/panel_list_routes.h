#pragma once
// The operator panel's web-site and program lists as the host keeps them:
// made from their files, each change sent to the control server (206, 208),
// and both sent again in the push after each control-server login.
#include <filesystem>
#include <memory>

namespace panel {
class TWebsiteListView;
class TAppListView;
}
namespace platform {
class SecretStore;
}
class TQFW_MessageManager;

struct PanelLists {
    PanelLists();
    ~PanelLists();
    std::unique_ptr<platform::SecretStore> secrets;
    std::unique_ptr<panel::TWebsiteListView> websites;
    std::unique_ptr<panel::TAppListView> apps;
};

// systemDir is System/ below the host folder; the key file is the user's own.
std::unique_ptr<PanelLists> makePanelLists(const std::filesystem::path& systemDir, TQFW_MessageManager& port);
