// The cost of the thumbnails: eight tiles' cuts out of a 2560 x 1440 wall
// picture against one repaint of that picture at its shown size, both
// measured in this run on this machine. Run by hand; prints the ratio.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "console/multi/controllers/controler_lists.h"
#include "console/multi/controllers/controler_owner.h"

using namespace console;
using Clock = std::chrono::steady_clock;

namespace {
constexpr int kRounds = 200;
constexpr QSize kShown{1280, 720};

double medianMicros(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QImage picture(2560, 1440, QImage::Format_RGB888);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x & 255, y & 255, (x ^ y) & 255));

    QWidget window;
    window.resize(1400, 260);
    auto* media = new TMediaPlayControlerListView(&window);
    media->setGeometry(window.rect());
    TControlerOwner owner({media, nullptr, nullptr, {}, {}, [] { return 230; }, {}});
    std::vector<RPlayerEntry> players;
    for (uint64_t i = 0; i < 8; ++i) players.push_back({kComponentMediaPlayer, 0, 100 + i, i + 1, u"v.mp4"});
    owner.Players(players);
    window.show();
    // Eight viewers in a 4 x 2 grid of the shown picture.
    const ViewerLookup viewers = [](uint64_t id) -> std::optional<RViewerPlace> {
        const int i = int(id - 1);
        return RViewerPlace{0, QRect((i % 4) * 320, (i / 4) * 360, 320, 360)};
    };

    std::vector<double> cuts, repaints;
    auto at = Clock::now();
    for (int r = 0; r < kRounds; ++r) {
        at += std::chrono::milliseconds(21);  // one pass each round
        const auto t0 = Clock::now();
        media->CutThumbnails(picture, kShown, true, viewers, at);
        const auto t1 = Clock::now();
        QImage shown(kShown, QImage::Format_RGB32);
        QPainter p(&shown);
        p.drawImage(shown.rect(), picture);
        p.end();
        const auto t2 = Clock::now();
        cuts.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        repaints.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    const double cut = medianMicros(cuts), repaint = medianMicros(repaints);
    std::printf("eight thumbnails from 2560x1440: %.0f us, one repaint at %dx%d: %.0f us, ratio %.2f (passes %llu)\n",
                cut, kShown.width(), kShown.height(), repaint, cut / repaint,
                static_cast<unsigned long long>(media->ThumbnailPasses()));
    return 0;
}
