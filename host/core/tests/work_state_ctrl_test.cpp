// The work state of a real wall (offscreen, 2 x 1 monitors) in a scratch
// folder: saving on the timer, restoring with its fall-backs, and the last
// save of the exit message.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "common/base/bytes.h"
#include "common/base/record_store.h"
#include "host/core/start/main_form.h"
#include "host/core/workstate/work_state_capture.h"
#include "host/core/workstate/work_state_ctrl.h"
#include "host/core/tests/wall_summary.h"
#include "host/viewers/tests/viewer_rig.h"
#include "platform/files.h"
#include "platform/text.h"
#include "testsupport/qt_app.h"
#include "testsupport/row_name.h"

namespace viewers {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Short intervals let the timed saves come due inside a five-second wait. This is the default of
// StateRig, and the test that calls Start is the one that relies on it.
const TWorkStateCtrl::Timing kFast{60ms, 30ms, 20ms};
// The one-hour intervals lie far beyond a test's run, so no timed save can slip in between two
// steps. What the files hold then comes from the saves, restores and writes that the test makes
// itself.
const TWorkStateCtrl::Timing kNever{1h, 1h, 20ms};

// Web pages start without a player: the maker records what it was asked for.
struct FakeWeb : ViewerContent {
    // Both pointers lead to fields of the StateRig that added the maker; nothing here owns them.
    std::vector<std::u16string>* asked;
    // Read through the pointer at the moment of a start, so a test may change the answer after the
    // rig has been built.
    const bool* starts;
    FakeWeb(std::vector<std::u16string>* a, const bool* s) : asked(a), starts(s) {}
    bool start(TWindowViewer&, const ContentRequest& r) override {
        // Recorded before the answer is given, so a start that fails leaves its address in the
        // list as well.
        asked->push_back(r.text);
        return *starts;
    }
    // Must touch neither pointer: StateRig declares its wall before the list and the flag, so on
    // destruction both are gone before the wall is.
    void stop() override {}
};

// Joins a controller to an offscreen wall through links that the tests can steer or read back. The
// maker and the links hold the address of this object, so it must stay where it was built.
struct StateRig {
    explicit StateRig(TWorkStateCtrl::Timing timing = kFast) : rig(testing::gridLayout(2, 1)) {
        // Split cells as every later split lays them (the first per-monitor
        // viewers may reach one pixel past the wall, which a restore clamps).
        rig.face().Do_SplitWindow(true, 1, 2);
        // Key 2 is the main kind that a web request carries, as the WebPlayerThatFails row checks.
        // A new FakeWeb is made for a start, while what it records gathers in the one list of the
        // rig.
        rig.face().contentMakers().add(2, [this](TWindowViewer&) { return std::make_unique<FakeWeb>(&pages, &webStarts); });
        TWorkStateCtrl::Links links;
        // The same call as in image(), so a state saved by the controller and one encoded by a
        // test describe the wall in the same way.
        links.capture = [this] { return captureWallState(*rig.engine, true); };
        links.show = [this](const RPreviewCaseInfo& r) { showWallState(*rig.engine, r, WallStateShow::Restore); };
        // Asked anew at each call, so a test can change the cycle field between two saves and see
        // the new kind in the file.
        links.cycleKind = [this] { return cycle; };
        // Starts nothing and only notes the request: no value means never asked, false the plain
        // cycle, true the weekly plan.
        links.startCycle = [this](bool weekly) { cycleStarted = weekly; };
        ctrl = std::make_unique<TWorkStateCtrl>(workStateDir(rig.dir.path() / "System"), *rig.engine, links, timing);
    }
    TWindowViewerFace& face() { return rig.face(); }
    std::vector<testing::ViewerSummary> wall() { return testing::wallOf(face()); }
    // A wall that differs from every other of the tests: a 2 x 2 split, a
    // web page in the first cell, a free viewer over the middle and a viewer
    // inside that one.
    void editWall() {
        // Four cells, the free viewer and the one inside it make six viewers, the count the save
        // test expects after an edit, against two on the wall as it was built.
        face().Do_SplitWindow(true, 2, 2);
        face().GetWindowViewer(0)->Start_WebViewer(u"http://127.0.0.1/a", 1, true, 30, false);
        TWindowViewer* free = face().Create_ManualViewer(0, {1000, 200, 2000, 800}, false);
        face().Create_ViewerInViewer(free, {100, 100, 400, 300}, false);
    }
    // Encodes the present wall with cycle kind -1, which means no cycle. It goes round the
    // controller: nothing is written and its count of writes stays as it was.
    Bytes image() { return encodeWorkStateFile({-1, captureWallState(*rig.engine, true)}); }
    bool restore() {
        // Restore need not be finished when it returns, so the wait delivers messages until
        // restoreDone answers true. The result is false if that takes more than five seconds.
        ctrl->Restore();
        return testing::waitDelivering([&] { return ctrl->restoreDone(); }, 5s);
    }

