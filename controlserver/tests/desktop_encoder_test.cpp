// The wall encoder over the stand-in media library, fed with pictures as the
// capture thread hands them over: the encoders it opens, which pictures it
// encodes for whom, key frames on request, and remote-viewed ranges that
// stream over a real TCP connection.
#include "controlserver/preview/desktop_encoder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "controlserver/tests/media_standin.h"
#include "host/core/tests/depot_rig.h"
#include "testsupport/row_name.h"
#include "testsupport/wait.h"

using namespace std::chrono_literals;
using namespace controlserver;
using testsupport::waitFor;

namespace {

struct Frame {
    std::string picture;  // "main" or "sub"
    uint16_t width, height;
    int32_t frameType;
    std::vector<uint8_t> data;
};

// The stand-in's packet: u32 frame number, u16 width, u16 height, first pixel.
uint32_t packetNumber(const std::vector<uint8_t>& p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint32_t packetPixel(const std::vector<uint8_t>& p, size_t at = 8) {
    return p[at] | p[at + 1] << 8 | p[at + 2] << 16 | uint32_t(p[at + 3]) << 24;
}

RDesktopBitmap filled(int32_t w, int32_t h, uint32_t colour) {
    RDesktopBitmap b;
    b.resize(w, h);
    for (int32_t y = 0; y < h; ++y) std::fill(b.row(y), b.row(y) + w, colour);
    return b;
}

class WallEncoder : public ::testing::Test {
protected:
    void start(common::TRect wall, mediatest::Library library = mediatest::Library::Standin) {
        standin = std::make_unique<mediatest::StandinMedia>(library);
        TDesktopEncoder::Links links;
        links.canSendMain = [this] { return takeMain.load(); };
        links.canSendSub = [this] { return takeSub.load(); };
        links.frameEncodedMain = [this](const REncoderInfo&, const uint8_t* d, uint16_t w, uint16_t h, int32_t t,
                                        int32_t n) { note("main", d, w, h, t, n); };
        links.frameEncodedSub = [this](const REncoderInfo&, const uint8_t* d, uint16_t w, uint16_t h, int32_t t,
                                       int32_t n) { note("sub", d, w, h, t, n); };
        links.startCapture = [this](uint8_t fps) {
            captureAsked = fps;
            return captureStarts.load();
        };
        encoder = std::make_unique<TDesktopEncoder>(standin->media(), wall, links);
    }
    void note(const char* picture, const uint8_t* d, uint16_t w, uint16_t h, int32_t t, int32_t n) {
        std::lock_guard lock(mutex);
        frames.push_back({picture, w, h, t, std::vector<uint8_t>(d, d + n)});
    }
    std::vector<Frame> taken() {
        std::lock_guard lock(mutex);
        return std::exchange(frames, {});
    }
    bool ready() {
        return waitFor([&] { return encoder->mainReady() && encoder->subReady(); }, 5s);
    }

    std::atomic<bool> takeMain{true}, takeSub{true}, captureStarts{true};
    std::atomic<int> captureAsked{0};
    std::unique_ptr<mediatest::StandinMedia> standin;
    std::unique_ptr<TDesktopEncoder> encoder;  // after what its links use
    std::mutex mutex;  // guards frames
    std::vector<Frame> frames;
};

TEST_F(WallEncoder, OpensMainAndSubEncodersForTheWallsPictureSizes) {
    start({0, 0, 3840, 1080});
    ASSERT_TRUE(ready());
    EXPECT_EQ(standin->openEncoders(), 2);
    const auto desktop = filled(3840, 1080, 0xFF102030);
    encoder->HandleFrameCaptured(desktop, true, {0, 0, 3840, 1080});
    const auto got = taken();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].picture, "main");
    EXPECT_EQ(got[0].width, 1280);
    EXPECT_EQ(got[0].height, 352);
    EXPECT_EQ(got[1].width, 288);
    EXPECT_EQ(got[1].height, 80);
    // The scaled picture is what went into the encoder.
    EXPECT_EQ(packetPixel(got[0].data), 0xFF102030u);
    EXPECT_EQ(packetPixel(got[1].data), 0xFF102030u);
}

TEST_F(WallEncoder, PassesTheSettingsOfAPreviewEncoder) {
    start({0, 0, 1920, 1080});
    ASSERT_TRUE(ready());
    const std::vector<std::string> names = {"width", "height", "fps", "interval", "quality",
                                            "ceiling", "format", "input", "zero latency", "hardware"};
    const int32_t want[10] = {1280, 720, 12, 24, 10, 131072, 0, 28, 1, 0};
    int32_t got[10];
    int32_t constRate = -1;
    // The stand-in numbers its encoders from 1 in creation order; the two
    // creation threads race, so look for the main one by its size.
    ASSERT_TRUE(standin->settings(1, got, constRate));
    if (got[0] != 1280) {
        ASSERT_TRUE(standin->settings(2, got, constRate));
    }
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(got[i], want[i]) << names[i];
}

