// The wall picture end to end on a real X server with a wall of monitors (skipped
// where Xorg cannot start): the real host and control server run on it, a
// console starts a preview on a connection of its own, and what the frames
// carry, decoded by the ffmpeg command, is what was painted on the wall.
#include "controlserver/tests/wall_e2e_rig.h"

#include <memory>

#include "controlserver/preview/preview_frames.h"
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

struct WallShape {
    int columns, rows, monitorWidth, monitorHeight;
};

struct Frames {
    std::vector<csrv::REncodedFrameHead> heads;
    Bytes h264;  // the frames' data, one after the other
};

// count frames of a stream, each acknowledged on it as the consoles do;
// nullopt when one does not come whole.
std::optional<Frames> readFrames(testsupport::PlainStream& s, int count) {
    Frames frames;
    for (int n = 0; n < count; ++n) {
        const auto headBytes = s.readExactly(csrv::kFrameHeadSize, 60s);
        if (!headBytes) return std::nullopt;
        const auto head = csrv::REncodedFrameHead::read(*headBytes);
        if (!head || head->Magic_u32 != csrv::kFrameHeadMagic ||
            head->Size_n32 <= static_cast<int32_t>(csrv::kFrameHeadSize))
            return std::nullopt;
        const auto data = s.readExactly(static_cast<size_t>(head->Size_n32) - csrv::kFrameHeadSize, 30s);
        if (!data || !s.sendAll(csrvtest::head(kMainForward, 6001, kMessageHeadSize))) return std::nullopt;
        frames.heads.push_back(*head);
        frames.h264.insert(frames.h264.end(), data->begin(), data->end());
    }
    return frames;
}

class WallOnDisplay : public WallE2E {
protected:
    void startOn(const WallShape& shape) {
        shape_ = shape;
        wall_ = std::make_unique<testsupport::TestWall>(shape.columns, shape.rows, shape.monitorWidth,
                                                        shape.monitorHeight);
        if (!wall_->started()) GTEST_SKIP() << wall_->failure();
        startHost(wall_->display());
        canvas_ = std::make_unique<testsupport::XCanvas>(wall_->display());
        ASSERT_TRUE(canvas_->opened());
    }
    int monitors() const { return shape_.columns * shape_.rows; }
    testsupport::CanvasRect monitorRect(int i) const {
        return {(i % shape_.columns) * shape_.monitorWidth, (i / shape_.columns) * shape_.monitorHeight,
                shape_.monitorWidth, shape_.monitorHeight};
    }
    // One window per monitor in its colour (shifted by some monitors), above
    // whatever the host shows and what was painted before.
    void paintWall(int shift = 0) {
        for (int i = 0; i < monitors(); ++i)
            ASSERT_NE(canvas_->showWindow(monitorRect(i), kColours[(i + shift) % 4]), 0u);
    }
    // A ready console (its login stream and reply), or nullopt.
    std::optional<std::pair<testsupport::PlainStream, LoginReply>> readyLogin() {
        auto answer = loginAnswer(user_, password_);
        if (!answer) return std::nullopt;
        auto reply = parseLoginReply(answer->reply, true);
        if (!reply || !answer->stream.sendAll(head(kMainSession, 4, kMessageHeadSize))) return std::nullopt;
        return std::pair{std::move(answer->stream), std::move(*reply)};
    }
    testsupport::PlainStream startPreview(uint64_t loginId, uint16_t sub = 0) {
        auto preview = testsupport::PlainStream::connectTo(kConsolePort);
        auto start = withLogin(kMainCommand, 801, 32, loginId);
        putU16(start, 18, sub);
        EXPECT_TRUE(preview && preview.sendAll(start));
        return preview;
    }
    // The H.264 of the frames, decoded by the ffmpeg command to its first picture or its last.
    std::optional<Picture> decode(const Bytes& stream, bool last = false) {
        const auto h264 = tree_.path() / "preview.h264", ppm = tree_.path() / "first.ppm";
        fs::remove(ppm);
        std::ofstream(h264, std::ios::binary).write(reinterpret_cast<const char*>(stream.data()),
                                                   static_cast<std::streamsize>(stream.size()));
        const auto ffmpeg = platform::spawnProcess(
            "ffmpeg", {"-nostdin", "-v", "error", "-f", "h264", "-i", h264.string(), last ? "-update" : "-frames:v",
                       "1", "-f", "image2", "-c:v", "ppm", ppm.string()});
        if (!ffmpeg) return std::nullopt;
        const auto code = platform::waitForChildExit(ffmpeg.pid, 30s);
        if (!code) platform::endProcess(ffmpeg.pid, 2s);
        if (code != 0) return std::nullopt;
        return readPpm(ppm);
    }
    // Expects the picture to show the monitors of the part of the wall it covers.
    void expectColours(const Picture& p, int columns, int rows, int firstMonitor, int shift = 0) {
        for (int i = 0; i < columns * rows; ++i) {
            const int monitor = firstMonitor + (i / columns) * shape_.columns + i % columns;
            const auto mean = meanOfMonitor(p, columns, rows, i % columns, i / columns);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(mean[c], int(kColours[(monitor + shift) % 4] >> (16 - 8 * c) & 0xFF), kColourTolerance)
                    << "monitor " << monitor + 1 << " channel " << c;
        }
    }

