// Thumbnails of large camera pictures: the panel's scaled decoding against
// ffmpeg scaling each to 200 x 150. Argument: how many 4000 x 3000 JPEGs
// (default 100). Runs on Qt's offscreen platform unless one is chosen.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/panel/tiles/picture_thumbnail.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace {

void makeFixtures(const fs::path& folder, int count) {
    fs::create_directories(folder);
    QImage picture(4000, 3000, QImage::Format_RGB32);
    for (int n = 0; n < count; ++n) {
        picture.fill(QColor::fromHsv((n * 37) % 360, 200, 200));
        QPainter(&picture).drawEllipse(n * 30, 500, 1500, 1500);
        picture.save(QString::fromStdString((folder / ("p" + std::to_string(n) + ".jpg")).string()), "JPG", 90);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const fs::path folder = fs::temp_directory_path() / ("thumbbench-" + std::to_string(platform::currentProcessId()));
    makeFixtures(folder, count);

    QElapsedTimer timer;
    timer.start();
    int made = 0;
    for (int n = 0; n < count; ++n) made += panel::pictureThumbnail(folder / ("p" + std::to_string(n) + ".jpg")) ? 1 : 0;
    const double ours = static_cast<double>(timer.elapsed());

    timer.restart();
    int scaled = 0;
    for (int n = 0; n < count; ++n) {
        const auto in = folder / ("p" + std::to_string(n) + ".jpg");
        const auto child = platform::spawnProcess("ffmpeg", {"-loglevel", "error", "-y", "-i", in.string(), "-vf",
                                                             "scale=200:150", (folder / "out.bmp").string()});
        if (child && platform::waitForChildExit(child.pid, std::chrono::seconds(60)) == 0) ++scaled;
    }
    const double theirs = static_cast<double>(timer.elapsed());
    std::printf("%d pictures of 4000 x 3000: scaled decoding %.1f ms each (%d made), ffmpeg %.1f ms each (%d made)\n",
                count, ours / count, made, theirs / count, scaled);
    fs::remove_all(folder);
    return made == count ? 0 : 1;
}
