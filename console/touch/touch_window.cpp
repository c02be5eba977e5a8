#include "console/touch/touch_window.h"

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
    form.variant = console::RWindowVariant::oneHost([align = settings_.align] {
        return align ? align->LimitWallRect_rp() : common::TRect{};
    });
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
    // The host's pushed messages and the case cycling are the touch
    // console's own main window's; this window shows none of them.
    for (const int dropped : {kMsgTouchHostMessage, kMsgTouchCaseCycling})
        linkEvents_.table().route(dropped, [](platform::MessageEvent&) {});
    if (settings_.link) settings_.link->SetMainForm(&linkEvents_);
}

TTouchMainWindow::~TTouchMainWindow() {
    if (settings_.link) settings_.link->SetMainForm(nullptr);
    settings_.host->Hosts().SetMainForm(nullptr);
}

console::TMainPictureHandOver& TTouchMainWindow::PictureHandOver() { return form_->PictureHandOver(); }

void TTouchMainWindow::Show() {
    form_->show();
    settings_.host->Sync();
    settings_.host->Hosts().SetZRPWInfo_Current_prp(settings_.host->Record());
}

}  // namespace console::touch
