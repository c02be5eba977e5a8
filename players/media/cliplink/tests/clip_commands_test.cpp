// The command table as the peers use it: which SubType is taken from whom and
// what it posts to the form, bad and short commands in the same table.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstring>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "common/base/window_messages.h"
#include "players/media/cliplink/clip_commands.h"

namespace cliplink {
namespace {

struct CommandCase {
    const char* name;
    EClipPeer from;
    uint16_t subType;
    uint8_t kind;
    int16_t value16;
    std::vector<uint8_t> body;
    ClipFormFacts facts;
    std::optional<ClipPost> post;
    std::optional<int64_t> seekTarget;
    bool quit;
};

std::vector<uint8_t> i64Body(int64_t v) {
    common::ByteWriter w;
    w.i64(v);
    return w.take();
}
std::vector<uint8_t> floatBody(float v) {
    common::ByteWriter w;
    w.u32(std::bit_cast<uint32_t>(v));
    return w.take();
}

constexpr ClipFormFacts kNoAudio{false, false};
constexpr ClipFormFacts kAudio{true, false};
constexpr ClipFormFacts kSeeking{true, true};
constexpr auto H = EClipPeer::Host;
constexpr auto Q = EClipPeer::SubController;
constexpr auto B = EClipPeer::ControlServer;

const CommandCase kCases[] = {
    {"HostQuits", H, 600, 0, 0, {}, kAudio, ClipPost{kMsgClipQuit, 0, 0}, {}, true},
    {"HostHides", H, 602, 0, 0, {}, kAudio, ClipPost{kMsgClipController, 0, 0}, {}, false},
    {"HostShowsForPositive", H, 603, 0, 1, {}, kAudio, ClipPost{kMsgClipController, 0, 1}, {}, false},
    {"HostHidesForZero", H, 603, 0, 0, {}, kAudio, ClipPost{kMsgClipController, 0, 2}, {}, false},
    {"HostHidesForNegative", H, 603, 0, -1, {}, kAudio, ClipPost{kMsgClipController, 0, 2}, {}, false},
    {"HostVolumeIgnoredWithoutSound", H, 615, 1, 40, {}, kNoAudio, std::nullopt, {}, false},
    {"HostVolumeSoundOff", H, 615, 0, 40, {}, kAudio, ClipPost{kMsgClipPlay, 40, -1}, {}, false},
    {"HostVolumeSoundOn", H, 615, 2, 40, {}, kAudio, ClipPost{kMsgClipPlay, 40, 0}, {}, false},
    {"VolumeLargestAccepted", Q, 615, 1, 100, {}, kNoAudio, ClipPost{kMsgClipPlay, 100, 0}, {}, false},
    {"VolumeAboveClamped", Q, 615, 1, 300, {}, kNoAudio, ClipPost{kMsgClipPlay, 100, 0}, {}, false},
    {"VolumeExtremeClamped", B, 615, 0, SHRT_MAX, {}, kNoAudio, ClipPost{kMsgClipPlay, 100, -1}, {}, false},
    {"VolumeNegativeClamped", B, 615, 0, -1, {}, kNoAudio, ClipPost{kMsgClipPlay, 0, -1}, {}, false},
    {"SeekPosts", Q, 610, 0, 0, i64Body(61000), kAudio, ClipPost{kMsgClipPlay, 0, 4}, 61000, false},
    {"SeekWhilePendingOnlyMovesTheTarget", Q, 610, 0, 0, i64Body(9000), kSeeking, std::nullopt, 9000, false},
    {"ServerSeekAlwaysPosts", B, 610, 0, 0, i64Body(INT64_MAX), kSeeking, ClipPost{kMsgClipPlay, 0, 4}, INT64_MAX,
     false},
    {"SeekShortBodyDropped", Q, 610, 0, 0, {1, 2, 3, 4, 5, 6, 7}, kAudio, std::nullopt, {}, false},
    {"SpeedPassesFloatBits", Q, 611, 0, 0, floatBody(0.25f), kAudio,
     ClipPost{kMsgClipPlay, std::bit_cast<uint32_t>(0.25f), 3}, {}, false},
    {"SpeedNaNBitsPassedAsTheyCame", B, 611, 0, 0, floatBody(std::numeric_limits<float>::quiet_NaN()), kAudio,
     ClipPost{kMsgClipPlay, std::bit_cast<uint32_t>(std::numeric_limits<float>::quiet_NaN()), 3}, {}, false},
    {"SpeedShortBodyDropped", Q, 611, 0, 0, {1, 2, 3}, kAudio, std::nullopt, {}, false},
    {"Play", Q, 612, 0, 0, {}, kAudio, ClipPost{kMsgClipPlay, 0, 1}, {}, false},
    {"Pause", B, 614, 0, 0, {}, kAudio, ClipPost{kMsgClipPlay, 0, 2}, {}, false},
    {"QuitOnlyFromTheHost", Q, 600, 0, 0, {}, kAudio, std::nullopt, {}, false},
    {"HideOnlyFromTheHost", B, 602, 0, 0, {}, kAudio, std::nullopt, {}, false},
    {"PlayNotFromTheHost", H, 612, 0, 0, {}, kAudio, std::nullopt, {}, false},
    {"SeekNotFromTheHost", H, 610, 0, 0, i64Body(5), kAudio, std::nullopt, {}, false},
    {"UnknownSubTypeDropped", H, 613, 0, 0, {}, kAudio, std::nullopt, {}, false},
};

class Commands : public ::testing::TestWithParam<CommandCase> {};

TEST_P(Commands, PostWhatTheirRowSays) {
    const auto& c = GetParam();
    RMessageHead_Head head = makeHead(kMainCommand, c.subType, kComponentHost, kComponentMediaPlayer,
                                      static_cast<uint32_t>(kMessageHeadSize + c.body.size()), 18);
    head.Head_r.Kind_u8 = c.kind;
    head.Value_n16 = c.value16;
    auto bytes = head.bytes();
    bytes.insert(bytes.end(), c.body.begin(), c.body.end());
    const auto effect = decodeClipCommand(c.from, bytes, c.facts);
    EXPECT_EQ(effect.post, c.post);
    EXPECT_EQ(effect.seekTarget, c.seekTarget);
    EXPECT_EQ(effect.quit, c.quit);
}
INSTANTIATE_TEST_SUITE_P(Table, Commands, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Commands, WithoutTheSignNothingIsTaken) {
    auto bytes = makeHead(kMainCommand, 602, kComponentHost, kComponentMediaPlayer, 24, 18).bytes();
    bytes[0] = 0;
    EXPECT_FALSE(decodeClipCommand(EClipPeer::Host, bytes, kAudio).post);
}

}  // namespace
}  // namespace cliplink
