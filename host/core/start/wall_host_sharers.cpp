// The desktop sharers: the manager that keeps the share receiver running and
// knows the sharers it reports, its rows on the command port, the viewers'
// shared-desktop content and the panel's input list that shows the sharers.
#include "host/core/start/wall_host.h"

#include <QPointer>

#include "common/base/window_messages.h"
#include "common/config/host_names.h"
#include "common/config/system_basic_info.h"
#include "host/contents/desktop_sharer_content.h"
#include "host/core/capture/capture_services.h"
#include "host/core/capture/desktop_sharer_manager.h"
#include "host/core/devices/sp_voice_controler.h"
#include "host/core/port/qfw_message_manager.h"
#include "host/core/start/main_form.h"
#include "host/panel/pages/desktops_page.h"
#include "host/panel/tiles/inputer_list_view.h"
#include "host/viewers/face/viewer_engine.h"
#include "platform/localid.h"
#include "sharing/protocol/share_protocol.h"

void WallHost::createDesktopSharers() {
    TDesktopSharer_Manager::Settings s;
    s.storeFile = basicInfo_->SystemSetPath_s16p() / "DIA" / "DIA.ifm";
    s.launcher = launcher_.get();
    s.receiverCaption = kShareReceiverWindowCaption;
    s.hostId = platform::localId();
    s.sendTo = [this](const sockaddr_in& to, std::span<const uint8_t> m) {
        return commandPort_ ? commandPort_->SendDataTo(to, m.data(), static_cast<int32_t>(m.size())) : -1;
    };
    s.activeViewer = TDesktopSharer_Manager::ActiveViewerOf(viewerEngine_->face());
    s.listChanged = [this] { fillInputList(); };
    sharers_ = std::make_unique<TDesktopSharer_Manager>(std::move(s), CreateVideoInputManager(*renderer_, *config_));

    auto* manager = sharers_.get();
    commandPort_->RegisterHeartbeat(kComponentSharingSender, sharing::kHeartMsgSize,
                                    [manager](const RWallCommand& m) { manager->OnHeartbeat(m); });
    commandPort_->RegisterQuery(sharing::kSubSharerList, kMessageHeadSize,
                                [manager](const RWallCommand& m) { manager->OnSharerList(m); });
    commandPort_->RegisterQuery(sharing::kSubViewerQuery, sharing::kViewerQuerySize,
                                [manager](const RWallCommand& m) { manager->OnViewerQuery(m); });

    auto& face = viewerEngine_->face();
    auto links = std::make_unique<contents::DesktopSharerLinks>(manager->ContentLinks());
    links->speak = [this](const std::u16string& text) { return voice_ && voice_->Speak(text); };
    sharerContentLinks_ = std::move(links);
    contents::registerDesktopSharerContent(face.contentMakers(), *sharerContentLinks_);

    // 804 from the receiver: the sender ended its share into that viewer.
    mainForm_->messages().route(kMsgSharedDesktopEnded, [this](platform::MessageEvent& m) {
        auto* named = reinterpret_cast<viewers::TWindowViewer*>(m.wParam());
        for (viewers::TWindowViewer* v : viewerEngine_->face().WindowViewerList_tp()) {
            if (v != named) continue;
            if (v->PlayContext_prp().Head_r.PlayKind_r.MainKind_u8 == viewers::kMainKindSharedDesktop) v->StopPlay(false);
            return;
        }
    });
}

void WallHost::fillInputList() {
    if (!sharers_ || !desktopsPage_ || !desktopsPage_->InputerListView()) return;
    panel::TInputerListView& list = *desktopsPage_->InputerListView();
    sharers_->UpdateDesktopListView(list);
    list.Do_ItemChange_ToBXOG(sharers_->StopEditTimes_MouseStatic_u32p());
}