    WallShape shape_{};
    std::unique_ptr<testsupport::TestWall> wall_;
    std::unique_ptr<testsupport::XCanvas> canvas_;
};

struct PreviewRow {
    std::string name;
    WallShape wall;
    uint16_t sub;  // Value_n16 of the 801: 0 main picture, else the sub picture
    int width;     // of the picture
    int height;
};

class RealWallPreview : public WallOnDisplay, public ::testing::WithParamInterface<PreviewRow> {
protected:
    void SetUp() override {
        WallOnDisplay::SetUp();
        if (!IsSkipped()) startOn(GetParam().wall);
    }
};

TEST_P(RealWallPreview, FramesShowWhatIsOnTheWall) {
    const auto& row = GetParam();
    auto console = readyLogin();
    ASSERT_TRUE(console);
    EXPECT_EQ(console->second.desktop, (std::array<int32_t, 4>{0, 0, row.wall.columns * row.wall.monitorWidth,
                                                                row.wall.rows * row.wall.monitorHeight}));
    paintWall();
    auto preview = startPreview(console->second.loginId, row.sub);
    const auto frames = readFrames(preview, kFramesKept);
    ASSERT_TRUE(frames);
    EXPECT_EQ(frames->heads[0].FrameType_u8, csrv::kFrameTypeKey) << "the stream starts at a key frame";
    for (const auto& head : frames->heads) {
        EXPECT_EQ(head.EncodeKind_u8, 0);
        EXPECT_EQ(head.PicWidth_u16, row.width);
        EXPECT_EQ(head.PicHeight_u16, row.height);
    }
    // The last picture: on a busy machine the painted windows may reach the
    // screen after the first capture.
    const auto picture = decode(frames->h264, true);
    ASSERT_TRUE(picture) << "ffmpeg did not decode the stream";
    EXPECT_EQ(picture->width, row.width);
    EXPECT_EQ(picture->height, row.height);
    expectColours(*picture, row.wall.columns, row.wall.rows, 0);
}

// The picture size rule: the long side 1280 (288 for the sub picture), the
// other in proportion, cut to a multiple of 16.
INSTANTIATE_TEST_SUITE_P(Pictures, RealWallPreview,
                         ::testing::Values(PreviewRow{"Main", {2, 2, 960, 540}, 0, 1280, 720},
                                           PreviewRow{"Sub", {2, 2, 960, 540}, 1, 288, 160},
                                           PreviewRow{"MainOfFourK", {2, 2, 1920, 1080}, 0, 1280, 720},
                                           PreviewRow{"HeightCutToSixteen", {2, 2, 900, 500}, 0, 1280, 704},
                                           PreviewRow{"TallWall", {1, 2, 720, 1280}, 0, 352, 1280}),
                         testsupport::RowName{});

class RealWallStreams : public WallOnDisplay {
protected:
    void SetUp() override {
        WallOnDisplay::SetUp();
        if (IsSkipped()) return;
        startOn({2, 2, 960, 540});
        if (IsSkipped() || HasFatalFailure()) return;
        auto c = readyLogin();
        ASSERT_TRUE(c);
        login_ = std::move(c->first);
        loginId_ = c->second.loginId;
        paintWall();
    }
    testsupport::PlainStream login_;
    uint64_t loginId_ = 0;
};

TEST_F(RealWallStreams, ASecondPreviewClosesTheFirstAndStartsAtAKeyFrame) {
    auto first = startPreview(loginId_);
    ASSERT_TRUE(readFrames(first, 2));
    auto second = startPreview(loginId_);
    const auto frames = readFrames(second, 2);
    ASSERT_TRUE(frames);
    EXPECT_EQ(frames->heads[0].FrameType_u8, csrv::kFrameTypeKey);
    EXPECT_TRUE(first.seesClose(5s)) << "the older preview stays open";
}

// The stream follows the wall: what is painted later shows in later frames.
TEST_F(RealWallStreams, APreviewFollowsWhatChangesOnTheWall) {
    auto preview = startPreview(loginId_);
    ASSERT_TRUE(readFrames(preview, 2));
    paintWall(1);
    // About two seconds of frames from the new picture on.
    const auto frames = readFrames(preview, 24);
    ASSERT_TRUE(frames);
    const auto picture = decode(frames->h264, true);
    ASSERT_TRUE(picture) << "ffmpeg did not decode the stream";
    expectColours(*picture, 2, 2, 0, 1);
}

