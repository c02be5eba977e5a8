/*
 * Drives TAVEncoder through its public calls with drawn pictures and judges the packets by a small
 * NAL scan, by the ffprobe and ffmpeg commands, and by libavcodec itself. Settings go in through
 * configure before Open_Video, because the setters are ignored while the encoder is open.
 * encodeFrames feeds movingBlock pictures and collects packets, and the decoded result is compared
 * with positions computed from the same formula. The stream tests run for both H.264 and HEVC; the
 * MP3 side has its own test at the end.
 */
#include "sharing/sender/av_encoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "media/binding/bound_libraries.h"
#include "media/shared/stream_marks.h"
#include "testsupport/scratch.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace sender {
namespace {

constexpr int kBlock = 64;
constexpr int kStep = 16;

// The order of the members matters, since the tests fill them by position and leave the rest at
// their defaults: {320, 240, 0} sets fps to 0 and keeps the interval at 30.
struct Geometry {
    int32_t width = 320, height = 240, fps = 15, interval = 30, codec = kCodecH264;
};

void configure(TAVEncoder& e, const Geometry& g) {
    e.setVideo_Width_n32p(g.width);
    e.setVideo_Height_n32p(g.height);
    e.setVideo_FPS_n32p(g.fps);
    e.setVideo_IFrameInterval_n32p(g.interval);
    e.setVideo_EncodeFormat_e32p(g.codec);
    // The ceiling is the same for every geometry; a test that needs another sets it after this
    // call and before Open_Video.
    e.setVideo_BitrateCeiling_n64p(1048576);
}

// Dark grey with a white block that moves kStep pixels right each frame.
std::vector<uint8_t> movingBlock(int w, int h, int frame) {
    std::vector<uint8_t> bgra(size_t(w) * h * 4);
    // At width 320 the block starts over every 256 / 16 = 16 frames. A width of exactly 64 would
    // make this a remainder by zero; the small-size test passes 24 or 80, and at frame 0 even 24
    // works, as 0 % -40 is 0.
    const int left = (frame * kStep) % (w - kBlock);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool in = x >= left && x < left + kBlock && y >= 32 && y < 32 + kBlock;
            uint8_t* p = &bgra[(size_t(y) * w + x) * 4];
            // Equal colour channels give a pure grey, so one decoded luma value is enough to tell
            // block from background.
            p[0] = p[1] = p[2] = in ? 0xF0 : 0x30;
            p[3] = 0xFF;
        }
    return bgra;
}

struct Encoded {
    std::vector<std::vector<uint8_t>> packets;
    std::vector<int32_t> frameTypes;
};

// Frames count from 1, as the encoder's own index does: forcedAt 17 asks for a key at the 17th
// packet, and 0 matches no frame. The assertions that abort a test need a void function, so
// failures are only recorded here and the callers assert the packet count.
Encoded encodeFrames(TAVEncoder& e, int w, int h, int count, int forcedAt) {
    Encoded out;
    for (int i = 1; i <= count; ++i) {
        const auto picture = movingBlock(w, h, i - 1);
        const uint8_t* data = nullptr;
        int32_t length = 0, type = -1;
        const int status = e.Encode_Video(picture.data(), int32_t(picture.size()), nullptr, 0, nullptr, 0,
                                          i == forcedAt, data, length, type);
        EXPECT_EQ(status, 0) << "frame " << i << ": one picture in, one packet out";
        if (status == 0 && data && length > 0) {
            // Copied at once, so the kept packet does not depend on what the next call does with
            // the memory behind data.
            out.packets.emplace_back(data, data + length);
            out.frameTypes.push_back(type);
        }
    }
    return out;
}

// Returns standard output only. The exit status is dropped and a pipe that cannot be opened gives
// an empty string, so callers must judge the text.
std::string run(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
        ::pclose(pipe);
    }
    return text;
}

