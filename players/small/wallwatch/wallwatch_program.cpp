#include "players/small/wallwatch/wallwatch_program.h"

#include <QCoreApplication>
#include <QTimer>

#include "common/config/host_names.h"
#include "platform/log.h"
#include "platform/messages.h"
#include "platform/presence.h"
#include "platform/process.h"
#include "players/small/wallwatch/wallwatch_form.h"
#include "players/small/wallwatch/watched_processes.h"

namespace wallwatch {
namespace {

const platform::Log gLog("wallwatch");

constexpr const char* kInstanceMutex = "KWXwallwatch";
constexpr int kTickMs = 1000;

}  // namespace

int runWallwatch(int argc, char** argv) {
    auto instance = platform::NamedMutex::claim(kInstanceMutex);
    if (!instance) return 0;  // a watchdog runs already
    QCoreApplication app(argc, argv);

    const auto ownDir = platform::currentExecutableDir();
    const WatchedNames names = readWatchedNames(ownDir / "Config.ini");
    const WatchedProcesses processes(installationBase(ownDir));
    if (!processes.base())
        gLog.warn("%s lies in no SDK/%s/App or SDK/%s/App folder: silent programs are ended, never started",
                  ownDir.c_str(), kManagerKit, kWallKit);
    TWallwatchMainForm form(names, {[&](const std::string& p) { return processes.memoryKiB(p); },
                                    [&](const std::string& p) { processes.kill(p); },
                                    [&](const std::string& p) { return processes.restart(p); }});

    platform::MessageReceiver window("wallwatch");
    window.table().route(kMsgManagerAlive, [&](platform::MessageEvent& m) { form.ManagerAliveMsg(m.lParam()); });
    window.table().route(kMsgWallAlive, [&](platform::MessageEvent& m) { form.WallAliveMsg(m.lParam()); });
    auto presence = platform::WindowPresence::claim(kWatchdogWindowCaption, &window,
                                                    [](const platform::IncomingMessage& m) {
                                                        return m.message == kMsgManagerAlive ||
                                                               m.message == kMsgWallAlive;
                                                    });
    if (!presence) {
        gLog.error("the window \"%s\" is held by another program", kWatchdogWindowCaption);
        return 1;
    }
    gLog.info("watching %s and %s", names.wall.c_str(), names.manager.c_str());

    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        form.TimerTimer();
        platform::reapEndedChildren();  // the programs it started and that ended again
    });
    timer.start(kTickMs);
    return app.exec();
}

}  // namespace wallwatch
