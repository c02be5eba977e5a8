// The panel's source pages: the desktop-window, video, picture, camera and
// input lists put on their bars' pages, their double-clicks showing the
// source in the current viewer, and the desktops page's sharer settings.
#include "host/core/start/wall_host.h"

#include <QVBoxLayout>

#include "host/contents/video_device_manager.h"
#include "host/core/capture/desktop_sharer_manager.h"
#include "host/core/port/panel_list_routes.h"
#include "host/core/port/qfw_message_manager.h"
#include "host/core/port/video_device_routes.h"
#include "host/core/start/background_chooser.h"
#include "host/core/start/panel_source_clicks.h"
#include "common/config/system_basic_info.h"
#include "host/panel/kit/language_text.h"
#include "host/panel/kit/panel.h"
#include "host/panel/lists/depot_file_list_view.h"
#include "host/panel/lists/window_list_view.h"
#include "host/panel/pages/desktops_page.h"
#include "host/panel/pages/function_manager_form.h"
#include "host/panel/tiles/video_device_list_view.h"
#include "host/viewers/face/viewer_engine.h"

namespace {

// The page's one list (or editor) fills it, 4 pixels from its edges.
void fillPage(panel::TPanel* page, QWidget* content) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(content);
    content->show();
}

}  // namespace

void WallHost::createSourcePages() {
    using panel::EPanelBar;
    auto loggedIn = [this] { return commandPort_->Logined_BXOG_b8p(); };
    auto toBXOG = [this](std::span<const uint8_t> m) {
        return commandPort_->SendDataToBXOG(m.data(), static_cast<uint32_t>(m.size()), true);
    };

    panel::TDesktopsPage::Links d;
    d.list = {loggedIn, toBXOG};
    d.sharer = [this](const std::u16string& id) -> std::optional<panel::RSharerSettings> {
        const RDesktopSharer_Info* s = sharers_->Store().Find(id);
        if (!s) return std::nullopt;
        return panel::RSharerSettings{s->Alias_pc16, s->AlarmContent_pc16, s->Head_r.CtrlOS_u8};
    };
    d.stopEditTime = [this] { return sharers_->StopEditTimes_MouseStatic_u32p(); };
    d.save = [this](const std::u16string& id, const panel::RSharerSettings& s, uint32_t stopEditTime) {
        return sharers_->Store().Modify(id, s.Alias_s16, s.AlarmContent_s16, s.CtrlOS_u8, stopEditTime);
    };
    d.sendToQFW = [this](std::span<const uint8_t> m) {
        return commandPort_->SendDataToQFW(m.data(), static_cast<uint32_t>(m.size()), true);
    };
    d.text = [this](int32_t item) { return panel::languageText(language_.get(), item); };
    desktopsPage_ = new panel::TDesktopsPage(std::move(d));
    fillPage(panel_->page(EPanelBar::Desktops), desktopsPage_);
    panel_->AddCaptionStep([page = desktopsPage_] {
        if (page) page->ShowObjectCaption();
    });

    auto* cameras = new panel::TVideoDeviceListView(nullptr, {loggedIn, toBXOG});
    fillPage(panel_->page(EPanelBar::VideoDevices), cameras);
    routeSourceListPushes(*cameras, *desktopsPage_->InputerListView(),
                          [this] { return sharers_->StopEditTimes_MouseStatic_u32p(); }, *commandPort_);
    // The tiles take their size from the list's width: the page is laid out
    // first, though hidden. Later changes arrive as 44044.
    if (auto* layout = panel_->page(EPanelBar::VideoDevices)->layout()) layout->activate();
    panel_->RefreshVideoDeviceList();

    fillPage(panel_->page(EPanelBar::WindowDock), panelLists_->windows.get());
    fillPage(panel_->page(EPanelBar::MediaFiles), panelLists_->videos.get());
    fillPage(panel_->page(EPanelBar::ImageFiles), panelLists_->images.get());

    PanelSourceClicks::Links c;
    c.face = &viewerEngine_->face();
    c.devices = videoDevices_.get();
    c.shareReceiverRunning = [this] { return sharers_ && sharers_->ContentLinks().receiverPresent(); };
    c.backgroundChooserTakes = chooserTakesDoubleClicks([this] { return windowPage_; });
    sourceClicks_ = std::make_unique<PanelSourceClicks>(std::move(c));
    sourceClicks_->wire(panelLists_->windows.get(), desktopsPage_->InputerListView(), cameras,
                        panelLists_->videos.get(), panelLists_->images.get());
}