// NAL unit types of an Annex B packet, in order.
std::vector<int> nalTypes(const std::vector<uint8_t>& p, bool hevc) {
    std::vector<int> types;
    // Searching for 00 00 01 also finds the four-byte start code, which ends in the same three
    // bytes. The bound keeps the header byte at i + 3 inside the packet.
    for (size_t i = 0; i + 3 < p.size(); ++i)
        if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1) {
            // H.264 keeps the type in the low five bits, so 0x65 gives 5. HEVC keeps it in the six
            // bits below the top one, so 0x26 gives 19.
            types.push_back(hevc ? (p[i + 3] >> 1) & 0x3F : p[i + 3] & 0x1F);
            // Together with the loop's own step this lands on the header byte just read.
            i += 2;
        }
    return types;
}

bool isIdr(const std::vector<uint8_t>& p, bool hevc) {
    // Only IDR pictures count: type 5 in H.264, types 19 and 20 in HEVC. Other HEVC random access
    // pictures, such as type 21, do not.
    for (int t : nalTypes(p, hevc))
        if (hevc ? (t == 19 || t == 20) : t == 5) return true;
    return false;
}

struct RefusedCase {
    const char* name;
    Geometry geometry;
};

class AVEncoderRefuses : public ::testing::TestWithParam<std::tuple<int32_t, RefusedCase>> {};

TEST_P(AVEncoderRefuses, ToOpen) {
    auto [codec, row] = GetParam();
    // Each row is paired with both codecs, and the pair's codec replaces the row's own. The MP3
    // row is the exception, because its codec is the very setting to be refused. GetParam is
    // copied by the binding, so the change stays local.
    row.geometry.codec = row.geometry.codec == kCodecMp3 ? kCodecMp3 : codec;
    TAVEncoder e;
    configure(e, row.geometry);
    EXPECT_FALSE(e.Open_Video());
    EXPECT_FALSE(e.Video_Opened_b8p());
    // One pixel is enough, since a closed encoder is expected to answer -1 whatever the picture.
    const uint8_t pixel[4] = {};
    const uint8_t* data = nullptr;
    int32_t length = 0, type = 0;
    EXPECT_EQ(e.Encode_Video(pixel, 4, nullptr, 0, nullptr, 0, false, data, length, type), -1);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, AVEncoderRefuses,
    ::testing::Combine(::testing::Values(kCodecH264, kCodecHevc),
                       ::testing::Values(RefusedCase{"Width7", {7, 240}}, RefusedCase{"Height7", {320, 7}},
                                         RefusedCase{"Fps0", {320, 240, 0}},
                                         RefusedCase{"Interval0", {320, 240, 15, 0}},
                                         RefusedCase{"CodecMp3", {320, 240, 15, 30, kCodecMp3}})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param) == kCodecHevc ? "Hevc" : "H264") + std::get<1>(info.param).name;
    });

class AVEncoderStream : public ::testing::TestWithParam<int32_t> {};

