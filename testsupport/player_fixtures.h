#pragma once
// Media files for the players' tests, written by the ffmpeg command into the
// test's scratch folder: each named for what it holds or the fault it shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace playertest {

enum class Fixture {
    Missing,      // no such file
    Text,         // not media at all
    ZeroH264,     // taken for raw H.264 by its name, but holds no picture
    AudioOnly,    // a tone, no pictures
    VideoAudio,   // 320x240 test picture at 25 fps for 2 s with a 440 Hz tone
    VideoOnly,    // the same picture without sound
    ShortSound,   // the same picture with a tone that stops after 0.5 s
    H264,         // 1 s of H.264 (the codec hardware decoding is for)
    Red444,       // solid red, planar YUV 4:4:4
    RedRgb,       // solid red, packed RGB
    Red420,       // solid red, planar YUV 4:2:0
    Long,         // VideoAudio for 6 s, a key frame at every whole second
    Ntsc,         // 1 s of pictures at 30000/1001 frames a second
    BFrames2,     // 1 s of H.264 with two B-frames between references
    NonAscii,     // VideoAudio under a name outside ASCII
    Truncated,    // the first kilobyte of an MP4 whose index comes last
    Hd1080,       // 10 s of 1080p H.264 at 25 fps, for the benchmarks
    LongTs,       // Long in MPEG-TS, whose seeks land between key frames
};

inline std::string ffmpegArgs(Fixture fixture) {
    const std::string picture = "-f lavfi -i testsrc=size=320x240:rate=25 ";
    const std::string tone = "-f lavfi -i sine=frequency=440:sample_rate=44100 ";
    // Closed groups of 25: the key frame at 1 s is the first picture shown from it.
    const std::string mpeg4 = "-c:v mpeg4 -bf 2 -g 25 -flags +cgop -sc_threshold 1000000000 -q:v 4 ";
    const std::string red = "-f lavfi -i color=c=red:size=64x48:rate=25 -t 1 ";
    switch (fixture) {
        case Fixture::AudioOnly: return tone + "-t 1 -c:a pcm_s16le";
        case Fixture::VideoAudio: return picture + tone + mpeg4 + "-t 2 -c:a aac";
        case Fixture::VideoOnly: return picture + mpeg4 + "-t 2";
        case Fixture::ShortSound:
            return picture + "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=0.5 " + mpeg4 +
                   "-t 2 -c:a aac";
        case Fixture::H264: return picture + "-t 1 -c:v libx264 -preset ultrafast";
        case Fixture::Red444: return red + "-c:v ffv1 -pix_fmt yuv444p";
        case Fixture::RedRgb: return red + "-c:v rawvideo -pix_fmt rgb24 -f nut";
        case Fixture::Red420: return red + "-c:v ffv1 -pix_fmt yuv420p";
        case Fixture::Long: return picture + tone + mpeg4 + "-t 6 -c:a aac";
        case Fixture::LongTs: return picture + tone + mpeg4 + "-t 6 -c:a aac -f mpegts";
        case Fixture::NonAscii: return picture + tone + mpeg4 + "-t 2 -c:a aac";
        case Fixture::Ntsc:
            return "-f lavfi -i testsrc=size=320x240:rate=30000/1001 " + mpeg4 + "-t 1";
        case Fixture::BFrames2:
            return picture + "-t 1 -c:v libx264 -preset ultrafast -bf 2";
        case Fixture::Truncated: return picture + tone + mpeg4 + "-t 2 -c:a aac";
        case Fixture::Hd1080:
            return "-f lavfi -i testsrc2=size=1920x1080:rate=25 -t 10 -c:v libx264 -preset veryfast -g 50";
        default: return {};
    }
}

inline const char* fileName(Fixture fixture) {
    switch (fixture) {
        case Fixture::Missing: return "missing.mp4";
        case Fixture::Text: return "notes.txt";
        case Fixture::ZeroH264: return "zeros.h264";
        case Fixture::AudioOnly: return "tone.wav";
        case Fixture::VideoAudio: return "picture_tone.mp4";
        case Fixture::VideoOnly: return "picture.mp4";
        case Fixture::ShortSound: return "picture_short_tone.mp4";
        case Fixture::H264: return "picture_h264.mp4";
        case Fixture::Red444: return "red444.mkv";
        case Fixture::RedRgb: return "red_rgb.nut";
        case Fixture::Red420: return "red420.mkv";
        case Fixture::Long: return "picture_tone_6s.mp4";
        case Fixture::LongTs: return "picture_tone_6s.ts";
        case Fixture::Ntsc: return "picture_ntsc.mp4";
        case Fixture::BFrames2: return "picture_bframes.mp4";
        case Fixture::NonAscii: return "Bild_Überfahrt_Ω.mp4";
        case Fixture::Truncated: return "picture_cut.mp4";
        case Fixture::Hd1080: return "picture_1080p.mp4";
    }
    return "unknown";
}

// Writes the fixture into dir; its path (also for Missing, which is not written).
inline std::filesystem::path makeFixture(const std::filesystem::path& dir, Fixture fixture) {
    const auto path = dir / fileName(fixture);
    switch (fixture) {
        case Fixture::Missing: return path;
        case Fixture::Text: std::ofstream(path) << "a shopping list, not a film\n"; return path;
        case Fixture::ZeroH264: std::ofstream(path) << std::string(3000, '\0'); return path;
        default: break;
    }
    const std::string command = "timeout 60 ffmpeg -hide_banner -loglevel error -nostdin -y " +
                                ffmpegArgs(fixture) + " '" + path.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_TRUE(std::filesystem::exists(path)) << command;
    // The index of an MP4 comes last, so its first kilobyte holds no streams.
    if (fixture == Fixture::Truncated) std::filesystem::resize_file(path, 1024);
    return path;
}

}  // namespace playertest
