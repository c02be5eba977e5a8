#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/base/player_exit.h"
#include "platform/presence.h"
#include "platform/process.h"
#include "players/small/pictureplayer/tests/fake_picture_host.h"
#include "testsupport/private_network.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"

namespace pictureplayer {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

QImage redPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(0xffff0000);
    return image;
}

std::string lineFor(const std::string& caption, const std::string& window, const fs::path& file) {
    return "\"" PICTUREPLAYER "\" " + caption + ";" + window + ";" + file.string() + ";5;6;";
}

platform::SpawnResult startPlayer(const std::string& line) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return platform::spawnProcess(PICTUREPLAYER, {line}, fs::path(PICTUREPLAYER).parent_path());
}

class PictureProgram : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
        testsupport::coreApp();
        host_.emplace();  // only now: its names and port belong to this case's network
        ASSERT_TRUE(host_->ok());
    }
    std::optional<testing::FakePictureHost> host_;
    testsupport::ScratchDir dir_;
};

// Without a viewer window the picture is loaded, the caption held, and the
// host hears nothing: the cache shows the load, a second start reuses it.
TEST_F(PictureProgram, WindowOneLoadsAndSendsNoHeartbeat) {
    const fs::path photo = dir_.path() / "photo.JPG";
    ASSERT_TRUE(redPicture(64, 48).save(QString::fromStdString(photo.string()), "JPG"));
    const fs::path cache = dir_.path() / "Ext" / "photo.JPG.s.bmp";
    std::optional<fs::file_time_type> firstWrite;
    for (int start = 0; start < 2; ++start) {
        const auto player = startPlayer(lineFor("kwxImageShower_41", "1", photo));
        ASSERT_TRUE(player);
        EXPECT_TRUE(testsupport::waitFor([&] { return platform::isWindowPresent("kwxImageShower_41"); }, 20s));
        // Made right after the picture is shown.
        ASSERT_TRUE(testsupport::waitFor([&] { return fs::exists(cache); }, 20s));
        if (!firstWrite) {
            // An hour back, so a rewrite shows even within the file system's time grain.
            firstWrite = fs::last_write_time(cache) - 1h;
            fs::last_write_time(cache, *firstWrite);
        } else {
            EXPECT_EQ(fs::last_write_time(cache), *firstWrite) << "the cache was made again";
        }
        EXPECT_FALSE(host_->next(1500ms)) << "a heartbeat without a viewer window";
        EXPECT_TRUE(platform::isProcessRunning(player.pid));
        EXPECT_TRUE(platform::endProcess(player.pid, 5s));
    }
}

struct EndCase {
    const char* name;
    const char* window;     // nullptr: the line lacks its last separator
    const char* file;       // in the case's folder
    const char* contents;   // nullptr: the file is missing
    int code;               // a picture that does not load tells its host not to start it again
};

const EndCase kEnds[] = {
    {"LastSeparatorMissing", nullptr, "a.png", nullptr, 0},
    {"WindowZero", "0", "a.png", nullptr, 0},
    {"CorruptPicture", "1", "broken.jpg", "\xff\xd8\xff\xe0 cut short", common::kExitCannotShow},
    {"CorruptPlainPicture", "1", "broken.bmp", "BM nothing", common::kExitCannotShow},
    {"MissingPicture", "1", "gone.png", nullptr, common::kExitCannotShow},
    {"EmptyPicture", "1", "empty.png", "", common::kExitCannotShow},
};

class PictureProgramEnds : public PictureProgram, public ::testing::WithParamInterface<EndCase> {};

TEST_P(PictureProgramEnds, CleanlyWithoutAWindow) {
    const EndCase& c = GetParam();
    const fs::path file = dir_.path() / c.file;
    if (c.contents) std::ofstream(file) << c.contents;
    std::string line = lineFor("kwxImageShower_42", c.window ? c.window : "1", file);
    if (!c.window) line.pop_back();
    const auto player = startPlayer(line);
    ASSERT_TRUE(player);
    bool windowSeen = false;
    std::optional<int> code;
    testsupport::waitFor(
        [&] {
            windowSeen = windowSeen || platform::isWindowPresent("kwxImageShower_42");
            code = platform::waitForChildExit(player.pid, 0ms);
            return code.has_value();
        },
        20s);
    if (!code) platform::endProcess(player.pid, 2s);
    EXPECT_EQ(code, c.code);
    EXPECT_FALSE(windowSeen);
    EXPECT_FALSE(fs::exists(dir_.path() / "Ext" / (std::string(c.file) + ".s.bmp")));
}
INSTANTIATE_TEST_SUITE_P(Lines, PictureProgramEnds, ::testing::ValuesIn(kEnds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pictureplayer