TEST_P(AVEncoderStream, OpensAtTheSmallestSizeAndOnlyOnce) {
    // libx265 itself refuses pictures below 64 x 64.
    const int32_t smallest = GetParam() == kCodecHevc ? 64 : 8;
    TAVEncoder e;
    // One frame a second and an interval of 1 are the smallest values beside the zeros refused
    // above.
    configure(e, {smallest, smallest, 1, 1, GetParam()});
    ASSERT_TRUE(e.Open_Video());
    EXPECT_FALSE(e.Open_Video()) << "a second open while open";
    e.setVideo_Width_n32p(640);
    e.setVideo_FPS_n32p(30);
    e.setVideo_EncodeFormat_e32p(GetParam() == kCodecHevc ? kCodecH264 : kCodecHevc);
    EXPECT_EQ(e.Video_Width_n32p(), smallest) << "setters are ignored while open";
    EXPECT_EQ(e.Video_FPS_n32p(), 1);
    EXPECT_EQ(e.Video_EncodeFormat_e32p(), GetParam());
    e.Close_Video();
    // The second call checks that closing a closed encoder is harmless.
    e.Close_Video();
    e.setVideo_Width_n32p(smallest + 16);
    EXPECT_EQ(e.Video_Width_n32p(), smallest + 16) << "and take effect once closed";
    ASSERT_TRUE(e.Open_Video());
    // Two rounds show that the counters start over with every open: pts and frame index are 1
    // again after the reopening. The last reopening also leaves the destructor an encoder that is
    // still open.
    for (int round = 0; round < 2; ++round) {
        const auto picture = movingBlock(smallest + 16, smallest, 0);
        const uint8_t* data = nullptr;
        int32_t length = 0, type = 0;
        EXPECT_EQ(e.Encode_Video(picture.data(), int32_t(picture.size()), nullptr, 0, nullptr, 0, false, data, length,
                                 type),
                  0);
        EXPECT_EQ(e.Video_Pts_n64p(), 1) << "the first picture after an open carries pts 1";
        EXPECT_EQ(e.Video_FrameIndex_u64p(), 1u);
        EXPECT_EQ(type, 1);
        e.Close_Video();
        ASSERT_TRUE(e.Open_Video());
    }
}

