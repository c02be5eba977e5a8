// Start to first painted page: the web player, docked into a window of its
// own on a test wall, against Debian's chromium taking a headless screenshot
// of the same local page. Prints both times and their ratio; not a test case.
//
//   scripts/netns-run.sh build/test/players/web/webplayer/webplayer_first_page_bench [runs]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "players/web/webplayer/tests/webplayer_rig.h"

using namespace std::chrono;
using namespace webtest;

namespace {

std::optional<double> webplayerSeconds(PlayerRig& rig, FakeHost& host, LocalSite& site) {
    const auto start = steady_clock::now();
    if (!rig.start(rig.line(site.url("/red")))) return std::nullopt;
    const bool shown = testsupport::waitFor([&] {
        host.next(1ms);
        return rig.centre() == 0xFF0000;
    }, 60s);
    const double s = duration<double>(steady_clock::now() - start).count();
    platform::endProcess(rig.pid, 3s);
    rig.pid = 0;
    return shown ? std::optional<double>(s) : std::nullopt;
}

std::optional<double> chromiumSeconds(const std::string& chromium, LocalSite& site, const fs::path& dir) {
    const auto shot = dir / "shot.png";
    fs::remove(shot);
    const auto start = steady_clock::now();
    const auto child = platform::spawnProcess(
        chromium, {"--headless", "--no-sandbox", "--disable-gpu", "--window-size=640,480",
                   "--screenshot=" + shot.string(), platform::toUtf8(site.url("/red"))}, dir);
    if (!child) return std::nullopt;
    const auto code = platform::waitForChildExit(child.pid, 60s);
    const double s = duration<double>(steady_clock::now() - start).count();
    if (!code || *code != 0 || !fs::exists(shot)) return std::nullopt;
    return s;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    PlayerRig rig;
    if (!rig.skip.empty()) {
        std::printf("no test wall: %s\n", rig.skip.c_str());
        return 1;
    }
    FakeHost host;
    LocalSite site;
    if (!host.ok()) {
        std::printf("the host's names or port are taken\n");
        return 1;
    }
    const auto chromium = platform::findProgram("chromium");
    std::vector<double> player, browser;
    for (int i = 0; i < runs; ++i) {
        if (auto s = webplayerSeconds(rig, host, site)) player.push_back(*s);
        if (chromium)
            if (auto s = chromiumSeconds(chromium->string(), site, rig.folder.path())) browser.push_back(*s);
    }
    std::printf("webplayer start to first painted page: median %.3f s over %zu runs\n", median(player), player.size());
    if (!chromium || browser.empty()) {
        std::printf("chromium --headless --screenshot: not available, no ratio\n");
        return 0;
    }
    std::printf("chromium --headless --screenshot:      median %.3f s over %zu runs\n", median(browser),
                browser.size());
    std::printf("ratio webplayer / chromium: %.2f\n", median(player) / median(browser));
    return 0;
}
