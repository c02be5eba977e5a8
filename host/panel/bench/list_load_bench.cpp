// Load time of a web-site list of 100,000 sites (ti.ifm), and how long the
// main thread is held at a time meanwhile: a zero timer ticks beside the
// load, and the longest gap between its ticks is the longest hold. Runs on
// Qt's offscreen platform unless one is chosen.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/panel/lists/website_list_view.h"
#include "platform/files.h"
#include "platform/secret_store.h"
#include "platform/text.h"

namespace {
constexpr size_t kSites = 100000;
}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    char folderName[] = "/tmp/list-load-bench-XXXXXX";
    if (!::mkdtemp(folderName)) return 1;
    const std::filesystem::path folder(folderName);
    platform::SecretStore store(folder / "secret.key");
    std::vector<panel::RWebsiteSite> sites;
    for (size_t k = 0; k < kSites; ++k)
        sites.push_back({platform::toUtf16("site " + std::to_string(k)),
                         platform::toUtf16("https://www.example" + std::to_string(k) + ".com/index.html"),
                         static_cast<uint8_t>(k % 2), k % 3 == 0, u"user", k % 3 == 0 ? u"password" : u"", k % 5 == 0,
                         30, {}});
    const auto file = folder / "ti.ifm";
    const auto bytes = panel::encodeWebsiteFile(sites, store);
    if (!bytes || platform::replaceFile(file, *bytes) != 0) return 1;

    panel::TWebsiteListView view(nullptr, {file, &store, {}, {}});
    QElapsedTimer clock, tick;
    qint64 longestHold = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestHold = std::max(longestHold, tick.nsecsElapsed());
        tick.restart();
        if (!view.Loading()) app.quit();
    });
    clock.start();
    tick.start();
    view.Load();
    const double loadCallMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    longestHold = tick.nsecsElapsed();
    tick.restart();
    ticker.start();
    app.exec();
    const double wholeMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    std::printf("web-site list, %zu sites (%.1f MB): Load() returns after %.1f ms, tiles whole after %.0f ms, "
                "longest hold of the event loop %.1f ms, %d tiles\n",
                kSites, static_cast<double>(bytes->size()) / 1e6, loadCallMs, wholeMs,
                static_cast<double>(longestHold) / 1e6, view.ItemCount_n32p());
    std::filesystem::remove_all(folder);
    const int rc = view.ItemCount_n32p() == static_cast<int>(kSites) ? 0 : 1;
    // Ends without taking the tiles down: that is not what this measures, and
    // detaching each of 100,000 tiles walks the window's whole focus chain.
    std::fflush(stdout);
    std::_Exit(rc);
}
