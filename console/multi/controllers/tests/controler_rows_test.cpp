// The host messages that reach the controller tiles, as bytes through the
// window-free dispatch: the play status, the slide, a player's quit and
// the players' list, short and odd ones included.
#include <gtest/gtest.h>

#include <QWidget>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "console/multi/controllers/main_form_controllers.h"
#include "testsupport/widget_app.h"
#include "testsupport/bytes_at.h"

namespace {

using namespace console;
using Bytes = std::vector<uint8_t>;

using testsupport::hex;

// The lists, the owner and a dispatch whose current host is logged in.
struct RowRig {
    QWidget window;
    MainFormControllers made;
    PZRPWInfo host = std::make_shared<RZRPWInfo>();
    std::vector<std::tuple<uint64_t, uint64_t, int16_t>> editorSlides;
    // Declared last so that it is destroyed first, while the lists, the host and the slide record
    // that its targets refer to still exist.
    std::unique_ptr<THostMessageDispatch> dispatch;

    RowRig() {
        testsupport::widgetApp();
        host->Logined_b8 = true;
        window.resize(1400, 260);
        made.media = new TMediaPlayControlerListView(&window);
        made.web = new TWEBControlerListView(&window);
        made.slides = new TPPTControlerListView(&window);
        made.owner = std::make_unique<TControlerOwner>(
            TControlerOwner::Settings{made.media, made.web, made.slides, {}, {}, [] { return 230; }, {}});
        THostMessageDispatch::Targets t;
        // The same host is returned here and passed to Dispatch in send(), so each message counts
        // as coming from the current host. Changing a field of `host` in a test is seen at once,
        // since both share the object.
        t.currentHost = [this] { return host; };
        fillControllerTargets(t, made);
        // Records what the slide editor would be told, beside the tile's own update. It has to be
        // set before the targets are moved into the dispatch below.
        t.officeSlideShown = [this](uint64_t h, uint64_t v, int16_t s) { editorSlides.emplace_back(h, v, s); };
        dispatch = std::make_unique<THostMessageDispatch>(std::move(t));
    }
    bool send(const Bytes& m) { return dispatch->Dispatch(m, host); }
};

// 218: a media player (window 0x51, viewer 0x61, "a.mp4"), a web player
// (0x52, 0x62, "h") and an office player (0x53, 0x63, slide 1, "A\r\nB\r\n").
const Bytes kPlayers = hex(
    "574B2000 78000000 00 01 DA00 0100 0E75 4375 0000 03000000"
    "3875 0000 5100000000000000 6100000000000000 0C00 61002E006D0070003400 0000"
    "3A75 0000 5200000000000000 6200000000000000 0400 6800 0000"
    "3B75 0100 5300000000000000 6300000000000000 0E00 41000D000A0042000D000A00 0000");

TEST(ControlerRows, PlayersBuildTheThreeLists) {
    RowRig rig;
    // Checks the bytes against their own length field at offset 4. The header takes 24, each entry
    // 22 plus its text, and the text sizes 12, 4 and 14 include the two-byte terminator: 24 + 66 +
    // 30 = 120 = 0x78.
    ASSERT_EQ(kPlayers.size(), 0x78u);
    EXPECT_TRUE(rig.send(kPlayers));
    ASSERT_EQ(rig.made.media->ItemCount_n32p(), 1);
    EXPECT_EQ(rig.made.media->Item(0)->Name_s16p(), "a.mp4");
    EXPECT_EQ(rig.made.media->Item(0)->PlayerHWND_u64p(), 0x51u);
    ASSERT_EQ(rig.made.web->ItemCount_n32p(), 1);
    EXPECT_EQ(rig.made.web->Item(0)->URL_s16p(), "h");
    ASSERT_EQ(rig.made.slides->ItemCount_n32p(), 1);
    EXPECT_EQ(rig.made.slides->Item(0)->SlideTitles(), (QStringList{"A", "B"}));
    EXPECT_EQ(rig.made.slides->Item(0)->CurrentSlide(), 1);
    // Logged out: the players' list is not this console's to apply.
    rig.host->Logined_b8 = false;
    // A header alone, 0x18 = 24 bytes with a count of 0. Logged out it is refused and the tiles
    // stay; logged in, the same bytes empty all three lists.
    EXPECT_FALSE(rig.send(hex("574B2000 18000000 00 01 DA00 0100 0E75 4375 0000 00000000")));
    EXPECT_EQ(rig.made.media->ItemCount_n32p(), 1);
    rig.host->Logined_b8 = true;
    EXPECT_TRUE(rig.send(hex("574B2000 18000000 00 01 DA00 0100 0E75 4375 0000 00000000")));
    EXPECT_EQ(rig.made.media->ItemCount_n32p() + rig.made.web->ItemCount_n32p() + rig.made.slides->ItemCount_n32p(), 0);
}

TEST(ControlerRows, PlayStatusUpdatesItsTile) {
    RowRig rig;
    rig.send(kPlayers);
    auto* tile = rig.made.media->Item(0);
    // duration 60000, position 3000, speed 2.0, state 2, sound 1, volume 50
    const Bytes status = hex(
        "574B2000 42000000 00 01 D600 0100 0E75 4375 0000 00000000"
        "5100000000000000 6100000000000000 60EA000000000000 B80B000000000000 00000040 02000000 01 32");
    EXPECT_TRUE(rig.send(status));
    EXPECT_EQ(tile->State_e32p(), kStatePaused);
    EXPECT_EQ(tile->Max_n64p(), 60000);
    EXPECT_EQ(tile->Position_n64p(), 3000);
    EXPECT_EQ(tile->Speed_f32p(), 2.0f);
    EXPECT_TRUE(tile->Sound_b8p());
    EXPECT_EQ(tile->Volume_u8p(), 50);
    // One byte short: the status is not read.
    Bytes cut(status.begin(), status.end() - 1);
    // The length field is lowered from 0x42 to 0x41 to agree with the shortened message, so it is
    // the status body that is too short and not the framing that is wrong. Dispatch still returns
    // true.
    cut[4] = 0x41;
    EXPECT_TRUE(rig.send(cut));
    EXPECT_EQ(tile->Speed_f32p(), 2.0f);
    // Another viewer's status: no tile.
    Bytes other = status;
    // Offset 32 is the low byte of the viewer, after the 24-byte header and the 8-byte player.
    // Offset 60 is the state, set to 1 so that a status applied to the wrong tile would show.
    other[32] = 0x62;
    other[60] = 1;
    rig.send(other);
    EXPECT_EQ(tile->State_e32p(), kStatePaused);
}

TEST(ControlerRows, SlideGoesToTheTileAndTheEditor) {
    RowRig rig;
    rig.send(kPlayers);
    EXPECT_TRUE(rig.send(hex("574B2000 28000000 00 01 0E01 0100 0E75 4375 0000 00000000"
                             "5300000000000000 6300000000000000")));
    EXPECT_EQ(rig.made.slides->Item(0)->CurrentSlide(), 0);
    // The slide number sits in the header at offset 18, before the player and viewer. Here the
    // player matches nothing and only viewer 0x63 can lead to the tile.
    EXPECT_TRUE(rig.send(hex("574B2000 28000000 00 01 0E01 0100 0E75 4375 0100 00000000"
                             "FFFFFFFFFFFFFFFF 6300000000000000")));
    EXPECT_EQ(rig.made.slides->Item(0)->CurrentSlide(), 1) << "the slide tile is found by its viewer alone";
    EXPECT_TRUE(rig.send(hex("574B2000 28000000 00 01 0E01 0100 0E75 4375 0700 00000000"
                             "5300000000000000 6300000000000000")));
    EXPECT_EQ(rig.made.slides->Item(0)->CurrentSlide(), 1) << "no such slide";
    // The editor hears of all three slides, even number 7, which the tile with its two titles
    // ignored. The range check belongs to the tile, not to the dispatch.
    ASSERT_EQ(rig.editorSlides.size(), 3u);
    EXPECT_EQ(rig.editorSlides[2], std::make_tuple(uint64_t(0x53), uint64_t(0x63), int16_t(7)));
    // Without the viewer id nothing is read.
    EXPECT_TRUE(rig.send(hex("574B2000 20000000 00 01 0E01 0100 0E75 4375 0000 00000000 5300000000000000")));
    EXPECT_EQ(rig.editorSlides.size(), 3u);
}

TEST(ControlerRows, PlayerQuitRemovesItsMediaTile) {
    RowRig rig;
    rig.send(kPlayers);
    const uint64_t id = rig.made.media->Item(0)->ID_u64p();
    Bytes quit = hex("574B2000 30000000 00 02 5802 0100 0875 0E75 0000 00000000"
                     "0000000000000000 5100000000000000 6100000000000000");
    // Writes the inverted identity little-endian at offset 24, low byte first. Player 0x51 and
    // viewer 0x61 in the same message do match the tile, so its survival shows that the identity
    // alone decides.
    for (int i = 0; i < 8; ++i) quit[24 + size_t(i)] = uint8_t(~id >> (8 * i));
    EXPECT_TRUE(rig.send(quit));
    EXPECT_EQ(rig.made.media->ItemCount_n32p(), 1) << "another identity";
    for (int i = 0; i < 8; ++i) quit[24 + size_t(i)] = uint8_t(id >> (8 * i));
    EXPECT_TRUE(rig.send(quit));
    EXPECT_EQ(rig.made.media->ItemCount_n32p(), 0);
    // The web tile has to survive, as a quit removes one tile and not the whole push.
    EXPECT_EQ(rig.made.web->ItemCount_n32p(), 1);
}

}  // namespace
