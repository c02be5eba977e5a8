// Sort-and-paint time of a 2000-row report list, as a depot page holds after
// a large import. Runs on Qt's offscreen platform unless one is chosen.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "host/panel/kit/list_view.h"

namespace {

constexpr int kRows = 2000;
constexpr int kRounds = 20;

void fill(panel::TListView& list) {
    list.AddColumn("", 30);
    list.AddColumn("name", 300);
    list.AddColumn("path", 400);
    list.SetCheckBoxes(true);
    std::mt19937 random(12);
    for (int n = 0; n < kRows; ++n) {
        const int row = list.AddItem();
        const QString name = QString("clip_%1.mp4").arg(random() % 1000000, 6, 10, QChar('0'));
        list.SetSubItems(row, {name, "/depot/video/" + name});
        list.SetChecked(row, n % 3 == 0);
        if (n % 7 == 0) list.SetItemColor(row, 0x0000FFFF);
    }
}

double medianMs(std::vector<qint64>& ns) {
    std::sort(ns.begin(), ns.end());
    return static_cast<double>(ns[ns.size() / 2]) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    panel::TListView list;
    list.resize(800, 600);
    QElapsedTimer timer;
    timer.start();
    fill(list);
    const double fillMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    list.show();
    std::vector<qint64> sorts, paints;
    for (int round = 0; round < kRounds; ++round) {
        timer.restart();
        list.SortByColumn(1, round % 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
        sorts.push_back(timer.nsecsElapsed());
        timer.restart();
        const QImage image = list.grab().toImage();
        paints.push_back(timer.nsecsElapsed());
        if (image.isNull()) return 1;
    }
    std::printf("report list, %d rows: fill %.1f ms, sort %.2f ms, paint %.2f ms (medians of %d)\n", kRows, fillMs,
                medianMs(sorts), medianMs(paints), kRounds);
    return 0;
}
