#include "host/core/port/panel_list_routes.h"

#include <QMetaObject>
#include <QPointer>

#include "host/core/port/qfw_message_manager.h"
#include "host/core/depot/depot_kinds.h"
#include "host/core/depot/depot_scan.h"
#include "host/panel/lists/app_list_view.h"
#include "host/panel/lists/depot_file_list_view.h"
#include "host/panel/tiles/video_thumbnail.h"
#include "host/panel/lists/website_list_view.h"
#include "host/panel/lists/window_list_view.h"
#include "platform/display.h"
#include "platform/process.h"
#include "platform/secret_store.h"

PanelLists::PanelLists() = default;
PanelLists::~PanelLists() = default;

namespace {

// The push runs on the port's own thread; the lists are the main thread's.
template <class List>
void pushOnMainThread(TQFW_MessageManager& port, ELoginPush step, List& list) {
    QPointer<List> guarded(&list);
    port.RegisterLoginPush(step, [guarded] {
        QMetaObject::invokeMethod(guarded.data(), [guarded] {
            if (guarded) guarded->Do_ItemChange_ToBXOG();
        }, Qt::QueuedConnection);
    });
}

}  // namespace

std::function<std::optional<std::vector<std::filesystem::path>>(const std::filesystem::path&)> depotLister(
    const depot::DepotKind& kind) {
    return [&kind](const std::filesystem::path& folder) { return depot::listFolder(folder, kind); };
}

std::unique_ptr<PanelLists> makePanelLists(const std::filesystem::path& hostDir, const std::filesystem::path& systemDir,
                                           const std::filesystem::path& depotDir, TQFW_MessageManager& port) {
    auto lists = std::make_unique<PanelLists>();
    lists->secrets = std::make_unique<platform::SecretStore>();
    auto loggedIn = [&port] { return port.Logined_BXOG_b8p(); };
    auto send = [&port](std::span<const uint8_t> m) {
        return port.SendDataToBXOG(m.data(), static_cast<uint32_t>(m.size()), true);
    };
    const auto tvi = systemDir / "TVI";
    lists->websites = std::make_unique<panel::TWebsiteListView>(
        nullptr, panel::TWebsiteListView::Links{tvi / "ti.ifm", lists->secrets.get(), loggedIn, send});
    lists->apps = std::make_unique<panel::TAppListView>(nullptr,
                                                        panel::TAppListView::Links{tvi / "Ai.ifm", {}, loggedIn, send});
    lists->websites->Load();
    lists->apps->Load();
    lists->websites->OnItemChanged = [](panel::TWebsiteListView& l) { l.Do_ItemChange_ToBXOG(); };
    lists->apps->OnItemChanged = [](panel::TAppListView& l) { l.Do_ItemChange_ToBXOG(); };
    pushOnMainThread(port, ELoginPush::WebSiteList, *lists->websites);
    pushOnMainThread(port, ELoginPush::AppList, *lists->apps);
    panel::TDepotFileListView::Settings videos{depotDir / depot::kDepotKinds[0].folder,
                                               depotLister(depot::kDepotKinds[0])};
    videos.thumbnail = [reeldeck = panel::ReeldeckSettings{hostDir / "Bin" / "Ruqo" / "reeldeck"}](
                           const std::filesystem::path& file, const std::function<bool()>& stopping) {
        return panel::videoThumbnail(file, reeldeck, stopping);
    };
    lists->videos = std::make_unique<panel::TVideoFileListView>(nullptr, std::move(videos));
    lists->images = std::make_unique<panel::TImageFileListView>(
        nullptr, panel::TDepotFileListView::Settings{depotDir / depot::kDepotKinds[1].folder,
                                                     depotLister(depot::kDepotKinds[1])});
    lists->videos->StartSearch();
    lists->images->StartSearch();
    panel::TWindowListView::Links windows;
    windows.filter.hostProgram = platform::currentExecutablePath();
    windows.controlServerLoggedIn = loggedIn;
    windows.sendToBXOG = send;
    lists->windows = std::make_unique<panel::TWindowListView>(nullptr, std::move(windows));
    pushOnMainThread(port, ELoginPush::WindowDockList, *lists->windows);
    // Only a display has other programs' windows to list.
    if (platform::chosenDisplay() == platform::DisplayKind::X11) lists->windows->StartSearch();
    return lists;
}