    testing::WallRig rig;
    std::vector<std::u16string> pages;
    bool webStarts = true;
    EWorkStateCycle cycle = EWorkStateCycle::None;
    std::optional<bool> cycleStarted;
    // Declared last and therefore destroyed first, while the wall and the fields that its links
    // use still exist.
    std::unique_ptr<TWorkStateCtrl> ctrl;
};

// Reads at most 16 MiB. A file that cannot be read gives no value, and two such results compare
// equal, so a comparison of two files means something only once one of them is known to be
// readable.
std::optional<Bytes> bytesOf(const fs::path& file) {
    auto read = platform::readFile(file, 1u << 24);
    if (read.status != platform::FileRead::Status::Read) return std::nullopt;
    return std::move(read.bytes);
}

// Gives no value both for a file that cannot be read and for one that does not decode.
std::optional<RWorkState> stored(const fs::path& file) {
    const auto bytes = bytesOf(file);
    if (!bytes) return std::nullopt;
    return decodeWorkStateFile(*bytes);
}

// Returns void because ASSERT_EQ needs that. A failure leaves this helper only, and the calling
// test runs on. The folder is made first, since a test may place a copy before any save has
// created it.
void writeBytes(const fs::path& file, std::span<const uint8_t> bytes) {
    fs::create_directories(file.parent_path());
    ASSERT_EQ(platform::replaceFile(file, bytes), 0);
}

TEST(WorkStateSave, FirstAfterStartThenOnlyWhenTheWallChanged) {
    StateRig s;
    // Begins the timed saves without a restore. The first one is due although nobody has touched
    // the wall.
    s.ctrl->Start();
    ASSERT_TRUE(testing::waitDelivering([&] { return s.ctrl->writes() == 1; }, 5s));
    const auto first = stored(s.ctrl->files().mainFile());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Case_r.ViewerList_t.size(), 2u) << "one viewer per monitor";
    EXPECT_TRUE(first->Case_r.Head_r.Checked_b8);
    // The time stamp is a second witness: it would show a write that the return value of
    // WriteDown_WorkState did not report.
    const auto written = fs::last_write_time(s.ctrl->files().mainFile());
    EXPECT_FALSE(s.ctrl->WriteDown_WorkState()) << "an unchanged wall is not written again";
    EXPECT_EQ(fs::last_write_time(s.ctrl->files().mainFile()), written);

    // No save is asked for here; the timer has to notice the change. The second save puts the six
    // viewers into Main and Bak and moves the first save, with its two viewers, to Old.
    s.editWall();
    ASSERT_TRUE(testing::waitDelivering([&] { return s.ctrl->writes() == 2; }, 5s));
    EXPECT_EQ(stored(s.ctrl->files().mainFile())->Case_r.ViewerList_t.size(), 6u);
    EXPECT_EQ(stored(s.ctrl->files().oldFile())->Case_r.ViewerList_t.size(), 2u) << "the previous save";
    EXPECT_EQ(bytesOf(s.ctrl->files().bakFile()), bytesOf(s.ctrl->files().mainFile()));
}

