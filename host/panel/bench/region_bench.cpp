// How long cutting a window shape from a full-screen picture takes (not a
// test case): a keyed background with round shapes on it, as a skin is, and
// a checkerboard, the most runs a picture can have.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/panel/kit/regions.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kRounds = 9;
constexpr int32_t kKey = 0xFF00FF;  // magenta, 0x00BBGGRR

QImage skin() {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 90, 160));
    for (int i = 0; i < 40; ++i) p.drawEllipse(QPoint((i * 211) % kWidth, (i * 157) % kHeight), 90, 60);
    p.drawRoundedRect(QRect(200, 150, 1500, 780), 40, 40);
    return image;
}

QImage checkerboard() {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) row[x] = (x + y) % 2 ? qRgb(255, 0, 255) : qRgb(0, 0, 0);
    }
    return image;
}

void measure(const char* name, const QImage& image, int rounds) {
    std::vector<double> ms;
    size_t rects = 0;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const auto region = panel::bitmapToRegion(image, kKey, 0);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        rects = region ? static_cast<size_t>(region->rectCount()) : 0;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("bitmap-to-region %-12s %dx%d: median %.1f ms, best %.1f ms over %d rounds (%zu rectangles)\n", name,
                image.width(), image.height(), ms[ms.size() / 2], ms.front(), rounds, rects);
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    measure("skin", skin(), kRounds);
    measure("checkerboard", checkerboard(), 3);
    return 0;
}
