// The real reeldeck against the fake host, on ffmpeg-made fixtures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"
#include "players/media/reeldeck/thumbnail_maker.h"
#include "testsupport/fake_peers.h"
#include "testsupport/player_fixtures.h"
#include "testsupport/private_network.h"
#include "testsupport/scratch.h"

namespace reeldeck {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Written once per test binary: ffmpeg is slow under load.
fs::path ffmpegFixture(const std::string& name, const std::string& args) {
    // Static, so the folder and the files in it outlast the single tests, whose own folders go
    // with them.
    static testsupport::ScratchDir dir;
    static std::mutex lock;
    static std::map<std::string, fs::path> made;
    std::lock_guard guard(lock);
    // The name alone is the key: a second call with the same name gets the first file, whatever
    // its args say. Other arguments need another name.
    if (const auto found = made.find(name); found != made.end()) return found->second;
    const fs::path path = dir.path() / name;
    const std::string command =
        "timeout 120 ffmpeg -hide_banner -loglevel error -nostdin -y " + args + " '" + path.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    made.emplace(name, path);
    return path;
}

// A grey 1080p clip of 2 s, stream-copied in a loop to 1 h 2 min 3 s: small on disk.
fs::path longHd() {
    const fs::path clip = ffmpegFixture(
        "grey_2s.mp4", "-f lavfi -i color=c=gray:size=1920x1080:rate=25 -t 2 -c:v libx264 -preset ultrafast -g 50");
    // 3723 s is 3600 + 2 * 60 + 3, which the text must show as 01:02:03. Copying the stream
    // repeats the encoded packets instead of encoding an hour of video.
    return ffmpegFixture("grey_1h02m03s.mp4", "-stream_loop -1 -i '" + clip.string() + "' -c copy -t 3723");
}

// Black with a white bar from x 80 to 95 over the whole height.
fs::path barQcif() {
    // ffv1 is lossless, so the edges of the bar reach the decoder as sharp as they were drawn.
    return ffmpegFixture("bar_176x144.mkv",
                         "-f lavfi -i color=c=black:size=176x144:rate=25,"
                         "drawbox=x=80:y=0:w=16:h=144:color=white:t=fill -t 2 -c:v ffv1 -pix_fmt yuv420p");
}

// The same once-only rule for the engine's shared fixtures, keyed by their kind. The lock is held
// while a file is made, so two callers cannot make the same one.
fs::path playerFixture(playertest::Fixture which) {
    static testsupport::ScratchDir dir;
    static std::mutex lock;
    static std::map<playertest::Fixture, fs::path> made;
    std::lock_guard guard(lock);
    auto found = made.find(which);
    if (found == made.end()) found = made.emplace(which, playertest::makeFixture(dir.path(), which)).first;
    return found->second;
}

// Gives each test its own depot folder with an Ext folder inside, a host to start when wanted, and
// a way to run the real program and look at what it left.
class ReeldeckProgram : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // Without a private network the test counts as skipped, not failed, and its body does not
        // run.
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
        fs::create_directory(dir_.path() / "Ext");
    }
    void startHost() {
        // Replaces a host left from an earlier call, so a test can start one again for each of its
        // rows.
        host_.emplace(testsupport::fakeHostRole());
        ASSERT_TRUE(host_->ok());
    }
    // The video copied (or linked) into this case's depot folder.
    fs::path place(const fs::path& video) {
        // The output paths come from the link's own folder and name, so the files land in this
        // test's Ext and not beside the shared fixture.
        const fs::path placed = dir_.path() / video.filename();
        fs::create_symlink(video, placed);
        return placed;
    }
    // The whole line goes as one argument, so blanks in it survive. nullopt means the program did
    // not start or ran past the timeout, and a comparison with 0 fails for both.
    std::optional<int> run(const std::string& line, std::chrono::milliseconds timeout = 60s) {
        const auto child = platform::spawnProcess(REELDECK, {line});
        if (!child) return std::nullopt;
        const auto code = platform::waitForChildExit(child.pid, timeout);
        // A child still running at the timeout is ended, so it cannot write into the folder of a
        // test that has moved on.
        if (!code) platform::endProcess(child.pid, 2s);
        return code;
    }
    std::vector<uint8_t> read(const fs::path& path) {
        return platform::readFile(path, 1 << 20).bytes;
    }
    std::vector<fs::path> extFiles() {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(dir_.path() / "Ext")) files.push_back(entry.path());
        return files;
    }
    testsupport::ScratchDir dir_;
    // Empty until startHost(), which lets a test run the program with no host at all.
    std::optional<testsupport::FakePeer> host_;
};

// The reverse of utf16leBytes. An odd last byte is dropped, so tests that care about the exact
// length check the byte count too.
std::u16string textOf(const std::vector<uint8_t>& bytes) {
    std::u16string text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) text += static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
    return text;
}

int32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
}

