// Four titles scrolling across a 3840-pixel test wall (two 1920 x 1080
// monitors of scripts/test-wall.sh): the process's CPU share and the spread
// of the movers' pass times. Goals: under 10 % of one core, no pass later
// than two timer periods. Without the test wall it runs offscreen and says so.
//
//   build/test/players/small/tickerband/tickerband_bench [seconds]
#include <sys/resource.h>

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "common/base/title_record.h"
#include "players/small/tickerband/ticker_form.h"
#include "testsupport/loopback.h"
#include "testsupport/test_wall.h"

namespace {
using Clock = std::chrono::steady_clock;

// User and system time of the whole process, all threads together, so this bench's own work is
// counted along with the movers'.
double cpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

common::RScrollTitle_Info title(uint32_t id, int top, uint8_t direction, uint8_t toword) {
    common::RScrollTitle_Info t;
    t.Act_r = {id, 1, 6, direction, 0, {0, top, 3840, top + 200}};
    t.Font_r.Head_r = {0x0000FF, 60, toword, 0};
    t.Font_r.Name_pc16 = u"DejaVu Sans";
    t.BGPanel_r = {static_cast<uint8_t>(id % 2), 150, 0, 0};
    // The number is a single character made from u'0' + id, which holds for ids 0 to 9 only.
    t.Title_pc16 = u"Scrolling title number " + std::u16string(1, static_cast<char16_t>(u'0' + id)) +
                   u" across the whole wall";
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number gives 0 from atoi and is raised to 1, so there is always some time
    // to measure.
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    // Started before the QApplication, which picks its platform and display from the environment
    // when it is constructed.
    testsupport::TestWall wall{2, 1, 1920, 1080};
    if (wall.started()) {
        ::setenv("DISPLAY", wall.display().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    } else {
        std::printf("no test wall (%s): offscreen\n", wall.failure().c_str());
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);

    // Guards the three variables below: the probe is called on the movers' threads, while the
    // timer and the report use them on the main one.
    std::mutex mutex;
    std::map<std::thread::id, Clock::time_point> last;
    std::vector<double> gapsMs;
    bool measuring = false;
    ticker::TMainForm::Settings settings;
    settings.port = testsupport::freeUdpPort();
    settings.claimWindow = false;
    settings.probe = [&](Clock::time_point started) {
        std::lock_guard lock(mutex);
        // A thread seen for the first time gets a default time point, which the next line reads as
        // having no earlier pass.
        auto& before = last[std::this_thread::get_id()];
        if (measuring && before != Clock::time_point{})
            gapsMs.push_back(std::chrono::duration<double, std::milli>(started - before).count());
        // Kept up to date before measuring starts as well, so the first gap counted is a full one
        // between two passes.
        before = started;
    };
    ticker::TMainForm form(settings);
    if (!form.Open()) return 1;
    testsupport::PlainDatagramSocket host;
    const auto to = testsupport::loopbackAddress(settings.port);
    const common::RScrollTitle_Info titles[] = {title(1, 0, 1, 0), title(2, 250, 2, 0), title(3, 500, 1, 0),
                                                title(4, 750, 2, 0)};
    // Sent after Open(), so that the port is there to receive them; they are handled once the
    // event loop runs.
    for (const auto& t : titles) host.sendTo(to, common::titleCommand(common::kSubTitleCreate, t));

    double cpuAtStart = 0;
    Clock::time_point wallAtStart;
    QTimer::singleShot(1000, [&] {  // the layouts are done by then
        std::lock_guard lock(mutex);
        measuring = true;
        cpuAtStart = cpuSeconds();
        wallAtStart = Clock::now();
    });
    // Both timers start together: with 10 seconds, measuring begins at 1000 ms and ends at 11000
    // ms.
    QTimer::singleShot(1000 + seconds * 1000, [&] { app.quit(); });
    app.exec();

    const double cpu = cpuSeconds() - cpuAtStart;
    const double elapsed = std::chrono::duration<double>(Clock::now() - wallAtStart).count();
    // The form still exists here, so its movers may still be calling the probe.
    std::lock_guard lock(mutex);
    std::sort(gapsMs.begin(), gapsMs.end());
    const double period = static_cast<double>(settings.period.count());
    // Needs the sorted list and rounds the position down: of 1000 gaps, 0.99 * 999 = 989.01 picks
    // entry 989. No gaps give 0.
    const auto at = [&](double q) { return gapsMs.empty() ? 0.0 : gapsMs[static_cast<size_t>(q * (gapsMs.size() - 1))]; };
    const size_t late = static_cast<size_t>(std::count_if(gapsMs.begin(), gapsMs.end(), [&](double g) { return g > 2 * period; }));
    std::printf("titles %zu on %s, %d s: cpu %.1f %% of a core (goal < 10 %%)\n", form.titles().size(),
                wall.started() ? "a 3840 x 1080 test wall" : "offscreen", seconds, 100.0 * cpu / elapsed);
    std::printf("pass gaps (period %.0f ms, %zu passes): min %.2f  median %.2f  p99 %.2f  max %.2f ms; "
                "later than two periods: %zu (goal 0)\n",
                period, gapsMs.size(), at(0), at(0.5), at(0.99), at(1), late);
    return 0;
}