TEST(WorkStateRestore, LaysTheSavedViewersPlacesAndContents) {
    StateRig s(kNever);
    s.editWall();
    const auto saved = s.wall();
    ASSERT_TRUE(s.ctrl->files().save(s.image()));
    // Lays a different wall, so that finding the saved one afterwards can only be the work of the
    // restore.
    s.face().Do_SplitWindow(true, 3, 3);
    // editWall has already recorded one page request. Without this the check below would find that
    // one and pass before the restored page was started.
    s.pages.clear();

    ASSERT_TRUE(s.restore());
    EXPECT_EQ(s.ctrl->restoredFrom(), EWorkStateCopy::Main);
    EXPECT_EQ(s.wall(), saved);
    // The case show starts the contents one after another on the main loop.
    EXPECT_TRUE(testsupport::waitDelivering([&] { return !s.pages.empty(); }, 5s));
    EXPECT_EQ(s.pages, std::vector<std::u16string>{u"http://127.0.0.1/a"});
    EXPECT_TRUE(s.ctrl->Started_b8p()) << "saving starts after the restore";
    // The image was encoded with cycle kind -1, so the restore must not ask for a cycle, not even
    // the plain one.
    EXPECT_FALSE(s.cycleStarted);
}

// Requests that cannot start on this host (no object for the kind, a file
// gone, a player that fails) are saved, restored and saved again unchanged.
struct KeptRequest {
    const char* name;
    // A plain function pointer, so the lambdas of the rows can capture nothing; the viewer and the
    // scratch folder come in as arguments.
    void (*ask)(TWindowViewer&, const fs::path& dir);
    // The main kind that the viewer must still carry after its start has failed.
    uint8_t kind;
};
class WorkStateKeepsFailedRequests : public ::testing::TestWithParam<KeptRequest> {};

TEST_P(WorkStateKeepsFailedRequests, ThroughARestoreByteForByte) {
    StateRig s(kNever);
    // Set before the request is made, because FakeWeb reads it at the start. It decides the web
    // row.
    s.webStarts = false;
    const KeptRequest& row = GetParam();
    TWindowViewer* v = s.face().GetWindowViewer(1);
    // The id is the way to find this viewer again: it is stored in the image and must come back on
    // the wall of the second rig.
    const uint64_t id = v->ID_u64p();
    row.ask(*v, s.rig.dir.path());
    // A failed start must leave the request in the viewer. If the kind were cleared here, the
    // saved image would have nothing to bring back.
    ASSERT_EQ(v->PlayContext_prp().Head_r.PlayKind_r.MainKind_u8, row.kind);
    ASSERT_TRUE(v->failedStart());
    const auto saved = s.wall();
    const Bytes image = s.image();

    StateRig restarted(kNever);  // a host started again, with the same players missing
    restarted.webStarts = false;
    // Only the bytes pass to the second rig. The paths inside them still lead to the folder of the
    // first one, which stays alive to the end of the test, so a file that was there before is
    // there now.
    ASSERT_TRUE(restarted.ctrl->files().save(image));
    ASSERT_TRUE(restarted.restore());
    TWindowViewer* back = restarted.face().GetWindowViewerByID(id);
    ASSERT_TRUE(back);
    // The case show tries the contents again one after another on the main loop.
    ASSERT_TRUE(testing::waitDelivering([&] { return back->failedStart() && !back->WaitCasePlay_b8p(); }, 5s));
    EXPECT_EQ(restarted.wall(), saved);
    EXPECT_FALSE(back->standInText().empty());
    const Bytes again = restarted.image();
    // The sizes must agree first, because this form of std::mismatch takes its length from the
    // first range and would read past the end of a shorter image.
    ASSERT_EQ(again.size(), image.size());
    const auto differs = std::mismatch(again.begin(), again.end(), image.begin());
    EXPECT_TRUE(differs.first == again.end()) << "first difference at byte " << (differs.first - again.begin());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, WorkStateKeepsFailedRequests,
    ::testing::Values(
        KeptRequest{"PictureWithoutItsPlayer",
                    [](TWindowViewer& v, const fs::path& dir) {
                        // The file exists, so this row is about the missing player and not about a
                        // missing file. Its content does not matter.
                        writeBytes(dir / "slide.png", Bytes{1, 2, 3});
                        v.ShowPicture(platform::toUtf16((dir / "slide.png").string()), false);
                    },
                    1},
        KeptRequest{"MediaFileGone",
                    [](TWindowViewer& v, const fs::path& dir) {
                        // This file is never written, so the path leads nowhere both before and
                        // after the restore.
                        v.StartPlay_MediaFile(platform::toUtf16((dir / "gone.mp4").string()), false, true, 35, false);
                    },
                    0},
        KeptRequest{"WebPlayerThatFails",
                    [](TWindowViewer& v, const fs::path&) {
                        // Here a maker does exist; it is FakeWeb that answers false, because
                        // webStarts was cleared.
                        v.Start_WebViewer(u"http://127.0.0.1/b", 1, true, 45, false);
                    },
                    2},
        KeptRequest{"OfficeDocument",
                    [](TWindowViewer& v, const fs::path& dir) {
                        writeBytes(dir / "plan.docx", Bytes{1});
                        v.StartPlay_OfficeFile(1, platform::toUtf16((dir / "plan.docx").string()), false, false);
                    },
                    kMainKindOffice},
        KeptRequest{"SharedDesktop", [](TWindowViewer& v, const fs::path&) { v.StartPlayScreencaster(u"PC-7", 0, false); },
                    kMainKindSharedDesktop},
        KeptRequest{"Camera", [](TWindowViewer& v, const fs::path&) { v.StartPlay_Camera(42, 3, false); }, 6},
        KeptRequest{"DockedApplication",
                    [](TWindowViewer& v, const fs::path&) { v.DockApp(9, u"/usr/bin/xclock", u"-digital", u""); }, 254}),
    testsupport::RowName{});

