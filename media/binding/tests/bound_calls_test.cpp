// Calls through the process-wide set reach the system's FFmpeg and SDL2, and
// SDL's audio is started at load only where SDL can start it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "media/binding/bound_libraries.h"
#include "media/binding/tests/scoped_env.h"
#include "testsupport/row_name.h"
#include "testsupport/scratch.h"

namespace {

using binding::LibraryOrigin;

class BoundCalls : public ::testing::Test {
protected:
    ScopedEnv audio_{"SDL_AUDIODRIVER", "dummy"};
    testsupport::ScratchDir programFolder_;
    binding::BoundLibraries libs_{programFolder_.path()};
};

TEST_F(BoundCalls, EverySetComesFromTheSystem) {
    for (const auto origin :
         {libs_.avUtil.origin(), libs_.swreSample.origin(), libs_.swScale.origin(),
          libs_.postProc.origin(), libs_.avCodec.origin(), libs_.avFormat.origin(),
          libs_.avFilter.origin(), libs_.avDevice.origin(), libs_.sdl2.origin()})
        EXPECT_EQ(origin, LibraryOrigin::System);
}

TEST_F(BoundCalls, VersionsMatchTheHeadersBuiltAgainst) {
    ASSERT_TRUE(libs_.avCodec.avcodec_version_fm && libs_.avUtil.avutil_version_fm &&
                libs_.avFormat.avformat_version_fm && libs_.swScale.swscale_version_fm);
    EXPECT_EQ(AV_VERSION_MAJOR(libs_.avCodec.avcodec_version_fm()), LIBAVCODEC_VERSION_MAJOR);
    EXPECT_EQ(AV_VERSION_MAJOR(libs_.avUtil.avutil_version_fm()), LIBAVUTIL_VERSION_MAJOR);
    EXPECT_EQ(AV_VERSION_MAJOR(libs_.avFormat.avformat_version_fm()), LIBAVFORMAT_VERSION_MAJOR);
    EXPECT_EQ(AV_VERSION_MAJOR(libs_.swScale.swscale_version_fm()), LIBSWSCALE_VERSION_MAJOR);
    ASSERT_TRUE(libs_.sdl2.SDL_GetVersion_fm);
    SDL_version version{};
    libs_.sdl2.SDL_GetVersion_fm(&version);
    EXPECT_EQ(version.major, 2);
}

TEST_F(BoundCalls, FramesPacketsAndDictionariesWork) {
    const auto& util = libs_.avUtil;
    AVFrame* frame = util.av_frame_alloc_fm();
    ASSERT_NE(frame, nullptr);
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = 64;
    frame->height = 48;
    EXPECT_EQ(util.av_frame_get_buffer_fm(frame, 0), 0);
    EXPECT_EQ(util.av_frame_make_writable_fm(frame), 0);
    util.av_frame_free_fm(&frame);
    EXPECT_EQ(frame, nullptr);

    AVPacket* packet = libs_.avCodec.av_packet_alloc_fm();
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(libs_.avCodec.av_new_packet_fm(packet, 100), 0);
    EXPECT_EQ(packet->size, 100);
    libs_.avCodec.av_packet_free_fm(&packet);

    AVDictionary* options = nullptr;
    EXPECT_EQ(util.av_dict_set_fm(&options, "preset", "ultrafast", 0), 0);
    const AVDictionaryEntry* entry = util.av_dict_get_fm(options, "preset", nullptr, 0);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->value, "ultrafast");
    util.av_dict_free_fm(&options);
}

TEST_F(BoundCalls, ScalerAndEncoderLookupWork) {
    SwsContext* scaler = libs_.swScale.sws_getContext_fm(64, 48, AV_PIX_FMT_BGRA, 32, 24,
                                                         AV_PIX_FMT_YUV420P, SWS_BILINEAR,
                                                         nullptr, nullptr, nullptr);
    ASSERT_NE(scaler, nullptr);
    libs_.swScale.sws_freeContext_fm(scaler);
    const AVCodec* codec = libs_.avCodec.avcodec_find_decoder_fm(AV_CODEC_ID_H264);
    ASSERT_NE(codec, nullptr);
    AVCodecContext* context = libs_.avCodec.avcodec_alloc_context3_fm(codec);
    ASSERT_NE(context, nullptr);
    libs_.avCodec.avcodec_free_context_fm(&context);
}

TEST_F(BoundCalls, SdlStandardFunctionsWork) {
    EXPECT_EQ(libs_.sdl2.SDL_strlen_fm("wall"), 4u);
    EXPECT_EQ(libs_.sdl2.SDL_atoi_fm("36963"), 36963);
}

// What the desktop sender's encoder calls: it must find all of it.
TEST_F(BoundCalls, TheSendersEncoderFunctionsAreBound) {
    for (const char* name : {"avcodec_find_encoder", "avcodec_alloc_context3", "avcodec_open2",
                             "avcodec_send_frame", "avcodec_receive_packet", "avcodec_close",
                             "avcodec_free_context", "av_packet_alloc", "av_packet_unref",
                             "av_packet_free"})
        EXPECT_TRUE(libs_.avCodec.bound(name)) << name;
    for (const char* name : {"av_frame_alloc", "av_frame_get_buffer", "av_frame_make_writable",
                             "av_frame_unref", "av_frame_free", "av_dict_set"})
        EXPECT_TRUE(libs_.avUtil.bound(name)) << name;
    for (const char* name : {"sws_getContext", "sws_scale", "sws_freeContext"})
        EXPECT_TRUE(libs_.swScale.bound(name)) << name;
    for (const char* name : {"SDL_Init", "SDL_Quit"})
        EXPECT_TRUE(libs_.sdl2.bound(name)) << name;
}

struct AudioRow {
    const char* name;
    const char* driver;
    bool audioEnable;
};

class SdlAudioAtLoad : public ::testing::TestWithParam<AudioRow> {};

TEST_P(SdlAudioAtLoad, StartsOnlyWithADriverSdlHas) {
    const ScopedEnv driver("SDL_AUDIODRIVER", GetParam().driver);
    testsupport::ScratchDir programFolder;
    const TSDL2_LIBAPI sdl(programFolder.path());
    ASSERT_EQ(sdl.origin(), LibraryOrigin::System);
    EXPECT_EQ(sdl.AudioEnable_b8p(), GetParam().audioEnable);
    EXPECT_EQ(sdl.SDL_WasInit_fm(SDL_INIT_AUDIO) != 0, GetParam().audioEnable);
}

INSTANTIATE_TEST_SUITE_P(Drivers, SdlAudioAtLoad,
                         ::testing::Values(AudioRow{"Dummy", "dummy", true},
                                           AudioRow{"Unknown", "no_such_driver", false}),
                         testsupport::RowName{});

}  // namespace
