#include "console/touch/touch_window.h"

#include "common/base/message.h"
#include "console/multi/window/main_form.h"
#include "console/multi/zrpw_manager.h"
#include "console/touch/auto_align_splicing.h"
#include "console/touch/qdmx_message_manager.h"
#include "console/touch/touch_host.h"
#include "platform/log.h"

namespace console::touch {
namespace {
const platform::Log gLog("touch.window");
}

TTouchMainWindow::TTouchMainWindow(Settings settings) : settings_(std::move(settings)) {
    console::TMainForm::Settings form;
    form.manager = &settings_.host->Hosts();
    form.language = settings_.language;
    if (settings_.align) form.bounds = settings_.align->BoundsRect_SubControlor_rp();
    // One host over the link: no host list, the wall's limit rectangle for
    // the picture.
    form.variant = console::RWindowVariant::oneHost(
        [align = settings_.align] { return align ? align->LimitWallRect_rp() : common::TRect{}; },
        settings_.programDir.empty() ? std::filesystem::path() : settings_.programDir / "System" / "Lg.png");
    form.programDir = settings_.programDir;
    settings_.host->Sync();
    form_ = std::make_unique<console::TMainForm>(std::move(form));
    settings_.host->Hosts().SetMainForm(form_.get());
    linkEvents_.table().route(kMsgTouchRelogin, [this](platform::MessageEvent&) {
        ++relogins_;
        gLog.info("logged in again (%d)", kMsgTouchRelogin);
        settings_.host->Sync();
        form_->FitLivePicture();
    });
    linkEvents_.table().route(kMsgTouchLanguage, [this](platform::MessageEvent&) { form_->ShowObjectCaption(); });
    linkEvents_.table().route(kMsgTouchHostMessage, [this](platform::MessageEvent& e) {
        if (const auto* copy = e.payloadAs<std::vector<uint8_t>>()) HostMessage(*copy);
    });
    linkEvents_.table().route(kMsgTouchCaseCycling, [](platform::MessageEvent&) {});
    if (settings_.link) settings_.link->SetMainForm(&linkEvents_);
}

TTouchMainWindow::~TTouchMainWindow() {
    if (settings_.link) settings_.link->SetMainForm(nullptr);
    settings_.host->Hosts().SetMainForm(nullptr);
}

void TTouchMainWindow::HostMessage(std::span<const uint8_t> message) {
    const auto head = RMessageHead_Head::read(message);
    if (!head || head->MainType_e8 != 2) return;
    switch (head->SubType_e16) {
        case 545:
            gLog.info("the host asks for a restart");
            if (settings_.restart) settings_.restart();
            return;
        case 1901:
            // The host's sub-controller bounds changed: the wall's rectangle
            // is asked again and the picture laid out to it.
            if (settings_.align && settings_.link) settings_.align->Align(*settings_.link);
            form_->SetPreviewFullScreen(false);
            return;
        default:
            return;
    }
}

console::TMainPictureHandOver& TTouchMainWindow::PictureHandOver() { return form_->PictureHandOver(); }

void TTouchMainWindow::Show() {
    form_->show();
    settings_.host->Sync();
    settings_.host->Hosts().SetZRPWInfo_Current_prp(settings_.host->Record());
}

}  // namespace console::touch
