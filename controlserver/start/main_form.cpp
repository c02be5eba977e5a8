#include "controlserver/start/main_form.h"

#include <QMetaObject>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/config/host_names.h"
#include "platform/process.h"

namespace csrv {

namespace {
constexpr int32_t kTicksPerHeartbeat = 2;  // more than this many ticks: one heartbeat each third second
constexpr const char* kRestartMarker = ";Restart;";
}  // namespace

TMainForm::TMainForm(Links links, uint32_t timerMs) : links_(std::move(links)) {
    Timer_.setInterval(static_cast<int>(timerMs));
    connect(&Timer_, &QTimer::timeout, this, [this] { TimerTimer(); });
    StretchDesktopTimer_tc.setInterval(1);
    StretchDesktopTimer_tc.setSingleShot(true);
    connect(&StretchDesktopTimer_tc, &QTimer::timeout, this, [this] { StretchDesktopTimer_tcTimer(); });
}

bool TMainForm::ShowObjectCaption() {
    caption_ = platform::WindowPresence::claim(kControlServerWindowCaption, this);
    return caption_.has_value();
}

void TMainForm::EnableTimers() { Timer_.start(); }

void TMainForm::TimerTimer() {
    if (!links_.hostLinkExists || !links_.hostLinkExists()) return;
    ++TimeCount_n32m;
    const bool loggedIn = links_.hostLoggedIn && links_.hostLoggedIn();
    if (TimeCount_n32m > kTicksPerHeartbeat || !loggedIn) {
        if (links_.heartToHost) links_.heartToHost();
        TimeCount_n32m = 0;
    }
}

void TMainForm::ArmStretchDesktopTimer() {
    StretchDesktopTag_n32m = 1;
    QMetaObject::invokeMethod(this, [this] { StretchDesktopTimer_tc.start(); }, Qt::QueuedConnection);
}

void TMainForm::StretchDesktopTimer_tcTimer() {
    StretchDesktopTimer_tc.stop();
    for (const auto* step : {&links_.stretchMain, &links_.stretchSub, &links_.stretchRanges})
        if (*step) (*step)();
    StretchDesktopTag_n32m = 0;
}

void TMainForm::Restart() {
    QMetaObject::invokeMethod(this, [this] { restartNow(); }, Qt::QueuedConnection);
}

void TMainForm::restartNow() {
    if (links_.releaseInstance) links_.releaseInstance();
    const auto self = platform::currentExecutablePath();
    const auto started = platform::spawnProcess(self, {kRestartMarker}, self.parent_path());
    if (!started) log_.warn("cannot start %s again: %s", self.c_str(), std::strerror(started.error));
    else log_.info("started the new instance as process %d", started.pid);
}

void TMainForm::TerminateApplication() {
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace csrv
