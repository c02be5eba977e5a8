// tickerband: the wall's scrolling titles. One instance ("kwx_ST"), hidden,
// ended by the host's command 950 or once the host is gone.
#include <QApplication>

#include "common/base/title_record.h"
#include "platform/presence.h"
#include "players/small/tickerband/ticker_form.h"
#include "sharing/base/player_watchdog.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName(common::kTickerWindowCaption);
    app.setQuitOnLastWindowClosed(false);
    const auto instance = platform::NamedMutex::claim(common::kTickerMutexName);
    if (!instance) return 0;  // another tickerband runs
    ticker::TMainForm form({});
    form.Open();
    // Every 2 s: the host's window (two looks), then its mutex (three tries 200 ms apart).
    sharing::WatchdogCounts counts;
    counts.interval = std::chrono::milliseconds(2000);
    sharing::TPlayerWatchdog watchdog(counts);
    return app.exec();
}