TEST_F(ReeldeckProgram, AnHourLong1080pVideoGivesItsTextAndA192x128Bitmap) {
    startHost();
    const fs::path video = place(longHd());
    EXPECT_EQ(run(";kwxThumb_1;" + video.string() + ";"), 0);
    const auto paths = thumbnailPaths(video);
    const auto text = read(paths.text);
    // The 24 characters take two bytes each.
    EXPECT_EQ(text.size(), 48u);  // no byte-order mark, no terminator
    EXPECT_EQ(textOf(text), u"01:02:03 1920x1080 25fps");
    const auto bitmap = read(paths.bitmap);
    ASSERT_EQ(bitmap.size(), 73782u);
    // The text names the video's own size, the bitmap the reduced one. The box is filled on both
    // sides: keeping 16:9 would have given 108 rows instead of 128.
    EXPECT_EQ(le32(bitmap, 18), 192);
    EXPECT_EQ(le32(bitmap, 22), 128);
    // Grey everywhere: no green or pink rows from misread planes.
    for (size_t at = 54; at < bitmap.size(); at += 997)
        EXPECT_NEAR(bitmap[at], 128, 12) << "byte " << at;
}

TEST_F(ReeldeckProgram, ASmallPictureIsNeverEnlargedAndKeepsItsBarVertical) {
    startHost();
    const fs::path video = place(barQcif());
    EXPECT_EQ(run(";kwxThumb_2;" + video.string() + ";"), 0);
    const auto paths = thumbnailPaths(video);
    EXPECT_EQ(textOf(read(paths.text)), u"00:00:02 176x144 25fps");
    const auto bitmap = read(paths.bitmap);
    // Each side is limited by itself: 176 is below 192 and stays, 144 is above 128 and shrinks.
    ASSERT_EQ(le32(bitmap, 18), 176);
    ASSERT_EQ(le32(bitmap, 22), 128);
    const size_t rowBytes = bitmapRowBytes(176);
    ASSERT_EQ(bitmap.size(), 54 + rowBytes * 128);
    // Column 88 is in the middle of the bar and column 40 is far from it. Black and white come out
    // near 16 and 235, as the luma range is not stretched, so the limits 40 and 200 leave room for
    // small scaling errors.
    for (int row = 0; row < 128; ++row) {
        EXPECT_GT(bitmap[54 + row * rowBytes + 3 * 88], 200) << "row " << row;
        EXPECT_LT(bitmap[54 + row * rowBytes + 3 * 40], 40) << "row " << row;
    }
}

// One run that must leave nothing behind. With lineWhole false the last semicolon is missing and
// the parser refuses the line.
struct NothingRow {
    const char* name;
    std::optional<playertest::Fixture> fixture;  // nullopt: the bar clip
    bool host;
    bool lineWhole;
};

TEST_F(ReeldeckProgram, FailedRunsWriteNothingAndEndWithZero) {
    const NothingRow rows[] = {
        {"no host", std::nullopt, false, true},
        {"line without its last field", std::nullopt, true, false},
        {"sound only", playertest::Fixture::AudioOnly, true, true},
        {"not media", playertest::Fixture::Text, true, true},
        {"cut before its index", playertest::Fixture::Truncated, true, true},
        {"zeros under a video name", playertest::Fixture::ZeroH264, true, true},
    };
    for (const NothingRow& row : rows) {
        if (row.host) startHost();
        else host_.reset();
        const fs::path source = row.fixture ? playerFixture(*row.fixture) : barQcif();
        // Named after the row and with the fixture's extension, so every row has a file of its own
        // in the one depot folder.
        const fs::path video = dir_.path() / (std::string(row.name) + source.extension().string());
        fs::copy_file(source, video);
        const std::string line = row.lineWhole ? ";kwxThumb;" + video.string() + ";" : ";kwxThumb;" + video.string();
        // Exit code 0 says nothing about success here; what tells a failed run is the empty Ext
        // folder checked next.
        EXPECT_EQ(run(line, 40s), 0) << row.name;
        EXPECT_TRUE(extFiles().empty()) << row.name;
        host_.reset();
    }
}

// In the process, with no wait: the picture never comes in time.
TEST_F(ReeldeckProgram, NoPictureWithinTheWaitLeavesNoFiles) {
    startHost();
    const fs::path video = place(barQcif());
    // With zero wait steps the polling loop is not entered and the player is closed right after
    // the seek was asked for.
    EXPECT_EQ(makeThumbnail({"kwxThumb", video}, {0, 10ms}), EMakerResult::NoPicture);
    EXPECT_TRUE(extFiles().empty());
    // The same clip with the default timings gives both files, so the missing wait caused the
    // first result and not the video.
    EXPECT_EQ(makeThumbnail({"kwxThumb", video}), EMakerResult::Written);
    EXPECT_EQ(extFiles().size(), 2u);
}

}  // namespace
}  // namespace reeldeck