TEST(WorkStateRestore, ADeletedMainFileIsTakenFromBak) {
    StateRig s(kNever);
    // The plain wall is written first and the edited one second, so Main and Bak hold the edited
    // wall and Old the plain one. Finding the edited wall later shows that Bak was used and not
    // Old.
    ASSERT_TRUE(s.ctrl->WriteDown_WorkState());
    s.editWall();
    ASSERT_TRUE(s.ctrl->WriteDown_WorkState());
    const auto saved = s.wall();
    ASSERT_TRUE(fs::remove(s.ctrl->files().mainFile()));
    s.face().Do_SplitWindow(true, 3, 3);

    ASSERT_TRUE(s.restore());
    EXPECT_EQ(s.ctrl->restoredFrom(), EWorkStateCopy::Bak);
    EXPECT_EQ(s.wall(), saved);
    EXPECT_TRUE(fs::exists(s.ctrl->files().mainFile())) << "the main file is whole again";
}

// Manual flags go by id: a record that gives no viewer on this wall (zero
// width) and the sorting of free viewers after split ones shift positions.
TEST(WorkStateRestore, ManualFlagsFollowTheViewerIdsNotPositions) {
    StateRig s(kNever);
    // Gives three viewers, two split cells and a free one made by hand, so there is a manual flag
    // that could land on the wrong viewer.
    s.face().Create_ManualViewer(0, {100, 100, 600, 600}, false);
    auto record = captureWallState(*s.rig.engine, true);
    // Brings the last record to the front: 1, 2, 3 becomes 3, 1, 2. The order in the file then no
    // longer matches the order on the wall.
    std::rotate(record.ViewerList_t.begin(), record.ViewerList_t.end() - 1, record.ViewerList_t.end());
    RPreviewCaseViewer empty = record.ViewerList_t.back();
    empty.ID_u64 = 77;
    empty.ManualCreate_b8 = true;
    // Left and right are both 0.5, so the width is nothing while the height is 0.4. This record
    // carries a manual flag but yields no viewer.
    empty.FRect_Split_r = {0.5, 0.5, 0.5, 0.9};
    // Placed in front, it moves the other records one position on. Flags handed out by position
    // would now reach the wrong viewers.
    record.ViewerList_t.insert(record.ViewerList_t.begin(), empty);
    const auto saved = s.wall();
    ASSERT_TRUE(s.ctrl->files().save(encodeWorkStateFile({-1, record})));
    s.face().Do_SplitWindow(true, 1, 1);

    ASSERT_TRUE(s.restore());
    EXPECT_EQ(s.wall(), saved);
    EXPECT_EQ(s.face().GetWindowViewerByID(77), nullptr);
}

