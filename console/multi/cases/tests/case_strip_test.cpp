// The case strip over a console logged in at the fake control server: the
// host's pushes through the dispatch, and what the edits send.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTimer>

#include <filesystem>

#include "console/controls/number_box.h"
#include "console/controls/skin.h"
#include "console/multi/cases/tests/cases_rig.h"
#include "host/core/start/message_box_form.h"
#include "host/panel/kit/button.h"
#include "host/panel/kit/check_box.h"
#include "host/panel/kit/drag_start.h"
#include "host/panel/tiles/tile_graveyard.h"
#include "testsupport/qt_app.h"
#include "testsupport/widget_app.h"

#include <QPointer>

namespace console {
namespace {

using cases_test::CaseRow;
using cases_test::readSent;
using Bytes = std::vector<uint8_t>;

// Start times are seconds from midnight, so eight o'clock is 28800.
constexpr uint32_t k0800 = 8 * 3600;

Bytes createdMessage(uint64_t id, uint16_t w, uint16_t h, const Bytes& pixels, uint32_t declaredSize = 0) {
    common::ByteWriter out;
    makeHead(kMainCommand, 512, kComponentControlServer, kComponentMultiConsole).writeTo(out);
    RPreviewCaseInfo_Head head;
    head.ID_u64 = id;
    head.CycleTime_u16 = 20;
    writeCaseHead(out, head);
    writeCountedString(out, u"Evening");
    out.u8(7);
    out.u16(w);
    out.u16(h);
    out.bytes(pixels);
    // The size field at byte 4 is filled in last, when the length with name and pixels is known.
    out.patchU32(4, declaredSize ? declaredSize : static_cast<uint32_t>(out.size()));
    return out.take();
}

Bytes caseDeleted(uint64_t id) {
    common::ByteWriter out;
    makeHead(kMainCommand, 513, kComponentControlServer, kComponentMultiConsole, 32).writeTo(out);
    out.u64(id);
    return out.take();
}

// Three tiles become two: tiles 0 and 1 are filled again with the new records and the third is
// removed from the end. Reuse is checked by the address of tile 0, which must stay the same while
// its id changes from 1 to 7.
TEST(CaseStrip, PushesReuseTilesTrimFromTheEndAndCountZeroEmpties) {
    cases_test::CasesRig rig;
    ASSERT_TRUE(rig.login());
    auto& strip = rig.area->Cases();
    ASSERT_TRUE(rig.push(cases_test::caseListMessage({{1, u"a"}, {2, u"b"}, {3, u"c"}}, 3)));
    ASSERT_EQ(strip.ItemCount_n32p(), 3);
    TCaseViewItem* first = strip.Get_CaseViewItem(0);
    ASSERT_TRUE(rig.push(cases_test::caseListMessage({{7, u"x", true, 33}, {8, u"y"}}, 2)));
    ASSERT_EQ(strip.ItemCount_n32p(), 2);
    EXPECT_EQ(strip.Get_CaseViewItem(0), first) << "tile 0 is reused";
    EXPECT_EQ(strip.Get_CaseViewItem(0)->ID_u64p(), 7u);
    EXPECT_TRUE(strip.Get_CaseViewItem(0)->Checked_b8p());
    EXPECT_EQ(strip.Get_CaseViewItem(0)->PlayTime_n32p(), 33);
    EXPECT_EQ(strip.Get_CaseViewItem(1)->ID_u64p(), 8u);
    // A look name that the skin does not hold gives a null picture, so this checks that the name
    // exists there too.
    EXPECT_FALSE(skinPicture(strip.Get_CaseViewItem(0)->LookName()).isNull()) << "the tile's face";
    strip.SetItemIndex_n32p(1);
    strip.Get_CaseViewItem(1)->SetVisible_WeekItem_b8p(true);
    // The look depends on the selection and on whether the week part is unfolded, so both are set
    // before the name is read.
    EXPECT_EQ(strip.Get_CaseViewItem(1)->LookName(), QStringLiteral("ItemBG_Ex_3"));
    EXPECT_FALSE(skinPicture(strip.Get_CaseViewItem(1)->LookName()).isNull());
    strip.Get_CaseViewItem(1)->SetVisible_WeekItem_b8p(false);
    // Left to right, 8 px apart and from the left.
    EXPECT_EQ(strip.Get_CaseViewItem(0)->x(), 8);
    EXPECT_EQ(strip.Get_CaseViewItem(1)->x(), 8 + TCaseViewItem::kWidth + 8);
    // The body still holds a record, but the count of 0 decides and the strip is emptied.
    ASSERT_TRUE(rig.push(cases_test::caseListMessage({{7, u"x"}}, 0)));
    EXPECT_EQ(strip.ItemCount_n32p(), 0);
}

TEST(CaseStrip, APushForAnotherHostsStripChangesNothing) {
    cases_test::CasesRig rig;
    ASSERT_TRUE(rig.login());
    // The strip's list is now tied to a host other than the one logged in, so the dispatch must
    // refuse the push and leave the strip alone.
    rig.dispatch->SetListHost(ESourceList::Cases, 12345);
    EXPECT_FALSE(rig.push(cases_test::caseListMessage({{1, u"a"}}, 1)));
    EXPECT_EQ(rig.area->Cases().ItemCount_n32p(), 0);
}

TEST(CaseStrip, DeletedCaseAndDeleteAllBothWays) {
    cases_test::CasesRig rig;
    ASSERT_TRUE(rig.login());
    auto& strip = rig.area->Cases();
    // Both 0 and the id with all bits set delete the whole list. Deleting case 2 first leaves 1
    // and 3, so 3 moves up to index 1; the next round fills the strip again.
    for (uint64_t all : {uint64_t(0), ~uint64_t(0)}) {
        ASSERT_TRUE(rig.push(cases_test::caseListMessage({{1, u"a"}, {2, u"b"}, {3, u"c"}}, 3)));
        ASSERT_TRUE(rig.push(caseDeleted(2)));
        ASSERT_EQ(strip.ItemCount_n32p(), 2);
        EXPECT_EQ(strip.Get_CaseViewItem(1)->ID_u64p(), 3u);
        ASSERT_TRUE(rig.push(caseDeleted(all)));
        EXPECT_EQ(strip.ItemCount_n32p(), 0) << all;
    }
}

TEST(CaseStrip, ASavedCaseBringsItsPictureOnlyWhenThePixelsFit) {
    cases_test::CasesRig rig;
    ASSERT_TRUE(rig.login());
    auto& strip = rig.area->Cases();
    const uint64_t hostId = rig.mirror.host->Head_r.ID_u64;
    // 3 x 2 pixels, bottom row first: the bottom row blue, the top row red.
    Bytes pixels;
    for (int i = 0; i < 3; ++i) pixels.insert(pixels.end(), {0xFF, 0x00, 0x00, 0xFF});  // BGRA blue
    for (int i = 0; i < 3; ++i) pixels.insert(pixels.end(), {0x00, 0x00, 0xFF, 0xFF});  // BGRA red

    // Width x height past the message: a bare tile, no file.
    ASSERT_TRUE(rig.push(createdMessage(41, 300, 200, pixels)));
    ASSERT_EQ(strip.ItemCount_n32p(), 1);
    EXPECT_FALSE(strip.Get_CaseViewItem(0)->HasPicture());
    EXPECT_FALSE(std::filesystem::exists(rig.pictures.CaseImageFile(hostId, 41)));

    // 3 x 2 x 4 is 24, exactly the bytes sent. The saved case is added beside case 41 instead of
    // replacing the list.
    ASSERT_TRUE(rig.push(createdMessage(42, 3, 2, pixels)));
    ASSERT_EQ(strip.ItemCount_n32p(), 2);
    TCaseViewItem* tile = strip.ItemByID(42);
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->ShownName(), QStringLiteral("Evening"));
    EXPECT_EQ(tile->PlayTime_n32p(), 20);
    ASSERT_TRUE(tile->HasPicture());
    const auto file = rig.pictures.CaseImageFile(hostId, 42);
    ASSERT_TRUE(std::filesystem::exists(file));
    // The picture is read back from disk, so this covers the written file and its row order, not
    // just what the tile holds in memory.
    QImage saved(QString::fromStdString(file.string()));
    ASSERT_EQ(saved.size(), QSize(3, 2));
    EXPECT_EQ(QColor(saved.pixel(0, 0)), QColor(Qt::red)) << "the top row came last";
    EXPECT_EQ(QColor(saved.pixel(2, 1)), QColor(Qt::blue));