// The encoder puts out a key frame at least every 24 frames (two seconds at
// 12 per second), so a console that fell behind soon finds one.
TEST_F(RealWallStreams, KeyFramesComeAtLeastEveryTwentyFourFrames) {
    auto preview = startPreview(loginId_);
    const auto frames = readFrames(preview, 40);
    ASSERT_TRUE(frames);
    std::vector<int> keyCounts;
    for (const auto& head : frames->heads)
        if (head.FrameType_u8 == csrv::kFrameTypeKey) keyCounts.push_back(head.Count_u8);
    ASSERT_GE(keyCounts.size(), 2u);
    EXPECT_EQ(keyCounts[0], frames->heads[0].Count_u8);
    EXPECT_LE((keyCounts[1] - keyCounts[0] + 256) % 256, 24);
}

// Frames are shared by the senders of every preview: one console going in
// the middle of its stream leaves the others' frames whole.
TEST_F(RealWallStreams, OtherPreviewsGoOnWhenAConsoleGoesMidStream) {
    auto other = readyLogin();
    ASSERT_TRUE(other);
    auto going = startPreview(loginId_);
    auto goingSub = startPreview(loginId_, 1);
    auto staying = startPreview(other->second.loginId);
    ASSERT_TRUE(readFrames(going, 1));
    ASSERT_TRUE(readFrames(goingSub, 1));
    ASSERT_TRUE(readFrames(staying, 1));
    going.close();
    login_.close();
    const auto frames = readFrames(staying, 12);
    ASSERT_TRUE(frames) << "the staying console's stream broke off";
    for (const auto& head : frames->heads) EXPECT_EQ(head.PicWidth_u16, 1280);
    const auto again = readyLogin();
    EXPECT_TRUE(again) << "the server no longer takes logins";
}

// 555 of a logged-in console moves the wall PC's pointer to the place it names.
TEST_F(RealWallStreams, RemoteMouseInputMovesThePointer) {
    auto move = withLogin(kMainCommand, 555, 72, loginId_);
    move[3] = 1;  // Kind: move only
    putI32(move, 64, 1234);
    putI32(move, 68, 567);
    ASSERT_TRUE(login_.sendAll(move));
    EXPECT_TRUE(testsupport::waitFor([&] { return canvas_->pointer() == std::pair{1234, 567}; }, 5s))
        << "the pointer stands at " << canvas_->pointer().value_or(std::pair{-1, -1}).first << ","
        << canvas_->pointer().value_or(std::pair{-1, -1}).second;
}

// 553 on a side connection: the grant names the range, frames of the
// bottom-right monitor follow, and 554 with that id on the login's connection
// ends them.
TEST_F(RealWallStreams, ARemoteViewShowsItsRangeUntilClosed) {
    auto view = testsupport::PlainStream::connectTo(kConsolePort);
    ASSERT_TRUE(view);
    auto request = withLogin(kMainCommand, 553, 56, loginId_);
    putU64(request, 32, 0);
    const auto r = monitorRect(3);
    putI32(request, 40, r.left), putI32(request, 44, r.top);
    putI32(request, 48, r.left + r.width), putI32(request, 52, r.top + r.height);
    ASSERT_TRUE(view.sendAll(request));
    const auto grant = view.readExactly(32, 10s);
    ASSERT_TRUE(grant);
    const auto h = RMessageHead_Head::read(*grant);
    EXPECT_EQ(h->SubType_e16, 553);
    EXPECT_EQ(h->Sender_e16, kComponentControlServer);
    EXPECT_EQ(h->Recevier_e16, kComponentMultiConsole);
    const uint64_t rangeId = u64At(*grant, 24);
    EXPECT_NE(rangeId, 0u);

    const auto frames = readFrames(view, 3);
    ASSERT_TRUE(frames);
    EXPECT_EQ(frames->heads[0].FrameType_u8, csrv::kFrameTypeKey);
    const auto picture = decode(frames->h264);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, frames->heads[0].PicWidth_u16);
    EXPECT_EQ(picture->height, frames->heads[0].PicHeight_u16);
    expectColours(*picture, 1, 1, 3);

    ASSERT_TRUE(login_.sendAll(withLogin(kMainCommand, 554, 32, rangeId)));
    // What was queued may still come; then the view goes quiet or closes.
    const uint64_t until = platform::GetTickCount64() + 10000;
    bool quiet = false;
    while (!quiet && platform::GetTickCount64() < until) quiet = !view.readExactly(1, 1500ms);
    EXPECT_TRUE(quiet) << "frames go on after the close";
}

}  // namespace