struct TakeRow {
    std::string name;
    bool main, sub;
    std::vector<std::string> pictures;
};

class WhoTakes : public WallEncoder, public ::testing::WithParamInterface<TakeRow> {};

TEST_P(WhoTakes, OnlyPicturesSomeConsoleTakesAreEncoded) {
    const auto& row = GetParam();
    start({0, 0, 1920, 1080});
    ASSERT_TRUE(ready());
    takeMain = row.main;
    takeSub = row.sub;
    encoder->HandleFrameCaptured(filled(1920, 1080, 0xFF000000), true, {0, 0, 1920, 1080});
    std::vector<std::string> pictures;
    for (const auto& f : taken()) pictures.push_back(f.picture);
    EXPECT_EQ(pictures, row.pictures);
}

INSTANTIATE_TEST_SUITE_P(Consoles, WhoTakes,
                         ::testing::Values(TakeRow{"Both", true, true, {"main", "sub"}},
                                           TakeRow{"MainOnly", true, false, {"main"}},
                                           TakeRow{"SubOnly", false, true, {"sub"}},
                                           TakeRow{"Nobody", false, false, {}}),
                         testsupport::RowName{});

TEST_F(WallEncoder, AKeyFrameRequestMakesTheNextMainAndSubFramesKeyFrames) {
    start({0, 0, 1920, 1080});
    ASSERT_TRUE(ready());
    const auto desktop = filled(1920, 1080, 0xFF445566);
    encoder->HandleFrameCaptured(desktop, true, {0, 0, 1920, 1080});  // the stand-in's first is a key frame
    encoder->HandleFrameCaptured(desktop, false, {0, 0, 1920, 1080});
    encoder->ForceOutKeyFrame();
    encoder->HandleFrameCaptured(desktop, false, {0, 0, 1920, 1080});
    encoder->HandleFrameCaptured(desktop, false, {0, 0, 1920, 1080});
    std::vector<int32_t> mainTypes, subTypes;
    for (const auto& f : taken()) (f.picture == "main" ? mainTypes : subTypes).push_back(f.frameType);
    EXPECT_EQ(mainTypes, (std::vector<int32_t>{1, 0, 1, 0}));
    EXPECT_EQ(subTypes, (std::vector<int32_t>{1, 0, 1, 0}));
}

TEST_F(WallEncoder, AnUnchangedPictureIsEncodedFromTheLastScaling) {
    start({0, 0, 1920, 1080});
    ASSERT_TRUE(ready());
    encoder->HandleFrameCaptured(filled(1920, 1080, 0xFF0000FF), true, {0, 0, 1920, 1080});
    // Marked unchanged: not scaled again, so the old picture is encoded.
    encoder->HandleFrameCaptured(filled(1920, 1080, 0xFFFF0000), false, {0, 0, 1920, 1080});
    const auto got = taken();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(packetPixel(got[2].data), 0xFF0000FFu);
    EXPECT_EQ(encoder->stats().stretches, 1u);
}

TEST_F(WallEncoder, WithoutTheMediaLibraryNothingIsEncoded) {
    start({0, 0, 1920, 1080}, mediatest::Library::None);
    encoder->HandleFrameCaptured(filled(1920, 1080, 0xFF000000), true, {0, 0, 1920, 1080});
    EXPECT_FALSE(encoder->mainReady());
    EXPECT_TRUE(taken().empty());
    EXPECT_EQ(encoder->stats().stretches, 0u);
}

// A 553 request as the console server passes it on.
std::vector<uint8_t> rangeRequest(uint64_t login, uint64_t viewer, common::TRect r) {
    common::ByteWriter w;
    makeHead(kMainCommand, 553, kComponentTouchConsole, kComponentControlServer, 56).writeTo(w);
    w.u64(login);
    w.u64(viewer);
    w.i32(r.Left), w.i32(r.Top), w.i32(r.Right), w.i32(r.Bottom);
    return w.take();
}

class RemoteView : public WallEncoder {
protected:
    RRangeRequest request(common::TRect r, uint64_t login = 77) {
        return {login, 5, r, pair.connector(), rangeRequest(login, 5, r)};
    }
    depotrig::ConnectorPair pair;  // outlives the encoder, whose ranges use its connector
};

