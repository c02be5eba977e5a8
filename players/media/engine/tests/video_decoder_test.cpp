// The video decoder over the real reader: its pool, the hardware rule, and
// what comes out after one seek or many.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "players/media/engine/av_reader.h"
#include "players/media/engine/ffmpeg_calls.h"
#include "players/media/engine/tests/engine_test_support.h"
#include "players/media/engine/video_decoder.h"
#include "testsupport/row_name.h"

namespace mediaengine {
namespace {

using playertest::Fixture;

struct Engine {
    explicit Engine(Fixture fixture, bool hardware = false) {
        ctrl.HW_Decode_b8m = hardware;
        path = test::fixture(fixture).string();
        opened = reader.Open(path.c_str());
    }
    ~Engine() {
        reader.Stop();
        decoder.Stop();
        decoder.Close();
        reader.Close();
    }
    bool start() { return reader.Start() && decoder.Start(); }

    // Takes frames as a renderer would (giving each back) until one at or
    // after fromMs comes; its time, or -1 when none came in time.
    int64_t firstFrameFrom(int64_t fromMs, int64_t* firstSeen = nullptr) {
        int64_t found = -1;
        testsupport::waitFor([&] {
            while (TFrameInfo* frame = decoder.TakeFirst_Frame()) {
                const int64_t pts = frame->Pts_n64m;
                decoder.Free_Frame(frame);
                if (firstSeen && *firstSeen < 0)
                    *firstSeen = pts;
                if (pts >= fromMs) {
                    found = pts;
                    return true;
                }
            }
            return false;
        }, test::kDeadline);
        return found;
    }

