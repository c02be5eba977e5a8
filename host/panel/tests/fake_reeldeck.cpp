// Stands in for the thumbnail maker in tests. Its one argument is
// ";<caption>;<full video path>;"; every start is logged to reeldeck.log
// beside it. What it does follows the video's name: "writes..." writes the
// .bmp and .txt, "claims..." holds the caption's window and writes nothing,
// anything else shows no window and writes nothing.
#include <QCoreApplication>
#include <QImage>
#include <QObject>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/presence.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const fs::path self = fs::absolute(argv[0]);
    const std::string line = argc > 1 ? argv[1] : "";
    std::ofstream(self.parent_path() / "reeldeck.log", std::ios::app) << line << "\n";
    const auto second = line.find(';', 1);
    if (line.size() < 3 || line[0] != ';' || second == std::string::npos) return 2;
    const std::string caption = line.substr(1, second - 1);
    const fs::path video = line.substr(second + 1, line.size() - second - 2);
    const auto name = video.filename().string();
    if (name.starts_with("writes")) {
        const auto ext = video.parent_path() / "Ext";
        fs::create_directories(ext);
        std::u16string info = u"00:01:05 640x480 25fps";
        std::ofstream(ext / (name + ".txt"), std::ios::binary)
            .write(reinterpret_cast<const char*>(info.data()), static_cast<std::streamsize>(info.size() * 2));
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::red);
        picture.save(QString::fromStdString((ext / (name + ".bmp")).string()), "BMP");
        return 0;
    }
    QObject target;
    std::optional<platform::WindowPresence> window;
    if (name.starts_with("claims")) window = platform::WindowPresence::claim(caption, &target);
    std::this_thread::sleep_for(std::chrono::seconds(120));
    return 0;
}
