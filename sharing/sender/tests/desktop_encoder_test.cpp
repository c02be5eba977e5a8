#include "sharing/sender/desktop_encoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "testsupport/scratch.h"

namespace sender {
namespace {

struct LevelRow {
    const char* name;
    int32_t width, height;
    RPicSize sizes[kLevelCount];
};

class LevelSizes : public ::testing::TestWithParam<LevelRow> {};

TEST_P(LevelSizes, FollowTheDesktop) {
    const auto& row = GetParam();
    for (int level = 0; level < kLevelCount; ++level)
        EXPECT_EQ(levelPicSize(level, row.width, row.height), row.sizes[level]) << "level " << level;
    EXPECT_EQ(levelPicSize(4, row.width, row.height), RPicSize{});
    EXPECT_EQ(levelPicSize(-1, row.width, row.height), RPicSize{});
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, LevelSizes,
    ::testing::Values(LevelRow{"Landscape1080", 1920, 1080, {{1920, 1080}, {720, 416}, {480, 272}, {240, 144}}},
                      LevelRow{"Portrait1080", 1080, 1920, {{1080, 1920}, {416, 720}, {272, 480}, {144, 240}}},
                      LevelRow{"Laptop1366", 1366, 768, {{1360, 768}, {720, 416}, {480, 272}, {240, 144}}},
                      LevelRow{"Square1080", 1080, 1080, {{1080, 1080}, {720, 720}, {480, 480}, {240, 240}}},
                      LevelRow{"NoDesktop", 0, 0, {}}, LevelRow{"Negative", -1920, 1080, {}},
                      LevelRow{"BeyondTheWire", 70000, 1080, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct Packet {
    std::vector<uint8_t> bytes;
    int32_t codec;
    uint8_t frameType;
    int8_t level;
};

capture::RDesktopBitmap stripes(int32_t w, int32_t h) {
    capture::RDesktopBitmap b;
    b.resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.row(y)[x] = x < w / 2 ? 0xFFF0F0F0u : 0xFF101010u;
    return b;
}

std::string probeSize(const std::vector<uint8_t>& packet, int32_t codec) {
    testsupport::ScratchDir dir;
    const auto path = dir.path() / "p.bin";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(packet.data()), packet.size());
    const std::string command = "timeout 60 ffprobe -v error -f " + std::string(codec == kCodecHevc ? "hevc" : "h264") +
                                " -show_entries stream=width,height -of csv=p=0 '" + path.string() + "'";
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
        ::pclose(pipe);
    }
    return text.substr(0, text.find('\n'));
}

struct Rig {
    explicit Rig(int32_t w, int32_t h, bool definitionFirst) : encoder(w, h, definitionFirst) {
        encoder.OnPrevEncode = [this](bool& can, int8_t& level, bool& force) {
            ++asked;
            can = canEncode;
            level = this->level;
            force = forceKey;
        };
        encoder.OnFrameEncoded = [this](TAVEncoder&, const uint8_t* data, int32_t size, int32_t codec, uint8_t type,
                                        int8_t level) { packets.push_back({{data, data + size}, codec, type, level}); };
    }
    TDesktopEncoder encoder;
    bool canEncode = true, forceKey = false;
    int8_t level = 0;
    int asked = 0;
    std::vector<Packet> packets;
};

// A 1366 x 768 laptop: level 0 is scaled to 1360 x 768 as the others are to theirs.
TEST(DesktopEncoder, EachLevelSendsAPictureOfItsSize) {
    Rig rig(1366, 768, false);
    const auto desktop = stripes(1366, 768);
    for (int8_t level = 0; level < kLevelCount; ++level) {
        rig.level = level;
        rig.encoder.DoFrameCaptured(desktop, false);
        ASSERT_EQ(rig.packets.size(), size_t(level) + 1);
        const auto& p = rig.packets.back();
        EXPECT_EQ(p.codec, kCodecH264);
        EXPECT_EQ(p.level, level);
        EXPECT_EQ(p.frameType, 1) << "each level's first packet is a key frame";
        const auto size = rig.encoder.GetPicSize(level);
        EXPECT_EQ(probeSize(p.bytes, p.codec), std::to_string(size.Width_u16) + "," + std::to_string(size.Height_u16));
        const auto& e = rig.encoder.encoder(level);
        EXPECT_EQ(e.Video_FPS_n32p(), 15);
        EXPECT_EQ(e.Video_IFrameInterval_n32p(), 30);
        EXPECT_EQ(e.Video_BitrateCeiling_n64p(), kEncodeLevels[level].ceiling);
    }
    rig.encoder.DoFrameCaptured(desktop, false);
    EXPECT_EQ(rig.packets.back().frameType, 0) << "then the encoder chooses";
    rig.forceKey = true;
    rig.encoder.DoFrameCaptured(desktop, false);
    EXPECT_EQ(rig.packets.back().frameType, 1);
    EXPECT_EQ(rig.encoder.GetPicSize(4), RPicSize{});
    EXPECT_EQ(rig.encoder.GetPicSize(-1), RPicSize{});
}

TEST(DesktopEncoder, DefinitionFirstIsHevcAtThirtyWithItsCeilings) {
    Rig rig(1920, 1080, true);
    const auto desktop = stripes(1920, 1080);
    for (int level = 0; level < kLevelCount; ++level) {
        const auto& e = rig.encoder.encoder(level);
        EXPECT_TRUE(e.Video_Opened_b8p());
        EXPECT_EQ(e.Video_EncodeFormat_e32p(), kCodecHevc);
        EXPECT_EQ(e.Video_FPS_n32p(), 30);
        EXPECT_EQ(e.Video_IFrameInterval_n32p(), 60);
        EXPECT_EQ(e.Video_BitrateCeiling_n64p(), kEncodeLevels[level].ceilingDefinitionFirst);
    }
    rig.level = 0;
    rig.encoder.DoFrameCaptured(desktop, true);
    ASSERT_EQ(rig.packets.size(), 1u);
    EXPECT_EQ(rig.packets[0].codec, kCodecHevc);
    EXPECT_EQ(probeSize(rig.packets[0].bytes, kCodecHevc), "1920,1080") << "the desktop as it is";
}

TEST(DesktopEncoder, EncodesNothingWhenNotAskedOrOutsideTheLevels) {
    Rig rig(640, 360, false);
    const auto desktop = stripes(640, 360);
    rig.canEncode = false;
    rig.encoder.DoFrameCaptured(desktop, true);
    rig.canEncode = true;
    for (const int8_t level : {int8_t(4), int8_t(-1), int8_t(127)}) {
        rig.level = level;
        rig.encoder.DoFrameCaptured(desktop, true);
    }
    EXPECT_EQ(rig.asked, 4);
    EXPECT_TRUE(rig.packets.empty());
    rig.encoder.OnPrevEncode = nullptr;
    rig.encoder.DoFrameCaptured(desktop, true);
    EXPECT_TRUE(rig.packets.empty()) << "nothing is encoded without a handler";
    EXPECT_FALSE(rig.encoder.GetPicSize(0) == RPicSize{});
}

// The capture follows a monitor that changed its size: the levels keep theirs.
TEST(DesktopEncoder, ADesktopOfAnotherSizeIsScaledToTheLevel) {
    Rig rig(1920, 1080, false);
    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{1366, 768}}) {
        rig.encoder.DoFrameCaptured(stripes(w, h), true);
        ASSERT_FALSE(rig.packets.empty());
        EXPECT_EQ(probeSize(rig.packets.back().bytes, kCodecH264), "1920,1080") << w << "x" << h;
        rig.forceKey = true;
    }
}

}  // namespace
}  // namespace sender
