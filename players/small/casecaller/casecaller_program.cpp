/*
 * Wires the program together: the command line sets up the host link, the request answers and the
 * HTTP server, and Qt's event loop drives two timers, one for the heartbeat and one that retries
 * the port. Server threads reach the host through the callback given to TCaseRequests.
 */
#include "players/small/casecaller/casecaller_program.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "common/config/host_names.h"
#include "platform/log.h"
#include "platform/presence.h"
#include "players/small/casecaller/case_caller_command_line.h"
#include "players/small/casecaller/case_host_link.h"
#include "players/small/casecaller/case_http_server.h"
#include "players/small/casecaller/case_requests.h"
#include "players/small/helperbase/helper_command_line.h"

namespace casecaller {
namespace {

const platform::Log gLog("casecaller");

constexpr int kServerRetryMs = 2000;

bool sendToHost(std::span<const uint8_t> bytes, std::chrono::milliseconds timeout) {
    // Looked up by caption on every send, so a host window that was opened anew is found; the
    // handle from the command line only switches the link on.
    const auto host = platform::findWindow(kHostWindowCaption);
    return host && platform::copyDataAndWait(*host, 0, bytes, timeout);
}

// At once, as the host's loss demands: the server's threads are not waited for.
[[noreturn]] void endNow() {
    // _Exit runs no destructors and need not flush streams, so buffered output is written out here
    // first.
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace

int runCaseCaller(int argc, char** argv) {
    const auto args = parseCaseCallerCommandLine(helper::commandLineOf(argc, argv));
    if (!args) {
        gLog.error("usage: casecaller \"<host window>;<port>;<HTML folder>;<case folder>;\"");
        return 1;
    }
    QCoreApplication app(argc, argv);
    THostLink host(args->MessageWindowHandle, {sendToHost, [] { return platform::isWindowPresent(kHostWindowCaption); },
                                               endNow});
    const TCaseRequests requests(std::filesystem::absolute(args->HTMLPath), std::filesystem::absolute(args->CasePath),
                                 [&host](const std::string& name) { host.CallCase(name); });
    // Declared after host and requests, so it is destroyed first: its threads are joined while
    // both still exist.
    TCaseHttpServer server(requests);

    QTimer serverRetry;
    serverRetry.setInterval(kServerRetryMs);
    QObject::connect(&serverRetry, &QTimer::timeout, [&] {
        if (server.start(args->HTTPPort)) serverRetry.stop();
    });
    // The first try waits for the event loop; the retry timer runs only after it failed.
    QTimer::singleShot(0, [&] {
        if (!server.start(args->HTTPPort)) serverRetry.start();
    });
    QTimer heart;
    QObject::connect(&heart, &QTimer::timeout, [&] { host.HeartTimerTimer(); });
    // A tick can wait up to 8 s on this thread, and port retries wait with it.
    if (host.linked()) heart.start(kHeartbeatEvery);
    else gLog.info("no host window on the command line: no heartbeat, calls go nowhere");
    return app.exec();
}

}  // namespace casecaller
