/*
 * Checks the text and byte helpers the players' commands are built from, with no process and no
 * socket. One table feeds lines to withVolume and compares the whole result, so a change outside
 * the volume field fails as well. A second table builds heartbeats of chosen lengths and reads
 * them back through the media or the picture reader. The last test takes a finished picture
 * message apart again, head first and then the path.
 */
#include "host/contents/player_commands.h"

#include <gtest/gtest.h>

#include "host/contents/media_file_player.h"
#include "host/contents/image_shower.h"
#include "testsupport/row_name.h"

namespace {

using contents::withVolume;

// A start line, the volume to put into it and the whole line expected back.
struct VolumeCase {
    const char* name;
    std::u16string line;
    uint8_t volume;
    std::u16string expected;
};
class ReplayLine : public ::testing::TestWithParam<VolumeCase> {};

TEST_P(ReplayLine, ReplacesOnlyTheVolumeField) {
    EXPECT_EQ(withVolume(GetParam().line, GetParam().volume), GetParam().expected);
}

// The volume is the sixth field: in "qvrPlayer_7;4194305;/m/a b.mp4;1;0;50;9;3;" it is the 50. An
// empty sixth field is filled, and one that ends the line without a semicolon is replaced too. A
// line with fewer fields comes back unchanged, and nothing is added to it.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReplayLine,
    ::testing::Values(
        VolumeCase{"Middle", u"qvrPlayer_7;4194305;/m/a b.mp4;1;0;50;9;3;", 80, u"qvrPlayer_7;4194305;/m/a b.mp4;1;0;80;9;3;"},
        VolumeCase{"Largest", u"qvrPlayer_7;1;/m;0;1;0;18446744073709551615;4294967295;", 255,
                   u"qvrPlayer_7;1;/m;0;1;255;18446744073709551615;4294967295;"},
        VolumeCase{"ToZero", u"c;1;/m;0;1;255;2;3;", 0, u"c;1;/m;0;1;0;2;3;"},
        VolumeCase{"EmptyVolumeField", u"c;1;/m;0;1;;2;3;", 9, u"c;1;/m;0;1;9;2;3;"},
        VolumeCase{"VolumeIsTheLastField", u"c;1;/m;0;1;7", 9, u"c;1;/m;0;1;9"},
        VolumeCase{"FourFieldsStayAsTheyAre", u"c;1;/m;0;", 9, u"c;1;/m;0;"},
        VolumeCase{"Empty", u"", 9, u""}),
    testsupport::RowName());

// The size is that of the whole message, head included. The media flag picks the sender and the
// reader.
struct BeatCase {
    const char* name;
    size_t bytes;
    bool media, accepted;
};
class HeartbeatLayout : public ::testing::TestWithParam<BeatCase> {};

TEST_P(HeartbeatLayout, IsReadOnlyWhenWhole) {
    const auto c = GetParam();
    common::ByteWriter w;
    makeHead(kMainForward, 6004, c.media ? kComponentMediaPlayer : kComponentPicturePlayer, kComponentHost,
             static_cast<uint32_t>(c.bytes))
        .writeTo(w);
    // Fills the body after the 24-byte head with 1, 2, 3 and so on, so each field shows which
    // bytes it was read from. The lowest byte comes first: bytes 1 to 8 read as
    // 0x0807060504030201.
    for (uint8_t b = 1; w.size() < c.bytes; ++b) w.u8(b);
    const auto m = w.take();
    if (c.media) {
        const auto h = contents::readMediaHeartbeat(m);
        ASSERT_EQ(h.has_value(), c.accepted);
        if (!h) return;
        EXPECT_EQ(h->window, 0x0807060504030201ull);
        EXPECT_EQ(h->userData, 0x100F0E0D0C0B0A09ull);
        EXPECT_EQ(h->mediaHandle, 0x1817161514131211ll);
        EXPECT_EQ(h->viewerId, 0x201F1E1D1C1B1A19ull);
    } else {
        const auto h = contents::readPictureHeartbeat(m);
        ASSERT_EQ(h.has_value(), c.accepted);
        if (!h) return;
        EXPECT_EQ(h->window, 0x04030201u);
        EXPECT_EQ(h->userData, 0x08070605u);
        EXPECT_EQ(h->viewerId, 0x100F0E0D0C0B0A09ull);
    }
}

// A media heartbeat needs 24 + 4 x 8 = 56 bytes, a picture one 24 + 4 + 4 + 8 = 40. One byte less
// is refused, while the 41-byte row shows that extra bytes are allowed for pictures.
INSTANTIATE_TEST_SUITE_P(Sizes, HeartbeatLayout,
                         ::testing::Values(BeatCase{"Clipdeck56", 56, true, true}, BeatCase{"Clipdeck55", 55, true, false},
                                           BeatCase{"Clipdeck24", 24, true, false},
                                           BeatCase{"Picture40", 40, false, true}, BeatCase{"Picture39", 39, false, false},
                                           BeatCase{"Picture41", 41, false, true}),
                         testsupport::RowName());

TEST(ShowPictureMessage, CarriesThePathCountedAfterTheHead) {
    const std::u16string path = u"/p/ä b.png";
    const auto m = contents::showPictureMessage(path);
    // 24 bytes of head, 4 for the count and 2 for each UTF-16 unit: the 10 units of this path make
    // 48 bytes.
    ASSERT_EQ(m.size(), 28 + 2 * path.size());
    const auto head = RMessageHead_Head::read(m);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->Head_r.Size_u32, m.size());
    EXPECT_EQ(head->SubType_e16, 651);
    EXPECT_EQ(head->Recevier_e16, kComponentPicturePlayer);
    common::ByteReader r(m.data() + 24, m.size() - 24);
    EXPECT_EQ(readCountedString(r), path);
}

}  // namespace
