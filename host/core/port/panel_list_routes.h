#pragma once
// The operator panel's web-site and program lists as the host keeps them:
// made from their files, each change sent to the control server (206, 208),
// and both sent again in the push after each control-server login.
#include <filesystem>
#include <memory>

#include <functional>
#include <optional>
#include <vector>

namespace panel {
class TWebsiteListView;
class TAppListView;
class TVideoFileListView;
class TImageFileListView;
class TWindowListView;
}
namespace depot {
struct DepotKind;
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
    std::unique_ptr<panel::TVideoFileListView> videos;
    std::unique_ptr<panel::TImageFileListView> images;
    std::unique_ptr<panel::TWindowListView> windows;
};

// The depot's own listing of a kind, for the panel's file lists.
std::function<std::optional<std::vector<std::filesystem::path>>(const std::filesystem::path&)> depotLister(
    const depot::DepotKind& kind);

// systemDir is System/ below the host folder; the key file is the user's own.
// The file lists search depotDir's Video/ and Image/; reeldeck is below hostDir.
std::unique_ptr<PanelLists> makePanelLists(const std::filesystem::path& hostDir, const std::filesystem::path& systemDir,
                                           const std::filesystem::path& depotDir, TQFW_MessageManager& port);