TEST_P(AVEncoderStream, SixtyFramesDecodeWithKeysWhereAsked) {
    const int32_t codec = GetParam();
    const bool hevc = codec == kCodecHevc;
    const Geometry g{320, 240, 15, 30, codec};
    TAVEncoder e;
    configure(e, g);
    ASSERT_TRUE(e.Open_Video());
    const auto encoded = encodeFrames(e, g.width, g.height, 60, 17);
    ASSERT_EQ(encoded.packets.size(), 60u);
    EXPECT_EQ(e.Video_FrameIndex_u64p(), 60u);
    EXPECT_EQ(e.Video_Pts_n64p(), 60);

    const auto mark = mediashared::unitEnd(hevc);
    std::set<int> typed;
    for (size_t i = 0; i < encoded.packets.size(); ++i) {
        const auto& p = encoded.packets[i];
        // Checked first, because stepping back from p.end() by more than the packet holds would
        // leave the packet.
        ASSERT_GE(p.size(), mark.size());
        EXPECT_TRUE(std::equal(mark.begin(), mark.end(), p.end() - mark.size())) << "packet " << i + 1;
        if (encoded.frameTypes[i] == 1) typed.insert(int(i) + 1);
    }
    // The forced key at 17 restarts the count, so the next one comes at 17 + 30 = 47 and not at
    // 31.
    EXPECT_EQ(typed, (std::set<int>{1, 17, 47})) << "key at the start, where forced, then every 30 frames";
    EXPECT_TRUE(isIdr(encoded.packets[0], hevc));
    EXPECT_TRUE(isIdr(encoded.packets[16], hevc)) << "the forced key frame is one a receiver can join at";

    testsupport::ScratchDir dir;
    const auto stream = dir.path() / (hevc ? "s.hevc" : "s.h264");
    {
        // The block around the stream closes the file, so everything is on disk before ffprobe
        // opens it.
        std::ofstream file(stream, std::ios::binary);
        for (const auto& p : encoded.packets) file.write(reinterpret_cast<const char*>(p.data()), p.size());
    }
    const std::string format = hevc ? "hevc" : "h264";
    // The output is one line per frame, such as 1,320,240, with the key flag first. The format is
    // named because a raw stream has no container to tell it.
    const auto probe = run("timeout 60 ffprobe -v error -f " + format + " -show_entries frame=key_frame,width,height -of csv=p=0 '" +
                           stream.string() + "'");
    std::set<int> keys;
    int frames = 0;
    for (size_t at = 0; at < probe.size();) {
        const size_t end = probe.find('\n', at);
        const std::string line = probe.substr(at, end - at);
        // A last line without a newline ends the loop instead of wrapping the position round.
        at = end == std::string::npos ? probe.size() : end + 1;
        if (line.empty()) continue;
        ++frames;
        // Eight characters from the first comma cover the width and the height; anything ffprobe
        // appends after them is ignored.
        EXPECT_EQ(line.substr(line.find(','), 8), ",320,240") << "frame " << frames;
        if (line[0] == '1') keys.insert(frames);
    }
    EXPECT_EQ(frames, 60);
    // The decoder's view of the key frames must match the types the encoder reported.
    EXPECT_EQ(keys, typed);

    const auto raw = dir.path() / "s.gray";
    ASSERT_EQ(std::system(("timeout 60 ffmpeg -v error -nostdin -y -f " + format + " -i '" + stream.string() +
                           "' -f rawvideo -pix_fmt gray '" + raw.string() + "'")
                              .c_str()),
              0);
    std::ifstream in(raw, std::ios::binary);
    const std::vector<uint8_t> gray((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Grey is one byte a pixel, so 60 frames of 320 x 240 are 4608000 bytes. A lost or doubled
    // frame shows here before any pixel is looked at.
    ASSERT_EQ(gray.size(), size_t(g.width) * g.height * 60);
    for (int i = 0; i < 60; ++i) {
        const uint8_t* f = &gray[size_t(i) * g.width * g.height];
        const int left = (i * kStep) % (g.width - kBlock);
        // Row 64 runs through the middle of the block, which covers rows 32 to 95 in every frame.
        const int row = 32 + kBlock / 2;
        EXPECT_GT(f[row * g.width + left + kBlock / 2], 200) << "frame " << i + 1 << ": block missing in its column";
        // A point 64 pixels past the block's right edge, wrapped at the picture's width. With left
        // at 240 it is 368 % 320 = 48, still clear of the block. The source values are 240 and 48,
        // so the limits 200 and 100 leave room for coding loss.
        const int away = (left + kBlock + 64) % g.width;
        EXPECT_LT(f[row * g.width + away], 100) << "frame " << i + 1 << ": block where it is not";
    }
}

// A receiver parses and decodes what each message brings: with the delimiter,
// call n yields picture n, not picture n - 1.
TEST_P(AVEncoderStream, DecoderFedOnePacketPerCallShowsEachPictureAtOnce) {
    const int32_t codec = GetParam();
    const Geometry g{320, 240, 15, 30, codec};
    TAVEncoder e;
    configure(e, g);
    ASSERT_TRUE(e.Open_Video());
    const auto encoded = encodeFrames(e, g.width, g.height, 20, 0);
    ASSERT_EQ(encoded.packets.size(), 20u);

    const auto& c = binding::boundLibraries().avCodec;
    const auto& u = binding::boundLibraries().avUtil;
    // The cast holds only while kCodecH264 and kCodecHevc carry FFmpeg's own codec id numbers.
    const AVCodec* decoder = c.avcodec_find_decoder_fm(static_cast<AVCodecID>(codec));
    ASSERT_NE(decoder, nullptr);
    AVCodecParserContext* parser = c.av_parser_init_fm(decoder->id);
    AVCodecContext* ctx = c.avcodec_alloc_context3_fm(decoder);
    // Frame threading would hold pictures back by several packets and break the count of one
    // picture per call.
    ctx->thread_count = 1;
    ASSERT_EQ(c.avcodec_open2_fm(ctx, decoder, nullptr), 0);
    AVPacket* packet = c.av_packet_alloc_fm();
    AVFrame* frame = u.av_frame_alloc_fm();
    int pictures = 0;
    for (size_t n = 0; n < encoded.packets.size(); ++n) {
        // The parser reads ahead into FFmpeg's input padding, as a receiver's buffer has it.
        auto p = encoded.packets[n];
        // Taken before the padding is added, so the zeros lie behind the parsed range and are
        // never counted as stream.
        const int size = int(p.size());
        p.resize(p.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        const uint8_t* at = p.data();
        int left = size;
        while (left > 0) {
            uint8_t* unit = nullptr;
            int unitSize = 0;
            const int used = c.av_parser_parse2_fm(parser, ctx, &unit, &unitSize, at, left, AV_NOPTS_VALUE,
                                                   AV_NOPTS_VALUE, 0);
            // The parser may take only part of the input, hence the loop; a result of 0 would
            // leave it running without end.
            ASSERT_GT(used, 0);
            at += used;
            left -= used;
            // No complete picture yet: the parser has kept the bytes and needs more.
            if (unitSize == 0) continue;
            packet->data = unit;
            packet->size = unitSize;
            ASSERT_EQ(c.avcodec_send_packet_fm(ctx, packet), 0);
            while (c.avcodec_receive_frame_fm(ctx, frame) == 0) ++pictures;
        }
        // The running total is compared after every packet and the decoder is never flushed, so a
        // picture that comes one call late fails at once.
        EXPECT_EQ(pictures, int(n) + 1) << "after packet " << n + 1;
    }
    u.av_frame_free_fm(&frame);
    // The packet only borrowed the parser's memory, so the pointer is dropped before the packet is
    // freed.
    packet->data = nullptr;
    packet->size = 0;
    c.av_packet_free_fm(&packet);
    c.avcodec_free_context_fm(&ctx);
    c.av_parser_close_fm(parser);
}

// Planes of exactly their length at widths whose lines the frame pads: the
// sanitizer build sees any read past the caller's plane.
TEST_P(AVEncoderStream, PlanesOfExactLengthAreNeverOverRead) {
    // Lines of 1366 * 4 = 5464 and 1918 * 4 = 7672 bytes are not multiples of 32 or 64, so they
    // differ from an aligned line length. The height of 64 is the least libx265 accepts.
    for (const int32_t width : {1366, 1918}) {
        TAVEncoder e;
        configure(e, {width, 64, 15, 30, GetParam()});
        ASSERT_TRUE(e.Open_Video());
        std::vector<uint8_t> exact(size_t(width) * 64 * 4, 0x80);
        const uint8_t* data = nullptr;
        int32_t length = 0, type = 0;
        EXPECT_EQ(e.Encode_Video(exact.data(), int32_t(exact.size()), nullptr, 0, nullptr, 0, false, data, length,
                                 type),
                  0)
            << width;
        EXPECT_GT(length, 0);
        // Ten whole lines and three bytes, which is less than one more pixel: 54643 bytes at width
        // 1366.
        std::vector<uint8_t> shortPlane(size_t(width) * 4 * 10 + 3, 0x80);
        EXPECT_EQ(e.Encode_Video(shortPlane.data(), int32_t(shortPlane.size()), nullptr, 0, nullptr, 0, false, data,
                                 length, type),
                  0)
            << "a short plane fills its first lines";
        // data still holds the previous call's result here, so the null below shows that a refused
        // call clears it.
        EXPECT_EQ(e.Encode_Video(nullptr, 0, nullptr, 0, nullptr, 0, false, data, length, type), -1);
        EXPECT_EQ(data, nullptr);
    }
}

// Ten seconds of a busy picture (scrolling fine stripes and a moving noisy
// block) stay under the ceiling: a fixed quantiser would not.
TEST_P(AVEncoderStream, TenSecondsOfABusyPictureStayUnderTheCeiling) {
    constexpr int w = 720, h = 416, fps = 15;
    constexpr int64_t ceiling = 524288;
    TAVEncoder e;
    // A key every 30 frames puts five of them into the 150 frames, so the total includes their
    // cost.
    configure(e, {w, h, fps, 2 * fps, GetParam()});
    // Replaces the ceiling from configure and has to come before the open.
    e.setVideo_BitrateCeiling_n64p(ceiling);
    ASSERT_TRUE(e.Open_Video());
    std::vector<uint8_t> bgra(size_t(w) * h * 4);
    int64_t bytes = 0;
    for (int f = 0; f < 10 * fps; ++f) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool block = x > f * 4 && x < f * 4 + 160 && y > 120 && y < 280;
                // Six lines in every 27 are inked and move up two lines a frame. The second term
                // cuts them into cells seven pixels wide and leaves one cell in five blank, much
                // as gaps break up lines of text.
                const bool ink = ((y + f * 2) / 3) % 9 < 2 && ((x / 7) * 31 + (y + f * 2) / 27) % 5 != 0;
                // The low byte of the product gives the block a texture that changes with each
                // frame, so the previous picture predicts little of it.
                const uint8_t v = block ? uint8_t(((x + f * 7) * (y + f)) & 0xFF) : ink ? 0x20 : 0xF4;
                uint8_t* p = &bgra[(size_t(y) * w + x) * 4];
                p[0] = p[1] = p[2] = v;
                p[3] = 0xFF;
            }
        const uint8_t* data = nullptr;
        int32_t length = 0, type = 0;
        e.Encode_Video(bgra.data(), int32_t(bgra.size()), nullptr, 0, nullptr, 0, false, data, length, type);
        bytes += length;
    }
    // Bits per second over the ten seconds: the 150 packets together must stay below 655360 bytes.
    EXPECT_LT(bytes * 8 / 10, ceiling);
}

INSTANTIATE_TEST_SUITE_P(Codecs, AVEncoderStream, ::testing::Values(kCodecH264, kCodecHevc),
                         [](const auto& info) { return std::string(info.param == kCodecHevc ? "Hevc" : "H264"); });

}  // namespace
}  // namespace sender