    // A new tile for the same case loads the kept picture.
    ASSERT_TRUE(rig.push(cases_test::caseListMessage({{42, u"Evening"}}, 1)));
    // Case 41 stood here before without a picture, and a list push carries no pixels, so this one
    // can only come from the file saved above.
    EXPECT_TRUE(strip.Get_CaseViewItem(0)->HasPicture());
}

// With no host logged in there is no host the case could belong to, so the push is refused and no
// tile appears.
TEST(CaseStrip, ASavedCaseNeedsALoggedInHost) {
    cases_test::CasesRig rig;
    EXPECT_FALSE(rig.push(createdMessage(42, 1, 1, {1, 2, 3, 4})));
    EXPECT_EQ(rig.area->Cases().ItemCount_n32p(), 0);
}

struct WeekRow {
    const char* name;
    uint32_t otherStart;  // the other checked case's start of day 1
    bool refused;
};
class WeekPlan : public ::testing::TestWithParam<WeekRow> {};

// The case being checked starts at 28800. Another checked case at 28810 is 10 s away and blocks
// it, while one at 28811 is 11 s away and does not; the same holds on the earlier side. A refusal
// unchecks the box again, is counted once and sends nothing.
TEST_P(WeekPlan, ACheckWithinTenSecondsOfAnotherIsRefused) {
    const auto row = GetParam();
    cases_test::CasesRig rig;
    ASSERT_TRUE(rig.login());
    CaseRow other{1, u"other"}, mine{2, u"mine"};
    other.days[1] = true;
    other.starts[1] = row.otherStart;
    mine.starts[1] = k0800;
    ASSERT_TRUE(rig.push(cases_test::caseListMessage({other, mine}, 2)));
    // Called to take away what was sent so far, so that the next call returns just what the check
    // causes.
    rig.sent();
    TCaseViewItem* tile = rig.area->Cases().ItemByID(2);
    tile->WeekItem(1)->CheckBox().setChecked(true);
    const auto sent = rig.sent();
    EXPECT_EQ(tile->GetChecked_WeekItem(1), !row.refused);
    EXPECT_EQ(rig.refusals, row.refused ? 1 : 0);
    if (row.refused) {
        EXPECT_TRUE(sent.empty());
        return;
    }
    ASSERT_EQ(sent.size(), 1u);
    const auto s = readSent(sent[0]);
    EXPECT_EQ(s.subType, 514);
    EXPECT_EQ(s.kind, 2);
    // For kind 2, value16 is the new state and value32 the day. Both are 1 here; the uncheck in
    // CaseEdits tells them apart with 0 and 3.
    EXPECT_EQ(s.value16, 1);
    EXPECT_EQ(s.value32, 1);
    EXPECT_EQ(s.at32, 2u);
    // A head of 32 bytes and the case id of 8 bytes after it.
    EXPECT_EQ(sent[0].size(), 40u);
}

// The rows stand on both sides of the limit, 10 s refused and 11 s accepted, both before and after
// the start, with the equal second as the middle.
INSTANTIATE_TEST_SUITE_P(Rows, WeekPlan,
                         ::testing::Values(WeekRow{"TenSecondsLater", k0800 + 10, true},
                                           WeekRow{"ElevenSecondsLater", k0800 + 11, false},
                                           WeekRow{"TheSameSecond", k0800, true},
                                           WeekRow{"TenSecondsEarlier", k0800 - 10, true},
                                           WeekRow{"ElevenSecondsEarlier", k0800 - 11, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CaseEdits, UncheckTimeAndPlayTimeAreSentAsTheHostTakesThem) {
    cases_test::CasesRig rig;
    ASSERT_TRUE(rig.login());
    CaseRow a{1, u"a"}, b{2, u"b"};
    a.days[3] = true;
    a.starts[3] = k0800;
    b.days[3] = true;
    // The pushed list may hold two checked cases 5 s apart: the plan check belongs to the
    // operator's check, not to what the host sends.
    b.starts[3] = k0800 + 5;  // already too near: unchecking is never refused
    ASSERT_TRUE(rig.push(cases_test::caseListMessage({a, b}, 2)));
    rig.sent();
    TCaseViewItem* tile = rig.area->Cases().ItemByID(2);
    tile->WeekItem(3)->CheckBox().setChecked(false);
    // A start time goes without the plan check, even into a conflict.
    tile->WeekItem(2)->TimeEdit().setText(QStringLiteral("08:00:01"));
    // Setting the text does not raise editingFinished, which a user causes by Return or by leaving
    // the field, so it is emitted by hand.
    emit tile->WeekItem(2)->TimeEdit().editingFinished();
    // Below 10 s is raised to 10; the same value again sends nothing.
    tile->PlayTimeBox().setValue(5);
    // The first signal raises 5 to 10 and sends it. The second finds 10 already in place and sends
    // nothing, which is why five actions give four messages.
    emit tile->PlayTimeBox().editingFinished();
    emit tile->PlayTimeBox().editingFinished();
    tile->CheckBox().setChecked(true);
    const auto sent = rig.sent();
    ASSERT_EQ(sent.size(), 4u);
    // The messages are of subtype 514 and come in the order of the actions. Kind 2 is a weekday's
    // check, 3 a start time, 1 the play time and 0 the check of the case itself. The case id
    // follows the head in all four.
    auto s = readSent(sent[0]);
    EXPECT_EQ(std::tie(s.subType, s.kind, s.value16, s.value32, s.at32),
              std::make_tuple(uint16_t(514), uint8_t(2), int16_t(0), int32_t(3), uint64_t(2)));
    s = readSent(sent[1]);
    EXPECT_EQ(std::tie(s.subType, s.kind, s.value16, s.value32, s.at32),
              std::make_tuple(uint16_t(514), uint8_t(3), int16_t(2), int32_t(k0800 + 1), uint64_t(2)));
    s = readSent(sent[2]);
    EXPECT_EQ(std::tie(s.subType, s.kind, s.value16, s.at32),
              std::make_tuple(uint16_t(514), uint8_t(1), int16_t(10), uint64_t(2)));
    EXPECT_EQ(tile->PlayTimeBox().value(), 10);
    s = readSent(sent[3]);
    EXPECT_EQ(std::tie(s.subType, s.kind, s.value16, s.at32),
              std::make_tuple(uint16_t(514), uint8_t(0), int16_t(1), uint64_t(2)));
    // The tile's own record changes with the edit. No push comes back from the host in between, so
    // these values were set locally.
    EXPECT_EQ(tile->Head_r.Plans_au32[2], k0800 + 1);
    EXPECT_FALSE(tile->Head_r.PlanEnabled_ab8[3]);
}

TEST(CaseEdits, ALockedTileSendsNothing) {
    cases_test::CasesRig rig;
    ASSERT_TRUE(rig.login());
    ASSERT_TRUE(rig.push(cases_test::caseListMessage({{1, u"a"}}, 1)));
    rig.sent();
    TCaseViewItem* tile = rig.area->Cases().Get_CaseViewItem(0);
    tile->Lock();
    // The widgets still take the new values while the tile is locked; the lock stops the sending.
    tile->CheckBox().setChecked(true);
    tile->WeekItem(0)->CheckBox().setChecked(true);
    tile->PlayTimeBox().setValue(30);
    emit tile->PlayTimeBox().editingFinished();
    EXPECT_TRUE(rig.sent().empty());
    // A tile that is removed while locked is held back in the graveyard, so the lock is given up
    // before the rig goes.
    tile->Unlock();
}

TEST(CaseButtons, CreateCycleAndPlan) {
    cases_test::CasesRig rig;
    ASSERT_TRUE(rig.login());
    ASSERT_TRUE(rig.push(cases_test::caseListMessage({{1, u"Taken"}}, 1)));
    rig.sent();
    auto& a = *rig.area;
    // Neither the empty name nor the one already taken sends anything, so the three messages
    // counted below are one create, one start and one stop.
    a.CreateCase();  // empty name
    a.NewCaseName_Edit_tc->setText(QStringLiteral("Taken"));
    a.CreateCase();  // the name a case has
    a.NewCaseName_Edit_tc->setText(QStringLiteral("Fresh"));
    a.CrollTitle_CheckBox_tc->setChecked(true);
    a.CreateCase();
    // The host's state is set by hand because it decides the direction. While nothing cycles,
    // CycleCase(0) sends kind 1 to start; while it cycles, CycleCase(1) sends kind 0 to stop. The
    // argument travels in value16.
    rig.mirror.host->CaseCycling_b8 = false;
    a.CycleCase(0);
    rig.mirror.host->CaseCycling_b8 = true;
    a.CycleCase(1);
    const auto sent = rig.sent();
    ASSERT_EQ(sent.size(), 3u);
    auto s = readSent(sent[0]);
    EXPECT_EQ(s.subType, 512);
    // The title check box set above travels in value16, and the name follows the head.
    EXPECT_EQ(s.value16, 1);
    common::ByteReader r{std::span(sent[0]).subspan(32)};
    EXPECT_EQ(readCountedString(r), u"Fresh");
    s = readSent(sent[1]);
    EXPECT_EQ(std::tie(s.subType, s.kind, s.value16), std::make_tuple(uint16_t(511), uint8_t(1), int16_t(0)));
    s = readSent(sent[2]);
    EXPECT_EQ(std::tie(s.subType, s.kind, s.value16), std::make_tuple(uint16_t(511), uint8_t(0), int16_t(1)));
}

TEST(CaseStripPointer, TheStripMovesAfter50PxInSteps) {
    cases_test::CasesRig rig;
    ASSERT_TRUE(rig.login());
    auto& strip = rig.area->Cases();
    std::vector<CaseRow> rows;
    // Six tiles make the strip wider than its view; otherwise it would have nowhere to move.
    for (uint64_t i = 1; i <= 6; ++i) rows.push_back({i, u"c"});
    ASSERT_TRUE(rig.push(cases_test::caseListMessage(rows, 6)));
    ASSERT_EQ(strip.StripLeft(), 0);
    TCaseViewItem* tile = strip.Get_CaseViewItem(1);
    strip.PointerDown({600, 100}, tile);
    strip.PointerMove({551, 100}, true);
    EXPECT_EQ(strip.StripLeft(), 0) << "49 px: not yet";
    // 600 to 540 is 60 px, past the threshold of 50, and the strip takes the whole distance, not
    // just the part beyond it.
    strip.PointerMove({540, 100}, true);
    EXPECT_EQ(strip.StripLeft(), -60);
    EXPECT_TRUE(tile->Locked()) << "the tile under the moving strip";
    // This is 10 px further than the last position taken, below the 30 px step, so the strip
    // waits.
    strip.PointerMove({530, 100}, true);
    EXPECT_EQ(strip.StripLeft(), -60) << "less than a 30 px step";
    // The left end is the view width minus the strip width, a negative number, so the last tile
    // stops at the right edge of the view.
    strip.PointerMove({-5000, 100}, true);
    EXPECT_EQ(strip.StripLeft(), strip.width() - strip.Strip().width()) << "held at the end";
    strip.PointerUp();
    EXPECT_FALSE(tile->Locked());
    // One wheel notch of 120 moves the strip 30 px back towards the start.
    strip.WheelBy(120);
    EXPECT_EQ(strip.StripLeft(), strip.width() - strip.Strip().width() + 30);
    strip.WheelBy(120000);
    // Up to 200 x 30 = 6000 px of further travel, and the position must hold at 0 without running
    // past it.
    for (int i = 0; i < 200; ++i) strip.WheelBy(120);
    EXPECT_EQ(strip.StripLeft(), 0);
}

}  // namespace
}  // namespace console

namespace console {
namespace {

// Takes the place of the panel's drag starter and notes which widget a drag began from, through
// either overload. No real drag runs, so the pointer calls return at once.
class RecordingStarter : public panel::DragStarter {
public:
    void StartDrag(QWidget* source, bool) override { started.push_back(source); }
    void StartDrag(QWidget* source, const QRect&) override { started.push_back(source); }
    void Finished() override {}
    std::vector<QWidget*> started;
};

// One gesture: a vertical move by dy on a tile, the conditions that may hold it back, and in drags
// whether a drag is expected.
struct DragRow {
    const char* name;
    int dy;
    bool locked, cycling, allowed;
    bool drags;
    bool whileCycling = false;  // the strip's setting for a console whose drops show cases then
};
class TileDrag : public ::testing::TestWithParam<DragRow> {};

TEST_P(TileDrag, StartsAfterMoreThan30PxDownUnlessHeld) {
    const auto row = GetParam();
    cases_test::CasesRig rig;
    ASSERT_TRUE(rig.login());
    ASSERT_TRUE(rig.push(cases_test::caseListMessage({{1, u"a"}, {2, u"b"}}, 2)));
    RecordingStarter starter;
    panel::setDragStarter(&starter);
    rig.mirror.host->CaseCycling_b8 = row.cycling;
    auto& strip = rig.area->Cases();
    strip.SetCanDragItem_b8p(row.allowed);
    strip.SetDragWhileCasesCycle_b8p(row.whileCycling);
    // The second tile is pressed, so a drag that always started from the first one would be
    // noticed.
    TCaseViewItem* tile = strip.Get_CaseViewItem(1);
    if (row.locked) tile->Lock();
    strip.PointerDown({500, 100}, tile);
    strip.PointerMove({500, 100 + row.dy}, true);
    strip.PointerUp();
    // The starter is a local object behind a global pointer. It is taken out before the first
    // assertion after the gesture, as a failing ASSERT returns from the test and would leave the
    // pointer dangling for the next one.
    panel::setDragStarter(nullptr);
    ASSERT_EQ(starter.started.size(), row.drags ? 1u : 0u);
    if (row.drags) {
        EXPECT_EQ(starter.started[0], tile);
    }
    tile->Unlock();
}

// 31 px starts a drag and 30 does not, and the distance counts upwards as well. A drag while cases
// cycle is refused unless the strip's setting allows it, and that setting does not lift the lock
// of a tile.
INSTANTIATE_TEST_SUITE_P(Rows, TileDrag,
                         ::testing::Values(DragRow{"ThirtyOne", 31, false, false, true, true},
                                           DragRow{"Up", -31, false, false, true, true},
                                           DragRow{"Thirty", 30, false, false, true, false},
                                           DragRow{"Locked", 40, true, false, true, false},
                                           DragRow{"CasesCycling", 40, false, true, true, false},
                                           DragRow{"NotAllowed", 40, false, false, false, false},
                                           DragRow{"CasesCyclingWhereDropsShowCases", 40, false, true, true, true, true},
                                           DragRow{"LockedWhereDropsShowCases", 40, true, true, true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CaseStripTiles, ALockedTileLeavesForTheGraveyardAndGoesOnceUnlocked) {
    cases_test::CasesRig rig;
    ASSERT_TRUE(rig.login());
    ASSERT_TRUE(rig.push(cases_test::caseListMessage({{1, u"a"}, {2, u"b"}}, 2)));
    auto& graveyard = panel::TileGraveyard::instance();
    // The graveyard is shared by the whole process, so it is swept first and then counted, and the
    // check below compares with that count instead of 0.
    graveyard.sweep();
    const size_t before = graveyard.pending();
    TCaseViewItem* tile = rig.area->Cases().Get_CaseViewItem(1);
    // A QPointer turns null when its widget is destroyed, so the tile's end can be watched without
    // touching freed memory.
    QPointer<QWidget> watch(tile);
    tile->Lock();
    // The shorter list removes tile 1 while it is locked. The strip drops it from its count at
    // once, but the widget must live on until the lock is released.
    ASSERT_TRUE(rig.push(cases_test::caseListMessage({{1, u"a"}}, 1)));
    EXPECT_EQ(rig.area->Cases().ItemCount_n32p(), 1);
    graveyard.sweep();
    EXPECT_TRUE(watch) << "still locked: kept";
    EXPECT_EQ(graveyard.pending(), before + 1);
    tile->Unlock();
    graveyard.sweep();
    // The widget may outlast the sweep until events are delivered, so the test keeps delivering
    // them while it waits.
    EXPECT_TRUE(testsupport::waitDelivering([&] { return watch.isNull(); }, std::chrono::seconds(10)));
}

// A tile held by a gesture outlives the strip and the whole case area; its
// edits then reach neither (under the sanitizers a call into the freed strip
// fails the case), and nothing is sent for a case no strip shows.
TEST(CaseStripTiles, ATileHeldAfterTheStripWentReachesNothing) {
    cases_test::CasesRig rig;
    ASSERT_TRUE(rig.login());
    ASSERT_TRUE(rig.push(cases_test::caseListMessage({{1, u"a"}, {2, u"b"}}, 2)));
    TCaseViewItem* tile = rig.area->Cases().Get_CaseViewItem(1);
    QPointer<QWidget> watch(tile);
    // Without the lock the next push would not hold the tile back, and there would be no widget
    // left to edit once the area is gone.
    tile->Lock();
    ASSERT_TRUE(rig.push(cases_test::caseListMessage({{1, u"a"}}, 1)));
    rig.sent();
    rig.area.reset();
    ASSERT_TRUE(watch);
    // Unlocking alone does not remove the tile; it stays usable for the edits below until the
    // sweep at the end.
    tile->Unlock();
    // The state is inverted because setting a check box to the value it already has raises no
    // signal, and the edit would go untested.
    tile->CheckBox().setChecked(!tile->CheckBox().isChecked());
    tile->PlayTimeBox().setValue(40);
    emit tile->PlayTimeBox().editingFinished();
    tile->WeekItem(1)->CheckBox().setChecked(true);
    EXPECT_TRUE(rig.sent().empty());
    panel::TileGraveyard::instance().sweep();
    EXPECT_TRUE(testsupport::waitDelivering([&] { return watch.isNull(); }, std::chrono::seconds(10)));
}

}  // namespace
}  // namespace console

namespace console {
namespace {

// Presses where the operator makes them: on the picture, and on the strip
// between the tiles.
TEST(CaseStripMouse, APressOnThePictureSelectsAndADragOnTheStripMovesIt) {
    cases_test::CasesRig rig;
    ASSERT_TRUE(rig.login());
    std::vector<CaseRow> rows;
    for (uint64_t i = 1; i <= 6; ++i) rows.push_back({i, u"c"});
    ASSERT_TRUE(rig.push(cases_test::caseListMessage(rows, 6)));
    auto& strip = rig.area->Cases();
    TCaseViewItem* tile = strip.Get_CaseViewItem(2);
    // The widget a press over the picture reaches, as the window routes it.
    QWidget& window = rig.mirror.window;
    const QPoint overPicture = tile->PicturePanel().mapTo(&window, QPoint(100, 100));
    // childAt finds the innermost widget that takes the mouse at this point. It must be the tile,
    // which means the picture panel lets presses through; otherwise a press on the picture would
    // not select.
    QWidget* pressed = window.childAt(overPicture);
    ASSERT_TRUE(pressed);
    EXPECT_EQ(pressed, tile);
    testsupport::pressLeft(*pressed, pressed->mapFrom(&window, overPicture));
    testsupport::releaseLeft(*pressed, pressed->mapFrom(&window, overPicture));
    EXPECT_EQ(strip.ItemIndex_n32p(), 2);
    EXPECT_TRUE(tile->Selected_b8p());
    EXPECT_EQ(tile->LookName(), QStringLiteral("ItemBG_3"));

    // Between tiles 0 and 1, on the strip itself.
    const QPoint gap = strip.Strip().mapTo(&window, QPoint(8 + TCaseViewItem::kWidth + 4, 100));
    QWidget* between = window.childAt(gap);
    ASSERT_TRUE(between);
    testsupport::pressLeft(*between, between->mapFrom(&window, gap));
    // The points are kept in window coordinates and mapped anew for each event, because the strip
    // under the pointer has moved by the time of the release. A fixed local point would travel
    // along with it.
    testsupport::moveHoldingLeft(*between, between->mapFrom(&window, gap - QPoint(100, 0)));
    testsupport::releaseLeft(*between, between->mapFrom(&window, gap - QPoint(100, 0)));
    EXPECT_EQ(strip.StripLeft(), -100);

    // The plan button unfolds the week part. The tile grows by kFoldWidth, and the next tile must
    // move right so that the gap stays 8 px.
    testsupport::clickLeft(tile->PlanButton(), {10, 10});
    EXPECT_TRUE(tile->Visible_WeekItem_b8p());
    EXPECT_EQ(tile->width(), TCaseViewItem::kWidth + TCaseViewItem::kFoldWidth);
    EXPECT_EQ(strip.Get_CaseViewItem(3)->x(), tile->x() + tile->width() + 8);
}

}  // namespace
}  // namespace console

namespace console {
namespace {

TEST(CaseButtons, StatesFollowTheHostsCycling) {
    cases_test::CasesRig rig;
    ASSERT_TRUE(rig.login());
    auto& a = *rig.area;
    struct Row {
        bool cycling;
        uint8_t kind;
        bool cycleEnabled, planEnabled;
    };
    // With nothing cycling both buttons can be used. While it cycles, the button of the running
    // kind stays enabled: kind 1 leaves the plan button and kind 0 the cycle button. The host's
    // fields are set before the push because the redraw it triggers reads them.
    for (const Row& row : {Row{false, 0, true, true}, Row{true, 1, false, true}, Row{true, 0, true, false}}) {
        rig.mirror.host->CaseCycling_b8 = row.cycling;
        rig.mirror.host->CaseCycleKind_u8 = row.kind;
        ASSERT_TRUE(rig.push(cases_test::caseListMessage({{1, u"a"}}, 1)));  // the list redraws the buttons
        EXPECT_EQ(a.CycleCase_Button_tc->isEnabled(), row.cycleEnabled) << row.cycling << int(row.kind);
        EXPECT_EQ(a.PlanCase_Button_tc->isEnabled(), row.planEnabled) << row.cycling << int(row.kind);
    }
}

}  // namespace
}  // namespace console

namespace console {
namespace {

TEST(CaseStripHost, AnotherHostClearsAndASavedCaseOfAnotherHostIsIgnored) {
    cases_test::CasesRig rig;
    ASSERT_TRUE(rig.login());
    auto& strip = rig.area->Cases();
    const uint64_t hostId = rig.mirror.host->Head_r.ID_u64;
    ASSERT_TRUE(rig.push(cases_test::caseListMessage({{1, u"a"}, {2, u"b"}}, 2)));
    strip.SetID_ZRPW_u64p(hostId);
    EXPECT_EQ(strip.ItemCount_n32p(), 2) << "the same host keeps its tiles";
    common::ByteWriter body;
    RPreviewCaseInfo_Head head;
    head.ID_u64 = 9;
    writeCaseHead(body, head);
    writeCountedString(body, u"x");
    // The record is well formed, so the foreign host id is what keeps the strip at two tiles.
    strip.DecodeItemData(hostId + 1, body.data());
    EXPECT_EQ(strip.ItemCount_n32p(), 2);
    // A new host id empties the strip at once, before any list of that host has come.
    strip.SetID_ZRPW_u64p(hostId + 1);
    EXPECT_EQ(strip.ItemCount_n32p(), 0);
}

TEST(CaseStripHost, TheWindowsClearEmptiesTheStripAndTheTeamRows) {
    cases_test::CasesRig rig;
    ASSERT_TRUE(rig.login());
    ASSERT_TRUE(rig.push(cases_test::caseListMessage({{1, u"a"}}, 1)));
    // The team rows are filled directly with a count and one encoded team, without a message head,
    // so this does not pass through the dispatch.
    rig.area->Teams().DecodeTeamList(1, viewers::encodeTeam(cases_test::team(5, u"T", 1)));
    ASSERT_EQ(rig.area->Teams().TeamCount(), 1);
    rig.area->Clear();
    EXPECT_EQ(rig.area->Cases().ItemCount_n32p(), 0);
    EXPECT_EQ(rig.area->Teams().TeamCount(), 0);
}

}  // namespace
}  // namespace console

namespace console {
namespace {

TEST(WeekPlanRefusal, TheMessageBoxShowsOverTheListWithTheGap) {
    // This rig brings up the real message box, where the other tests count refusals.
    cases_test::CasesRig rig(true);
    ASSERT_TRUE(rig.login());
    CaseRow other{1, u"other"}, mine{2, u"mine"};
    other.days[4] = true;
    other.starts[4] = 100;
    mine.starts[4] = 105;
    ASSERT_TRUE(rig.push(cases_test::caseListMessage({other, mine}, 2)));
    rig.sent();
    auto& list = rig.area->Cases();
    QString shownText;
    // The centre is taken in screen coordinates, as the geometry of the box, a top-level window,
    // is given in them too.
    QPoint boxCentre, listCentre = list.mapToGlobal(list.rect().center());
    // Starts at a value no shown box is expected to give, so a box that never came up fails the
    // check below.
    int kind = -1;
    // Checking the box blocks in the modal dialog's own event loop. The timer runs inside that
    // loop, so it has to be started beforehand or nothing would close the dialog.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = dynamic_cast<TMessageBoxForm*>(QApplication::activeModalWidget());
        // The dialog may not be up yet at a tick; the next one, 20 ms later, tries again.
        if (!box) return;
        // Text, position and kind are read before done(), which closes the box.
        shownText = box->Info_Label_tc().text();
        boxCentre = box->geometry().center();
        kind = box->Kind_u8p();
        box->done(TMessageBoxForm::mrOk);
    });
    closer.start(20);
    list.ItemByID(2)->WeekItem(4)->CheckBox().setChecked(true);  // returns once the box is closed
    closer.stop();
    EXPECT_EQ(shownText, QStringLiteral(": 10(s)"));
    EXPECT_EQ(kind, TMessageBoxForm::KindOk);
    // A few pixels are allowed for rounding when the two centres are halved to whole numbers.
    EXPECT_LE((boxCentre - listCentre).manhattanLength(), 4) << "centred on the list";
    // The gap is 5 s, within the limit, so the check is taken back and nothing reaches the host.
    EXPECT_FALSE(list.ItemByID(2)->GetChecked_WeekItem(4));
    EXPECT_TRUE(rig.sent().empty());
}

}  // namespace
}  // namespace console
