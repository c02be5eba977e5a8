// The touch console's wall mirror and controller lists over its link: the
// host's pushes reach them from the fake server, and their commands reach the
// fake server with the link's login id.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>

#include "console/multi/controllers/main_form_controllers.h"
#include "console/multi/depot/material_depot.h"
#include "console/multi/mirror/tests/mirror_rig.h"
#include "console/multi/mirror/window_viewer.h"
#include "console/multi/mirror/window_viewer_face.h"
#include "console/touch/tests/linked_window.h"
#include "host/panel/kit/image.h"
#include "testsupport/bytes_at.h"
#include "testsupport/wait.h"

using namespace std::chrono_literals;

namespace {

uint64_t u64At(const std::vector<uint8_t>& b, size_t offset) { return testsupport::at<uint64_t>(b, offset); }

// Returns the first received message of the given subtype, or nothing when none has come yet, so
// it can be polled. Messages whose head cannot be read are skipped.
std::optional<std::vector<uint8_t>> sentOf(const LinkedWindow& rig, uint16_t subType) {
    for (const auto& m : rig.server.received())
        if (const auto h = RMessageHead_Head::read(m); h && h->SubType_e16 == subType) return m;
    return std::nullopt;
}

}  // namespace

TEST(TouchMirror, TheHostsViewersAndARecordChangeReachTheMirror) {
    LinkedWindow rig;
    ASSERT_TRUE(rig.open());
    auto& face = rig.window->Mirror();
    ASSERT_TRUE(rig.server.push(mirror_test::viewerList(mirror_test::grid2x2())));
    ASSERT_TRUE(testsupport::waitDelivering([&] { return face.ViewerByID(14) != nullptr; }, 20s));
    // The rectangle is copied before the change, as the comparison needs the old height after the
    // viewer has moved on.
    const common::TRect before = face.ViewerByID(11)->BoundsRect();
    // 503 with viewer 11 grown to the left half: the record is copied whole.
    ASSERT_TRUE(rig.server.push(mirror_test::recordPush(503, {mirror_test::record(11, 0, {0, 0, 0.5, 1.0})})));
    // The viewer is looked up anew at each poll instead of being held by pointer, so the check
    // still works if the change replaces the object.
    EXPECT_TRUE(testsupport::waitDelivering(
        [&] { return face.ViewerByID(11) && face.ViewerByID(11)->BoundsRect().Height() > before.Height(); }, 20s));
}

TEST(TouchMirror, ASplitGoesOverTheLinkWithItsLoginId) {
    LinkedWindow rig;
    ASSERT_TRUE(rig.open());
    auto& face = rig.window->Mirror();
    ASSERT_TRUE(rig.server.push(mirror_test::viewerList(mirror_test::grid2x2())));
    ASSERT_TRUE(testsupport::waitDelivering([&] { return face.ViewerByID(12) != nullptr; }, 20s));
    face.SplitViewer_QDMX(12, 2, 3);
    std::optional<std::vector<uint8_t>> got;
    // The assignment inside the condition keeps the message that ended the wait, and the checks
    // below read that one.
    EXPECT_TRUE(testsupport::waitFor([&] { return (got = sentOf(rig, 504)).has_value(); }, 20s));
    ASSERT_TRUE(got);
    ASSERT_EQ(got->size(), 48u);
    // Without this check, a login id of zero on both sides would satisfy the comparison that
    // follows.
    EXPECT_NE(rig.link->LoginID_u64p(), 0u);
    EXPECT_EQ(u64At(*got, 24), rig.link->LoginID_u64p());
    // The login id fills bytes 24 to 31, so the viewer id starts at 32; the message's last eight
    // bytes follow from 40.
    EXPECT_EQ(u64At(*got, 32), 12u);
    EXPECT_EQ(RMessageHead_Head::read(*got)->Sender_e16, kComponentTouchConsole);
}

// 218: a media player (window 0x51, viewer 0x61, "a.mp4"), a web player
// (0x52, 0x62, "h") and an office player (0x53, 0x63, slide 1, "A\r\nB\r\n").
TEST(TouchControllers, PlayersBuildTheListsAndTheMediaPictureIsTheDepotsExtBitmap) {
    LinkedWindow rig;
    ASSERT_TRUE(rig.open());
    const auto folder = rig.host->Depot().GetMaterialDepotPath(rig.host->Record()->Head_r.ID_u64, 0);
    ASSERT_FALSE(folder.empty());
    // QImage::save creates no directories, so the folder has to exist first. The picture is
    // written before the push so that it is there when the player's item is built.
    std::filesystem::create_directories(folder / "Ext");
    QImage red(16, 12, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString((folder / "Ext" / "a.mp4.bmp").string()), "BMP"));
    ASSERT_TRUE(rig.server.push(testsupport::hex(
        "574B2000 78000000 00 01 DA00 0100 0E75 4375 0000 03000000"
        "3875 0000 5100000000000000 6100000000000000 0C00 61002E006D0070003400 0000"
        "3A75 0000 5200000000000000 6200000000000000 0400 6800 0000"
        "3B75 0100 5300000000000000 6300000000000000 0E00 41000D000A0042000D000A00 0000")));
    auto& made = rig.window->Controllers();
    // Only the media list is waited for. The web and slide lists are checked without a wait of
    // their own, since one message carries all three players.
    ASSERT_TRUE(testsupport::waitDelivering([&] { return made.media->ItemCount_n32p() == 1; }, 20s));
    EXPECT_EQ(made.media->Item(0)->Name_s16p(), "a.mp4");
    const QImage shown = made.media->Item(0)->TitleImage_Image_tp()->Picture();
    ASSERT_FALSE(shown.isNull());
    // The middle pixel is compared because the shown picture may have another size than the 16 by
    // 12 original.
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::red));
    ASSERT_EQ(made.web->ItemCount_n32p(), 1);
    EXPECT_EQ(made.web->Item(0)->URL_s16p(), "h");
    ASSERT_EQ(made.slides->ItemCount_n32p(), 1);
    // The text ends with a line break, yet it gives two titles and no empty third one.
    EXPECT_EQ(made.slides->Item(0)->SlideTitles(), (QStringList{"A", "B"}));
}

TEST(TouchControllers, TheirCommandsGoOnTheLinkFromTheTouchConsole) {
    LinkedWindow rig;
    ASSERT_TRUE(rig.open());
    auto& made = rig.window->Controllers();
    ASSERT_TRUE(made.web->Send);
    // The command is deliberately made with the multi-host console as sender. The last check
    // expects the touch console, so the sender must be rewritten on the way out.
    const auto command = makeHead(kMainCommand, 611, kComponentMultiConsole, kComponentControlServer).bytes();
    EXPECT_TRUE(made.web->Send(command));
    std::optional<std::vector<uint8_t>> got;
    EXPECT_TRUE(testsupport::waitFor([&] { return (got = sentOf(rig, 611)).has_value(); }, 20s));
    ASSERT_TRUE(got);
    EXPECT_EQ(RMessageHead_Head::read(*got)->Sender_e16, kComponentTouchConsole);
}