namespace sender {
namespace {

// The sender never opens its MP3 side. FFmpeg's MP3 encoder takes planar
// samples, which interleaved 16-bit ones are only for one channel: mono opens
// and encodes, stereo is refused and keeps nothing.
TEST(AVEncoderAudio, MonoOpensAndStereoIsRefusedCleanly) {
    TAVEncoder mono;
    mono.setAudio_Sample_n32p(44100);
    mono.setAudio_Channels_n32p(1);
    ASSERT_TRUE(mono.Open_Audio());
    EXPECT_FALSE(mono.Open_Audio()) << "a second open while open";
    // Changed while open on purpose: the mono frames below must still encode.
    mono.setAudio_Channels_n32p(2);
    // One MP3 frame at this rate is 1152 samples, here of two bytes each for a single channel.
    std::vector<uint8_t> samples(1152 * 2, 0x10);
    const uint8_t* out = nullptr;
    int32_t length = 0;
    int packets = 0;
    for (int i = 0; i < 8; ++i) {
        const int status = mono.Encode_Audio(samples.data(), int32_t(samples.size()), out, length);
        // The encoder may take samples before it has a packet to give, which shows as EAGAIN;
        // eight frames are enough to get past that.
        EXPECT_TRUE(status == 0 || status == AVERROR(EAGAIN)) << status;
        packets += status == 0 && length > 0;
    }
    EXPECT_GT(packets, 0);
    mono.Close_Audio();
    mono.Close_Audio();
    EXPECT_EQ(mono.Encode_Audio(samples.data(), int32_t(samples.size()), out, length), -1);

    TAVEncoder stereo;
    stereo.setAudio_Sample_n32p(44100);
    stereo.setAudio_Channels_n32p(2);
    EXPECT_FALSE(stereo.Open_Audio());
    EXPECT_FALSE(stereo.Audio_Opened_b8p());
    EXPECT_EQ(stereo.Encode_Audio(samples.data(), int32_t(samples.size()), out, length), -1);
    EXPECT_EQ(out, nullptr);
}

}  // namespace
}  // namespace sender
