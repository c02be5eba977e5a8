// What the main window does to the wall: the reset after a change of the work
// area (3026), the idle-pointer count of the watchdog tick and the one run of
// the monitor-logo timer.
#include "common/base/window_messages.h"
#include "host/core/start/main_form.h"

void TMainForm::wireWallParts() {
    table_.route(kMsgWorkAreaChanged, [this](platform::MessageEvent&) {
        if (hooks_.workAreaReset) return hooks_.workAreaReset();
        unwired_.note("viewer engine", "laying the viewers on a new work area (3026)");
    });
    if (settings_.pointerPosition) idle_.emplace(settings_.pointerPosition());
    Timer3_.setInterval(settings_.monitorLogoMs);
    connect(&Timer3_, &QTimer::timeout, this, [this] {
        Timer3_.stop();
        HideMonitorLogo();
    });
}

void TMainForm::countIdlePointer() {
    if (!idle_) return;
    const PointerIdle::Step step = idle_->tick(settings_.pointerPosition());
    if (step.hideSign) {
        if (hooks_.hideActiveViewerSign) hooks_.hideActiveViewerSign();
        else unwired_.note("viewer interaction", "hiding the active-viewer sign of an idle pointer");
    }
    if (hooks_.countSharerIdle) hooks_.countSharerIdle(step.still);
    else unwired_.note("desktop-sharer manager", "ending the editing of shared desktops on an idle pointer");
}