TEST(WorkStateRestore, TheFirstFullWallRecordFillsTheWallAgain) {
    StateRig s(kNever);
    s.face().Do_SplitWindow(true, 1, 3);
    auto record = captureWallState(*s.rig.engine, true);
    // Two records claim the full wall. The first in the list gets it, and the second comes back as
    // an ordinary split cell.
    record.ViewerList_t[1].State_u8 = kStateFullWall;
    record.ViewerList_t[2].State_u8 = kStateFullWall;
    ASSERT_TRUE(s.ctrl->files().save(encodeWorkStateFile({-1, record})));
    s.face().Do_SplitWindow(true, 1, 1);

    ASSERT_TRUE(s.restore());
    EXPECT_EQ(s.face().GetWindowViewerByID(record.ViewerList_t[0].ID_u64)->ViewerState_n32p(), kStateSplit);
    EXPECT_EQ(s.face().GetWindowViewerByID(record.ViewerList_t[1].ID_u64)->ViewerState_n32p(), kStateFullWall);
    EXPECT_EQ(s.face().GetWindowViewerByID(record.ViewerList_t[2].ID_u64)->ViewerState_n32p(), kStateSplit);
}

struct CycleRow {
    const char* name;
    int32_t storedKind;  // head word 12
    // False means that the wall keeps what it showed before the restore.
    bool wallRestored;
    std::optional<bool> cycleStarted;  // weekly plan or not
};
class WorkStateRestoreByCycleKind : public ::testing::TestWithParam<CycleRow> {};

TEST_P(WorkStateRestoreByCycleKind, DecidesBetweenTheWallAndTheCycle) {
    const CycleRow row = GetParam();
    StateRig s(kNever);
    s.editWall();
    const auto edited = s.wall();
    // Saves the edited wall with the kind of the row; the plain split below then replaces it, so
    // the two outcomes can be told apart.
    ASSERT_TRUE(s.ctrl->files().save(encodeWorkStateFile({row.storedKind, captureWallState(*s.rig.engine, true)})));
    s.face().Do_SplitWindow(true, 1, 1);
    const auto plain = s.wall();

    ASSERT_TRUE(s.restore());
    // Kind 0 leaves the wall alone and starts the plain cycle. Kinds 1 and 9 restore the wall and
    // start the weekly plan. Kinds -1 and -5 restore the wall and start nothing.
    EXPECT_EQ(s.wall(), row.wallRestored ? edited : plain);
    EXPECT_EQ(s.cycleStarted, row.cycleStarted);
    EXPECT_TRUE(s.ctrl->Started_b8p());
}

INSTANTIATE_TEST_SUITE_P(HeadWord12, WorkStateRestoreByCycleKind,
                         ::testing::Values(CycleRow{"NoCycle", -1, true, std::nullopt},
                                           CycleRow{"PlainCycle", 0, false, false},
                                           CycleRow{"WeeklyPlan", 1, true, true},
                                           CycleRow{"AnyPositiveIsWeekly", 9, true, true},
                                           CycleRow{"OtherNegativeRestoresTheWall", -5, true, std::nullopt}),
                         testsupport::RowName{});

