#pragma once
// The controller lists in the multi-host console's main window: the three
// lists as the window's bottom views, their commands on the current host's
// link, the host messages that build and update them, and their thumbnails
// cut out of each new wall picture. Header only: the window's library links
// the lists', not the other way round.
#include <QImage>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "console/multi/controllers/controler_lists.h"
#include "console/multi/controllers/controler_owner.h"
#include "console/multi/mirror/window_viewer.h"
#include "console/multi/mirror/window_viewer_face.h"
#include "console/multi/qdmx_message_manager.h"
#include "console/multi/sources/host_message_dispatch.h"
#include "console/multi/window/main_form.h"
#include "console/multi/zrpw_manager.h"
#include "host/panel/kit/image.h"
#include "host/panel/kit/panel.h"

namespace console {

struct MainFormControllers {
    TMediaPlayControlerListView* media = nullptr;  // the window's children
    TWEBControlerListView* web = nullptr;
    TPPTControlerListView* slides = nullptr;
    std::unique_ptr<TControlerOwner> owner;
    // Clears of each list, for the window's clear of the host's views.
    void ClearMedia() { if (media) media->Clear_ViewItem(); }
    void ClearWeb() { if (web) web->Clear_ViewItem(); }
    void ClearSlides() { if (slides) slides->Clear_ViewItem(); }
};

// The tiles' commands go to the current host while it is logged in.
inline ControlerSend controlerSend(TZRPWManager& hosts, TQDMX_MessageManager* links) {
    return [&hosts, links](std::span<const uint8_t> message) {
        const PZRPWInfo host = hosts.ZRPWInfo_Current_prp();
        if (!links || !host || !host->Logined_b8) return false;
        return links->SendDataToBXOG(host, message.data(), uint32_t(message.size()), true) > 0;
    };
}

// Where a mirrored viewer stands on the live picture, for the thumbnails.
inline ViewerLookup viewerPlaces(const TWindowViewerFace& face, const QWidget* playImage) {
    return [&face, playImage](uint64_t id) -> std::optional<RViewerPlace> {
        const TWindowViewer* viewer = face.ViewerByID(id);
        if (!viewer || !viewer->ViwerInfoEx_prp() || !playImage) return std::nullopt;
        const QWidget* parent = viewer->parentWidget();
        if (!parent) return std::nullopt;
        const QPoint at = parent == playImage->parentWidget()
                              ? viewer->pos() - playImage->pos()
                              : playImage->mapFromGlobal(viewer->mapToGlobal(QPoint(0, 0)));
        return RViewerPlace{viewer->PlayKind_Main_u8(), QRect(at, viewer->size())};
    };
}

struct MainFormControllersSettings {
    ControlerSend send;
    std::function<std::filesystem::path()> videoFolder;
    std::function<void(uint64_t viewerId, const std::u16string& address)> viewerAddress;
};

inline MainFormControllers makeMainFormControllers(TMainForm& form, MainFormControllersSettings settings) {
    MainFormControllers made;
    made.media = new TMediaPlayControlerListView(form.Function_Bottom_Panel_tc);
    made.web = new TWEBControlerListView(form.Function_Bottom_Panel_tc);
    made.slides = new TPPTControlerListView(form.Function_Bottom_Panel_tc);
    made.web->Send = settings.send;
    made.slides->Send = settings.send;
    form.SetBottomView(EBottomView::MediaControlers, made.media);
    form.SetBottomView(EBottomView::WebControlers, made.web);
    form.SetBottomView(EBottomView::PPTControlers, made.slides);
    TControlerOwner::Settings owner;
    owner.media = made.media;
    owner.web = made.web;
    owner.slides = made.slides;
    owner.send = std::move(settings.send);
    owner.videoFolder = std::move(settings.videoFolder);
    owner.viewerAddress = std::move(settings.viewerAddress);
    panel::TPanel* bottom = form.Function_Bottom_Panel_tc;
    owner.bottomHeight = [bottom] { return bottom->height(); };
    made.owner = std::make_unique<TControlerOwner>(std::move(owner));
    return made;
}

// The rows of the host messages that build and update the tiles.
inline void fillControllerTargets(THostMessageDispatch::Targets& targets, MainFormControllers& made) {
    targets.players = [&made](const std::vector<RPlayerEntry>& entries) {
        if (made.owner) made.owner->Players(entries);
    };
    targets.clearControllers = [&made](uint16_t component) {
        if (made.owner) made.owner->ClearControllers(component);
    };
    targets.mediaStatus = [&made](const RMediaPlayStatus& status) {
        if (made.owner) made.owner->PlayStatus(status);
    };
    targets.officeSlide = [&made](uint64_t hwnd, uint64_t viewer, int16_t slide) {
        if (made.owner) made.owner->CurrentSlide(hwnd, viewer, slide);
    };
    targets.playerClosed = [&made](uint64_t id) {
        if (made.owner) made.owner->PlayerClosed(id);
    };
}

// Each new wall picture: the thumbnails of the list shown on the view-control page.
inline void hookControllers(RMainFormHooks& hooks, MainFormControllers& made, ViewerLookup viewers) {
    hooks.MainPictureShown = [&made, viewers = std::move(viewers)](TMainForm& form, const QImage& picture) {
        const bool page = form.ViewCtrl_Functions_Panel_tc && form.ViewCtrl_Functions_Panel_tc->isVisible();
        const QSize shown = form.Play_Image_tc ? form.Play_Image_tc->size() : QSize();
        const auto now = std::chrono::steady_clock::now();
        for (TControlerListView* list : std::initializer_list<TControlerListView*>{made.media, made.web, made.slides})
            if (list) list->CutThumbnails(picture, shown, page, viewers, now);
    };
}

}  // namespace console
