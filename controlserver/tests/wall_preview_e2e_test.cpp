// The wall picture end to end on a real X server with a wall of monitors (skipped
// where Xorg cannot start): the real host and control server run on it, a
// console starts a preview on a connection of its own, and what the frames
// carry, decoded by the ffmpeg command, is what was painted on the wall.
#include "controlserver/tests/wall_e2e_rig.h"

#include <memory>

#include "controlserver/preview_frames.h"
#include "testsupport/row_name.h"
#include "testsupport/test_wall.h"
#include "testsupport/x_canvas.h"

using namespace csrvtest;
using namespace std::chrono_literals;

namespace {

// One colour per monitor, row by row.
constexpr uint32_t kColours[4] = {0x00C02020, 0x0020C020, 0x002020C0, 0x00C0C020};
constexpr int kColourTolerance = 24;
constexpr int kFramesKept = 6;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

// A binary PPM as ffmpeg writes it: "P6", width, height, 255, then the pixels.
std::optional<Picture> readPpm(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int max = 0;
    Picture p;
    if (!(in >> magic >> p.width >> p.height >> max) || magic != "P6" || max != 255) return std::nullopt;
    in.get();
    p.rgb.resize(size_t(p.width) * p.height * 3);
    if (!in.read(reinterpret_cast<char*>(p.rgb.data()), static_cast<std::streamsize>(p.rgb.size()))) return std::nullopt;
    return p;
}

// The mean colour of the middle half (each way) of one monitor's part of the picture.
std::array<int, 3> meanOfMonitor(const Picture& p, int columns, int rows, int column, int row) {
    const int w = p.width / columns, h = p.height / rows;
    std::array<long, 3> sum{};
    long n = 0;
    for (int y = row * h + h / 4; y < row * h + 3 * h / 4; ++y)
        for (int x = column * w + w / 4; x < column * w + 3 * w / 4; ++x, ++n)
            for (int c = 0; c < 3; ++c) sum[c] += p.rgb[(size_t(y) * p.width + x) * 3 + c];
    return {int(sum[0] / n), int(sum[1] / n), int(sum[2] / n)};
}

struct PreviewRow {
    std::string name;
    int columns, rows, monitorWidth, monitorHeight;
    uint16_t sub;  // Value_n16 of the 801: 0 main picture, else the sub picture
    int width;     // of the picture
    int height;
};

class RealWallPreview : public WallE2E, public ::testing::WithParamInterface<PreviewRow> {
protected:
    void SetUp() override {
        WallE2E::SetUp();
        if (IsSkipped()) return;
        const auto& row = GetParam();
        wall_ = std::make_unique<testsupport::TestWall>(row.columns, row.rows, row.monitorWidth, row.monitorHeight);
        if (!wall_->started()) GTEST_SKIP() << wall_->failure();
        startHost(wall_->display());
    }
    // One window per monitor in its colour, above whatever the host shows.
    void paintWall(testsupport::XCanvas& canvas) {
        const auto& row = GetParam();
        for (int i = 0; i < row.columns * row.rows; ++i) {
            const testsupport::CanvasRect r{(i % row.columns) * row.monitorWidth, (i / row.columns) * row.monitorHeight,
                                            row.monitorWidth, row.monitorHeight};
            ASSERT_NE(canvas.showWindow(r, kColours[i % 4]), 0u);
        }
    }
    // The H.264 of the frames, decoded to its first picture by the ffmpeg command.
    std::optional<Picture> decodeFirst(const Bytes& stream) {
        const auto h264 = tree_.path() / "preview.h264", ppm = tree_.path() / "first.ppm";
        std::ofstream(h264, std::ios::binary).write(reinterpret_cast<const char*>(stream.data()),
                                                   static_cast<std::streamsize>(stream.size()));
        const auto ffmpeg = platform::spawnProcess(
            "ffmpeg", {"-nostdin", "-v", "error", "-f", "h264", "-i", h264.string(), "-frames:v", "1", "-f", "image2",
                       "-c:v", "ppm", ppm.string()});
        if (!ffmpeg) return std::nullopt;
        const auto code = platform::waitForChildExit(ffmpeg.pid, 30s);
        if (!code) platform::endProcess(ffmpeg.pid, 2s);
        if (code != 0) return std::nullopt;
        return readPpm(ppm);
    }
    std::unique_ptr<testsupport::TestWall> wall_;
};

TEST_P(RealWallPreview, FramesShowWhatIsOnTheWall) {
    const auto& row = GetParam();
    auto answer = loginAnswer(user_, password_);
    ASSERT_TRUE(answer);
    const auto reply = parseLoginReply(answer->reply, true);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->desktop,
              (std::array<int32_t, 4>{0, 0, row.columns * row.monitorWidth, row.rows * row.monitorHeight}));
    auto& console = answer->stream;
    ASSERT_TRUE(console.sendAll(head(kMainSession, 4, kMessageHeadSize)));
    testsupport::XCanvas canvas{wall_->display()};
    ASSERT_TRUE(canvas.opened());
    paintWall(canvas);