TEST(WorkStateSave, HeadWord12NamesTheRunningCycle) {
    StateRig s(kNever);
    s.cycle = EWorkStateCycle::Weekly;
    ASSERT_TRUE(s.ctrl->WriteDown_WorkState());
    EXPECT_EQ(stored(s.ctrl->files().mainFile())->CycleKind_n32, 1);
    // The wall has not been touched since the last save; the kind alone makes the image differ and
    // so brings about the write.
    s.cycle = EWorkStateCycle::None;
    ASSERT_TRUE(s.ctrl->WriteDown_WorkState()) << "the kind is part of the image";
    const auto bytes = bytesOf(s.ctrl->files().mainFile());
    ASSERT_TRUE(bytes);
    // Skips three words of four bytes and reads the fourth raw, which pins its place in the file
    // without help from the decoder. Read as unsigned, -1 is 0xFFFFFFFF.
    common::ByteReader r(std::span<const uint8_t>(*bytes).subspan(12));
    EXPECT_EQ(r.u32(), 0xFFFFFFFFu);
}

// Which copies are cut, and where; what the restore must find.
enum class Cut { Main, MainAndBak, All };
struct CutRow {
    const char* name;
    Cut cut;
    size_t at;  // bytes kept; kEnd - n keeps all but n
};
// Far above the size of any image here, so a value near it can be told from a plain count of
// bytes.
constexpr size_t kEnd = 1u << 30;
class WorkStateTruncated : public ::testing::TestWithParam<CutRow> {};

TEST_P(WorkStateTruncated, FallsBackToBakThenOldAndNeverCrashes) {
    const CutRow row = GetParam();
    StateRig s(kNever);
    // Both images are taken from the same rig, before and after the edit. Their walls differ, so
    // the wall found after the restore tells which copy was used.
    const auto older = s.image();
    const auto olderWall = s.wall();
    s.editWall();
    const auto newer = s.image();
    const auto newerWall = s.wall();
    auto cut = [&](const Bytes& b) {
        // A point from kEnd / 2 up counts from the end: kEnd - 3 keeps size - 3 bytes. A lower one
        // counts from the start: 200 keeps 200 bytes, or size - 1 if the image is no longer than
        // that, so at least one byte is lost.
        const size_t keep = row.at >= kEnd / 2 ? b.size() - (kEnd - row.at) : std::min(row.at, b.size() - 1);
        return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(keep));
    };
    const auto& files = s.ctrl->files();
    // Main is cut in every row. Bak is whole only for Cut::Main, and Old is cut only for Cut::All,
    // so one row leaves exactly one step of the fall-back open.
    writeBytes(files.oldFile(), row.cut == Cut::All ? cut(older) : older);
    writeBytes(files.bakFile(), row.cut == Cut::Main ? newer : cut(newer));
    writeBytes(files.mainFile(), cut(newer));
    // A third layout, unlike both stored walls, so a wall left alone cannot be mistaken for a
    // restored one.
    s.face().Do_SplitWindow(true, 3, 1);
    const auto untouched = s.wall();

    ASSERT_TRUE(s.restore());
    switch (row.cut) {
    case Cut::Main:
        EXPECT_EQ(s.ctrl->restoredFrom(), EWorkStateCopy::Bak);
        EXPECT_EQ(s.wall(), newerWall);
        break;
    case Cut::MainAndBak:
        EXPECT_EQ(s.ctrl->restoredFrom(), EWorkStateCopy::Old);
        EXPECT_EQ(s.wall(), olderWall);
        break;
    case Cut::All:
        EXPECT_EQ(s.ctrl->restoredFrom(), EWorkStateCopy::None);
        EXPECT_EQ(s.wall(), untouched) << "no usable copy: the wall stays as it is";
        break;
    }
    EXPECT_TRUE(s.ctrl->Started_b8p()) << "saving begins in every case";
}

