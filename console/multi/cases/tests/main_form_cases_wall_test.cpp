// The case strip in the main window on a real X server of one monitor
// (skipped where Xorg cannot start): a saved case's picture shows in its
// tile, and folding a tile's week plan out pushes the next tile right. The
// checks run in a child of this binary: a process chooses its Qt platform once.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

#include "console/multi/cases/main_form_cases.h"
#include "console/multi/qdmx_message_manager.h"
#include "console/multi/window/main_form.h"
#include "console/multi/zrpw_manager.h"
#include "host/panel/kit/button.h"
#include "testsupport/child_case.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"
#include "testsupport/test_wall.h"
#include "testsupport/x_canvas.h"

using namespace console;
using namespace std::chrono_literals;

namespace {

// Environment variable that marks the child process; in a plain run of the binary it is unset and
// the child test skips itself.
constexpr char kChildMark[] = "WALL_CONSOLE_CASES_X_CHILD";
constexpr uint32_t kGreen = 0x20C040, kBlue = 0x3040D0;
constexpr int kTolerance = 6;

// Compares red, green and blue one by one and ignores the top byte. 0x20C040 and 0x24C040 differ
// by 4 in red and count as near; a difference of 7 in one channel does not.
bool near(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16})
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > kTolerance) return false;
    return true;
}

// Takes screen coordinates. A failed read gives all ones, which compares as white and so matches
// neither test colour.
uint32_t pixel(testsupport::XCanvas& canvas, QPoint at) {
    const auto read = canvas.readScreen({at.x(), at.y(), 1, 1});
    return read.empty() ? 0xFFFFFFFFu : read[0] & 0xFFFFFF;
}

// A saved case as the host pushes it: 16 x 9 pixels of one colour.
std::vector<uint8_t> savedCase(uint64_t id, uint32_t rgb) {
    common::ByteWriter out;
    RPreviewCaseInfo_Head head;
    head.ID_u64 = id;
    writeCaseHead(out, head);
    writeCountedString(out, u"Case");
    out.u8(7);
    out.u16(16);
    out.u16(9);
    // Each pixel goes out blue first, then green, red and a full fourth byte: kGreen becomes 40 C0
    // 20 FF. The picture is one flat colour, so neither row order nor scaling changes what the
    // test reads.
    for (int i = 0; i < 16 * 9; ++i) out.bytes(std::vector<uint8_t>{uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), 0xFF});
    return out.take();
}

TEST(CasesOnTheTestWall, ChildPictureAndFold) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of PictureAndFold";
    testsupport::guiApp();
    testsupport::XCanvas canvas(std::getenv("DISPLAY"));
    ASSERT_TRUE(canvas.opened());
    testsupport::ScratchDir dir;
    TZRPWManager::Settings s;
    s.programDir = dir.path();
    s.keyFile = dir.path() / "key" / "secret.key";
    s.discovery = false;
    s.tick = 0ms;
    TZRPWManager manager(s);
    auto host = std::make_shared<RZRPWInfo>();
    // The pushes below name their host by this id, so the two must agree.
    host->Head_r.ID_u64 = 5;
    host->Head_r.WorkArea_r = {0, 0, 1920, 1080};
    host->Addr_pc16 = u"127.0.0.1";
    ASSERT_TRUE(manager.AddZRPW(host));
    TQDMX_MessageManager links(manager, {false});
    TMainForm form({&manager, nullptr, nullptr, {}});
    manager.SetMainForm(&form);
    TMirrorLink link(manager, links);
    TWindowViewerFace face(link);
    face.SetParent(form.MirrorParent());
    TVideoPreviewCaseSet pictures(hostCaseFolders(manager));
    MainFormCases cases = makeMainFormCases(form, link, face, pictures, nullptr, nullptr);
    form.show();
    form.TabButtonClick(*form.CaseManager_Button_tc);
    cases.area->ShowHost(host);
    // The cases enter through the callbacks that the area fills in, so the test delivers them as
    // pushed messages without a connection to a host.
    THostMessageDispatch::Targets targets;
    cases.area->FillTargets(targets);
    targets.caseCreated(5, savedCase(1, kGreen));
    targets.caseCreated(5, savedCase(2, kBlue));
    auto& strip = cases.area->Cases();
    ASSERT_EQ(strip.ItemCount_n32p(), 2);
    ASSERT_TRUE(strip.isVisible());
    TCaseViewItem* first = strip.Get_CaseViewItem(0);
    TCaseViewItem* second = strip.Get_CaseViewItem(1);
    // These points are relative to the form but are later read as screen points, which holds while
    // the form's top left corner is at the screen's origin.
    const QPoint firstPicture = first->mapTo(&form, QPoint(8 + 167, 8 + 150));
    // Only 20 pixels into the second tile, so that the spot is covered by the first tile's week
    // rows once they unfold.
    const QPoint secondPicture = second->mapTo(&form, QPoint(8 + 20, 8 + 150));
    // Drawing reaches the X server some time after the push, so the pixel is polled while events
    // are delivered, for up to 20 seconds.
    EXPECT_TRUE(testsupport::waitDelivering([&] { return near(pixel(canvas, firstPicture), kGreen); }, 20s))
        << std::hex << pixel(canvas, firstPicture);
    EXPECT_TRUE(testsupport::waitDelivering([&] { return near(pixel(canvas, secondPicture), kBlue); }, 20s))
        << std::hex << pixel(canvas, secondPicture);

    first->PlanButton().click();
    ASSERT_TRUE(first->Visible_WeekItem_b8p());
    // Computed from the position taken before the fold; asking the tile again would follow it
    // wherever it went and prove nothing about the distance.
    const QPoint moved = secondPicture + QPoint(TCaseViewItem::kFoldWidth, 0);
    EXPECT_TRUE(testsupport::waitDelivering([&] { return near(pixel(canvas, moved), kBlue); }, 20s))
        << std::hex << pixel(canvas, moved);
    EXPECT_FALSE(near(pixel(canvas, secondPicture), kBlue)) << "the first tile's week rows lie there now";
    cases.area.reset();
    // The manager is declared before the form and so outlives it; it must let go of the pointer
    // before the form is destroyed.
    manager.SetMainForm(nullptr);
}

TEST(CasesOnTheTestWall, PictureAndFold) {
    testsupport::TestWall wall{1, 1, 1920, 1080};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    // The limit leaves room for the child's three waits of 20 seconds each, 60 in all, plus
    // start-up.
    testsupport::expectCaseOnDisplayPasses(wall.display(), "CasesOnTheTestWall.ChildPictureAndFold",
                                                      kChildMark, std::chrono::seconds(120));
}

}  // namespace