    std::string path;
    TPlayerCtrlParam ctrl;
    TAVF_Reader reader{ctrl};
    TVideoDecoder decoder{ctrl};
    bool opened = false;
};

struct PoolRow {
    const char* name;
    Fixture fixture;
    int32_t pool;
};

class DecoderPool : public ::testing::TestWithParam<PoolRow> {};

TEST_P(DecoderPool, HoldsBFrameDepthPlusThree) {
    Engine engine(GetParam().fixture);
    ASSERT_TRUE(engine.opened);
    ASSERT_TRUE(engine.decoder.Open(&engine.reader));
    EXPECT_EQ(engine.ctrl.PicWidth_n32m, 320);
    EXPECT_EQ(engine.ctrl.PicHeight_n32m, 240);
    ASSERT_TRUE(engine.start());
    EXPECT_EQ(engine.decoder.PoolSize_n32p(), GetParam().pool);
    EXPECT_TRUE(engine.ctrl.VideoDecoding_b8m);
    // Nothing more is made while playing: the pool fills and decoding waits.
    ASSERT_TRUE(testsupport::waitFor([&] { return engine.decoder.DecodedCount_n32p() > 0; }, test::kDeadline));
    EXPECT_LE(engine.decoder.DecodedCount_n32p(), GetParam().pool);
    EXPECT_EQ(engine.decoder.PoolSize_n32p(), GetParam().pool);
}

INSTANTIATE_TEST_SUITE_P(Streams, DecoderPool, ::testing::Values(
    PoolRow{"TwoBFramesH264", Fixture::BFrames2, 5},
    PoolRow{"NoBFramesH264", Fixture::H264, 3}),
    testsupport::RowName());

TEST(Decoder, HardwareRequestTakesH264AndHevcOnly) {
    Engine mpeg4(Fixture::VideoOnly, true);
    ASSERT_TRUE(mpeg4.opened);
    EXPECT_FALSE(mpeg4.decoder.Open(&mpeg4.reader));
    EXPECT_FALSE(mpeg4.decoder.Opened_b8p());

    // H.264 passes the codec rule and then needs a VAAPI device.
    AVBufferRef* device = nullptr;
    const bool deviceHere =
        ff().avUtil.av_hwdevice_ctx_create_fm(&device, AV_HWDEVICE_TYPE_VAAPI, nullptr, nullptr, 0) >= 0;
    if (device)
        ff().avUtil.av_buffer_unref_fm(&device);
    Engine h264(Fixture::H264, true);
    ASSERT_TRUE(h264.opened);
    EXPECT_EQ(h264.decoder.Open(&h264.reader), deviceHere);
    // A failed open leaves it free for another try.
    h264.ctrl.HW_Decode_b8m = false;
    if (!deviceHere) {
        EXPECT_TRUE(h264.decoder.Open(&h264.reader));
    }
}

TEST(Decoder, RefusesReaderWithoutVideoAndSecondOpen) {
    Engine sound(Fixture::AudioOnly);
    ASSERT_TRUE(sound.opened);
    EXPECT_FALSE(sound.decoder.Open(&sound.reader));
    Engine picture(Fixture::VideoOnly);
    EXPECT_FALSE(picture.decoder.Open(nullptr));
    ASSERT_TRUE(picture.decoder.Open(&picture.reader));
    EXPECT_FALSE(picture.decoder.Open(&picture.reader));
}

TEST(Decoder, SeekShowsNothingBeforeTargetAndStartsAtKeyFrame) {
    Engine engine(Fixture::Long);
    ASSERT_TRUE(engine.opened);
    ASSERT_TRUE(engine.decoder.Open(&engine.reader));
    ASSERT_TRUE(engine.start());
    ASSERT_GE(engine.firstFrameFrom(0), 0);
    test::StatusRecorder statuses;
    engine.ctrl.SetOnPlayStatus(std::ref(statuses));
    engine.reader.SetSeekToPos_n64p(3300);
    // Not "no seek under way": the reader may not have begun this one yet.
    ASSERT_TRUE(statuses.waitFor(kPlayStatusSeekDone, 1, test::kDeadline));
    int64_t first = -1;
    const int64_t shown = engine.firstFrameFrom(0, &first);
    // Decoding starts at the key frame of 3 s; the pictures up to the target are not given out.
    EXPECT_GE(first, 3300);
    EXPECT_LT(first, 3300 + 40);
    EXPECT_EQ(shown, first);
}

TEST(Decoder, TwentySeeksEndAtLastTargetWithPoolWhole) {
    Engine engine(Fixture::Long);
    ASSERT_TRUE(engine.opened);
    ASSERT_TRUE(engine.decoder.Open(&engine.reader));
    ASSERT_TRUE(engine.start());
    const int32_t pool = engine.decoder.PoolSize_n32p();
    for (int i = 0; i < 20; ++i)
        engine.reader.SetSeekToPos_n64p(200 * i + 100);
    const int64_t last = 200 * 19 + 100;
    int64_t first = -1;
    ASSERT_TRUE(testsupport::waitFor([&] { return !engine.reader.DoSeeking_b8p() &&
                                                  engine.reader.SeekTarget_n64p() == last; }, test::kDeadline));
    engine.firstFrameFrom(0, &first);
    EXPECT_GE(first, last);
    EXPECT_LT(first, last + 40);
    // Every holder is back where it belongs: idle, decoded or, at most one,
    // still being filled when the pause caught the decoder.
    engine.ctrl.Paused_b8m = true;
    ASSERT_TRUE(testsupport::waitFor([&] { return engine.decoder.Pausing_b8p(); }, test::kDeadline));
    const int32_t held = engine.decoder.IdleCount_n32p() + engine.decoder.DecodedCount_n32p();
    EXPECT_GE(held, pool - 1);
    EXPECT_LE(held, pool);
    EXPECT_EQ(engine.decoder.PoolSize_n32p(), pool);
}

TEST(Decoder, OpenedButNotStartedDoesNotHoldSeeks) {
    Engine engine(Fixture::Long);
    ASSERT_TRUE(engine.opened);
    ASSERT_TRUE(engine.decoder.Open(&engine.reader));
    test::StatusRecorder statuses;
    engine.ctrl.SetOnPlayStatus(std::ref(statuses));
    ASSERT_TRUE(engine.reader.Start());
    engine.reader.SetSeekToPos_n64p(2000);
    // The demuxer moves once every notification has returned.
    ASSERT_TRUE(testsupport::waitFor([&] { return engine.reader.DemuxerSeekMs_n64p() == 1500; }, test::kDeadline));
    EXPECT_TRUE(statuses.waitFor(kPlayStatusSeekDone, 1, test::kDeadline));
}

TEST(Decoder, EndComesAfterTheLastPictures) {
    Engine engine(Fixture::BFrames2);
    ASSERT_TRUE(engine.opened);
    ASSERT_TRUE(engine.decoder.Open(&engine.reader));
    ASSERT_TRUE(engine.start());
    std::vector<int64_t> times;
    ASSERT_TRUE(testsupport::waitFor([&] {
        while (TFrameInfo* frame = engine.decoder.TakeFirst_Frame()) {
            times.push_back(frame->Pts_n64m);
            engine.decoder.Free_Frame(frame);
        }
        return engine.decoder.Drained_b8p() && engine.decoder.DecodedCount_n32p() == 0;
    }, test::kDeadline));
    // Every picture of the second, the reordered last ones included.
    EXPECT_EQ(times.size(), 25u);
    ASSERT_FALSE(times.empty());
    EXPECT_EQ(times.back(), 960);
}

}  // namespace
}  // namespace mediaengine
