#include "host/core/wall_host.h"

#include <atomic>

#include "common/free_object_manager.h"
#include "host/core/host_names.h"
#include "host/core/main_form.h"
#include "platform/log.h"
#include "platform/messages.h"

namespace {

const platform::Log gLog("host");

// The deferred-free thread starts before the main form exists; its posts wait
// for this pointer.
std::atomic<QObject*> gMainFormTarget{nullptr};

void postToMainForm(int message, intptr_t wParam, intptr_t lParam) {
    QObject* target = gMainFormTarget.load();
    if (!target || !platform::postMessage(target, message, wParam, lParam))
        gLog.warn("message %d for the main form dropped: it does not exist yet", message);
}

}  // namespace

std::optional<platform::NamedMutex> claimHostInstance() { return platform::NamedMutex::claim(kHostMutexName); }

WallHost::WallHost(Settings settings) : settings_(std::move(settings)) {}

WallHost::~WallHost() { gMainFormTarget = nullptr; }

bool WallHost::Start() {
    freeManager_ = new TThread_FreeObject_Manager(postToMainForm);

    TMainForm::Settings form;
    form.hostDir = settings_.hostDir;
    mainForm_ = std::make_unique<TMainForm>(form, TMainForm::Hooks{}, freeManager_);
    if (!mainForm_->ShowObjectCaption()) return false;
    gMainFormTarget = mainForm_.get();

    mainForm_->ExecuteControlServer();
    mainForm_->EnableTimers();
    gLog.info("host started in %s", settings_.hostDir.c_str());
    return true;
}
