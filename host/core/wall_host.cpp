/*
 * Creates the host's long-lived objects in one fixed chain and links the deferred-free thread to
 * the main form. Start makes the free manager first, then the settings and geometry, ends
 * left-over office engines, loads the users, and builds the form last, because the form takes
 * values and callbacks from the objects before it. The form becomes the target for posted messages
 * only once its caption has been shown.
 */
#include "host/core/wall_host.h"

#include <atomic>

#include "common/arithmetic_function.h"
#include "common/free_object_manager.h"
#include "common/kind_config_set.h"
#include "common/language_manager.h"
#include "common/system_basic_info.h"
#include "common/user_set.h"
#include "host/core/host_names.h"
#include "host/core/main_form.h"
#include "host/core/tcom_controler.h"
#include "host/viewers/auto_align_splicing.h"
#include "platform/log.h"
#include "platform/messages.h"
#include "platform/screens.h"

namespace {

const platform::Log gLog("host");

// The deferred-free thread starts before the main form exists; its posts wait
// for this pointer.
std::atomic<QObject*> gMainFormTarget{nullptr};

// Nothing is queued here: a message that finds no target, or that the platform refuses to post, is
// logged and lost.
void postToMainForm(int message, intptr_t wParam, intptr_t lParam) {
    QObject* target = gMainFormTarget.load();
    if (!target || !platform::postMessage(target, message, wParam, lParam))
        gLog.warn("message %d for the main form dropped: it does not exist yet", message);
}

common::TRect desktopRect() {
    const auto r = platform::desktopRect();
    return {r.left, r.top, r.right, r.bottom};
}

}  // namespace

std::optional<platform::NamedMutex> claimHostInstance() { return platform::NamedMutex::claim(kHostMutexName); }

WallHost::WallHost(Settings settings) : settings_(std::move(settings)) {}

// The body of a destructor runs before the members are destroyed, so the target is already null
// when the form goes.
WallHost::~WallHost() { gMainFormTarget = nullptr; }

void WallHost::createSettingsAndGeometry() {
    config_ = std::make_unique<common::TKindConfigSet>(
        common::KindConfigSettings{settings_.hostDir, platform::desktopRect().width()});
    geometry_ = std::make_unique<viewers::TAutoAlignSplicing>(settings_.hostDir);
    basicInfo_ = std::make_unique<common::TSystemBasicInfo>(
        common::SystemBasicInfoSettings{settings_.hostDir, {}, desktopRect});
    language_ = std::make_unique<TLanguageManager>(settings_.hostDir);
    // The free manager was made before the settings could be read, so it gets its control server
    // limits here; freeManager_ must be set before this function is called.
    freeManager_->SetControlServerCheck(static_cast<uint32_t>(config_->ControlServerGraceMs_n32p()),
                                        static_cast<uint32_t>(config_->ControlServerCheckMs_n32p()),
                                        config_->ControlServerFailures_n32p());
}

void WallHost::createMainForm() {
    TMainForm::Settings form;
    form.hostDir = settings_.hostDir;
    // The restart plan is asked for through basicInfo_ at each call, while the start time and
    // screen below are handed over as values. basicInfo_ must therefore outlive the form.
    form.restartPlan = [this] { return basicInfo_->AutoRestartInfo_rp(); };
    form.startedAt = basicInfo_->StartDateTime_f8p();
    form.comScreen = config_->COM_Screen_n32p();
    TMainForm::Hooks hooks;
    hooks.applicationClosing = [this](bool closing) { basicInfo_->SetApplicationClosing_b8p(closing); };
    mainForm_ = std::make_unique<TMainForm>(form, std::move(hooks), freeManager_, com_.get());
}

bool WallHost::Start() {
    freeManager_ = new TThread_FreeObject_Manager(postToMainForm);
    createSettingsAndGeometry();

    // Office engines left by an earlier run would hold their documents open.
    const int ended = TArithmeticFunction::TerminateOfficeExe(basicInfo_->SystemSetPath_s16p());
    if (ended > 0) gLog.info("ended %d office engines of an earlier run", ended);

    com_ = std::make_unique<TCOMControler>();
    geometry_->Align(true);
    geometry_->Align(true);
    users_ = std::make_unique<common::TUserSet>(basicInfo_->SystemSetPath_s16p(), config_->BuiltInAccount_rp());

    createMainForm();
    // On this false return the post target stays null and neither the control server nor the
    // timers have been started.
    if (!mainForm_->ShowObjectCaption()) return false;
    gMainFormTarget = mainForm_.get();

    mainForm_->ExecuteControlServer();
    mainForm_->EnableTimers();
    gLog.info("host started in %s", settings_.hostDir.c_str());
    return true;
}