TEST_F(RemoteView, StreamsTheGrantThenFramesWithTheirHeadsAndClosesForItsOwner) {
    start({0, 0, 1920, 1080});
    ASSERT_TRUE(ready());
    takeMain = takeSub = false;
    const uint64_t id = encoder->Create_RangeEncoder(request({960, 540, 1920, 1080}));
    ASSERT_NE(id, 0u);
    EXPECT_EQ(captureAsked.load(), 12);
    EXPECT_EQ(encoder->GetRangeEncoderCount_n32p(), 1);

    const auto grant = pair.client.readExactly(32, 3s);
    ASSERT_TRUE(grant);
    const auto head = RMessageHead_Head::read(*grant);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->SubType_e16, 553);
    EXPECT_EQ(head->Head_r.Size_u32, 32u);
    EXPECT_EQ(head->Sender_e16, kComponentControlServer);
    EXPECT_EQ(head->Recevier_e16, kComponentTouchConsole);
    EXPECT_EQ(depotrig::u64At(*grant, 24), id);

    // Only the bottom right quarter is blue.
    auto desktop = filled(1920, 1080, 0xFFFF0000);
    for (int y = 540; y < 1080; ++y) std::fill(desktop.row(y) + 960, desktop.row(y) + 1920, 0xFF0000FF);
    for (int i = 0; i < 3; ++i) encoder->HandleFrameCaptured(desktop, i == 0, {0, 0, 1920, 1080});
    for (uint8_t count = 0; count < 3; ++count) {
        const auto frameHead = pair.client.readExactly(16, 3s);
        ASSERT_TRUE(frameHead);
        common::ByteReader r(*frameHead);
        EXPECT_EQ(r.u32(), 0x4B575853u);
        EXPECT_EQ(r.u8(), count == 0 ? 1 : 50);  // frame type
        EXPECT_EQ(r.u8(), count);
        EXPECT_EQ(r.u8(), 0);  // H.264
        EXPECT_EQ(r.u8(), 0);
        EXPECT_EQ(r.u16(), 960);
        EXPECT_EQ(r.u16(), 528);
        const int32_t size = r.i32();
        ASSERT_EQ(size, 16 + 12);
        const auto data = pair.client.readExactly(size - 16, 3s);
        ASSERT_TRUE(data);
        EXPECT_EQ(packetNumber(*data), count);
        EXPECT_EQ(packetPixel(*data), 0xFF0000FFu);
    }
    EXPECT_TRUE(taken().empty());

    // A console's key-frame request reaches the ranges too.
    encoder->ForceOutKeyFrame();
    encoder->HandleFrameCaptured(desktop, false, {0, 0, 1920, 1080});
    encoder->HandleFrameCaptured(desktop, false, {0, 0, 1920, 1080});
    for (const uint8_t type : {1, 50}) {
        const auto frameHead = pair.client.readExactly(16, 3s);
        ASSERT_TRUE(frameHead);
        EXPECT_EQ((*frameHead)[4], type);
        ASSERT_TRUE(pair.client.readExactly(12, 3s));
    }

    EXPECT_FALSE(encoder->Close_RangeEncoder(id, 78));  // not that login's range
    EXPECT_TRUE(encoder->Close_RangeEncoder(id, 77));
    EXPECT_FALSE(encoder->Close_RangeEncoder(id));
    EXPECT_EQ(encoder->GetRangeEncoderCount_n32p(), 0);
}

struct RefusalRow {
    std::string name;
    common::TRect range;
    bool closedConnection;
    bool captureStarts;
};

class RangeRefusal : public RemoteView, public ::testing::WithParamInterface<RefusalRow> {};

TEST_P(RangeRefusal, GivesNoRangeAndSendsNothing) {
    const auto& row = GetParam();
    start({0, 0, 1920, 1080});
    captureStarts = row.captureStarts;
    if (row.closedConnection) {
        pair.client.close();
        ASSERT_TRUE(waitFor([&] { return !pair.connector()->CheckActive(); }, 3s));
    }
    EXPECT_EQ(encoder->Create_RangeEncoder(request(row.range)), 0u);
    EXPECT_EQ(encoder->GetRangeEncoderCount_n32p(), 0);
}

INSTANTIATE_TEST_SUITE_P(Requests, RangeRefusal,
                         ::testing::Values(RefusalRow{"EmptyRange", {100, 100, 100, 300}, false, true},
                                           RefusalRow{"NegativeWidth", {300, 100, 100, 300}, false, true},
                                           RefusalRow{"ConnectionGone", {0, 0, 640, 360}, true, true},
                                           RefusalRow{"CaptureDoesNotStart", {0, 0, 640, 360}, false, false}),
                         testsupport::RowName{});

}  // namespace