    auto preview = testsupport::PlainStream::connectTo(kConsolePort);
    ASSERT_TRUE(preview);
    auto start = withLogin(kMainCommand, 801, 32, reply->loginId);
    putU16(start, 18, row.sub);
    ASSERT_TRUE(preview.sendAll(start));

    Bytes h264;
    for (int n = 0; n < kFramesKept; ++n) {
        const auto headBytes = preview.readExactly(csrv::kFrameHeadSize, 15s);
        ASSERT_TRUE(headBytes) << "frame " << n;
        const auto frame = csrv::REncodedFrameHead::read(*headBytes);
        ASSERT_TRUE(frame);
        ASSERT_EQ(frame->Magic_u32, csrv::kFrameHeadMagic);
        if (n == 0) EXPECT_EQ(frame->FrameType_u8, csrv::kFrameTypeKey) << "the stream starts at a key frame";
        EXPECT_EQ(frame->EncodeKind_u8, 0);
        EXPECT_EQ(frame->PicWidth_u16, row.width);
        EXPECT_EQ(frame->PicHeight_u16, row.height);
        ASSERT_GT(frame->Size_n32, static_cast<int32_t>(csrv::kFrameHeadSize));
        const auto data = preview.readExactly(static_cast<size_t>(frame->Size_n32) - csrv::kFrameHeadSize, 5s);
        ASSERT_TRUE(data);
        h264.insert(h264.end(), data->begin(), data->end());
        ASSERT_TRUE(console.sendAll(head(kMainSession, 5, kMessageHeadSize)));
    }

    const auto picture = decodeFirst(h264);
    ASSERT_TRUE(picture) << "ffmpeg did not decode the stream";
    EXPECT_EQ(picture->width, row.width);
    EXPECT_EQ(picture->height, row.height);
    for (int i = 0; i < row.columns * row.rows; ++i) {
        const auto mean = meanOfMonitor(*picture, row.columns, row.rows, i % row.columns, i / row.columns);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(mean[c], int(kColours[i % 4] >> (16 - 8 * c) & 0xFF), kColourTolerance)
                << "monitor " << i + 1 << " channel " << c;
    }
}

// The picture size rule: the long side 1280 (288 for the sub picture), the
// other in proportion, cut to a multiple of 16.
INSTANTIATE_TEST_SUITE_P(Pictures, RealWallPreview,
                         ::testing::Values(PreviewRow{"Main", 2, 2, 960, 540, 0, 1280, 720},
                                           PreviewRow{"Sub", 2, 2, 960, 540, 1, 288, 160},
                                           PreviewRow{"MainOfFourK", 2, 2, 1920, 1080, 0, 1280, 720},
                                           PreviewRow{"HeightCutToSixteen", 2, 2, 900, 500, 0, 1280, 704},
                                           PreviewRow{"TallWall", 1, 2, 720, 1280, 0, 352, 1280}),
                         testsupport::RowName{});

}  // namespace