std::vector<CutRow> cutRows() {
    // The points follow the layout: four head words end at bytes 4, 8, 12 and 16, the case length
    // ends at 20, and the case comes after it. The last two points cut into the end of the image.
    const std::pair<const char*, size_t> points[] = {
        {"Empty", 0},          {"OneByte", 1},       {"InMagic", 3},        {"BeforeCount", 4},
        {"InCount", 6},        {"BeforeSize", 8},    {"BeforeCycleKind", 12}, {"HeadOnly", 16},
        {"InCaseLength", 18},  {"InCaseHead", 40},   {"InFirstViewer", 200}, {"InLastText", kEnd - 3},
        {"LastByte", kEnd - 1},
    };
    const std::pair<const char*, Cut> cuts[] = {{"Main", Cut::Main}, {"MainAndBak", Cut::MainAndBak}, {"All", Cut::All}};
    std::vector<CutRow> rows;
    static std::vector<std::string> names;  // the rows point into these
    // Thirteen points times three choices give 39 names. The room is reserved because a growing
    // vector would move the strings and leave the pointers in earlier rows dangling. The vector is
    // static because the rows outlive this call, and a second call would append beyond the
    // reserved room.
    names.reserve(std::size(points) * std::size(cuts));
    for (const auto& [copies, cut] : cuts)
        for (const auto& [where, at] : points) {
            names.push_back(std::string(copies) + "_" + where);
            rows.push_back({names.back().c_str(), cut, at});
        }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(CutPoints, WorkStateTruncated, ::testing::ValuesIn(cutRows()), testsupport::RowName{});

// The exit message writes the last change, which no save tick has seen yet;
// before the restore has run it writes nothing over the stored wall.
struct ExitRow {
    const char* name;
    bool restoredFirst;
};
class WorkStateExit : public ::testing::TestWithParam<ExitRow> {};

TEST_P(WorkStateExit, Message2024SavesTheLastChangeOnlyAfterTheRestore) {
    StateRig s(kNever);
    ASSERT_TRUE(s.ctrl->files().save(s.image()));
    // Kept as raw bytes, so the row without a restore can show that the file has not changed at
    // all.
    const auto before = bytesOf(s.ctrl->files().mainFile());
    if (GetParam().restoredFirst) { ASSERT_TRUE(s.restore()); }
    // With kNever no timed save comes to pick up this edit, so it can reach the file only through
    // the exit message.
    s.editWall();
    std::optional<int> exitCode;
    TMainForm::Hooks hooks;
    hooks.saveWorkState = [&] { s.ctrl->SaveBeforeExit(); };
    // Notes the code instead of ending the process, which here is the test itself. The wait below
    // takes it as the sign that the form has finished the message.
    hooks.endProcess = [&](int code) { exitCode = code; };
    TMainForm form({}, hooks, nullptr, nullptr);
    // The message is only queued here; it is handled when waitDelivering runs.
    platform::postMessage(&form, 2024, 0, 0);
    ASSERT_TRUE(testing::waitDelivering([&] { return exitCode.has_value(); }, 5s));

    const auto after = stored(s.ctrl->files().mainFile());
    ASSERT_TRUE(after);
    // After a restore the file must match the wall as it is now. Without one, SaveBeforeExit must
    // hold back, or the unrestored wall would replace the stored one.
    if (GetParam().restoredFirst) {
        const auto now = captureWallState(*s.rig.engine, true);
        ASSERT_EQ(after->Case_r.ViewerList_t.size(), now.ViewerList_t.size());
        for (size_t i = 0; i < now.ViewerList_t.size(); ++i)
            EXPECT_EQ(after->Case_r.ViewerList_t[i], now.ViewerList_t[i]) << i;
        EXPECT_EQ(after->Case_r.BackgroundImageFile_pc16, now.BackgroundImageFile_pc16);
    }
    else EXPECT_EQ(bytesOf(s.ctrl->files().mainFile()), before);
}

INSTANTIATE_TEST_SUITE_P(Exit, WorkStateExit,
                         ::testing::Values(ExitRow{"AfterRestore", true}, ExitRow{"BeforeRestore", false}),
                         testsupport::RowName{});

}  // namespace
}  // namespace viewers
