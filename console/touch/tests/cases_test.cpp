// The touch console's case strip and team buttons over its link: what the
// fake server receives from them, and the case pictures the host's deletes
// take with them.
#include <gtest/gtest.h>

#include <QPushButton>

#include <filesystem>
#include <fstream>

#include "console/multi/cases/cases_area.h"
#include "console/multi/cases/main_form_cases.h"
#include "console/multi/cases/tests/case_fixtures.h"
#include "console/multi/cases/video_preview_case_set.h"
#include "host/viewers/cases/cycle_team_file.h"
#include "console/touch/tests/linked_window.h"
#include "testsupport/bytes_at.h"
#include "testsupport/wait.h"

using namespace std::chrono_literals;

namespace {

std::optional<std::vector<uint8_t>> sentOf(const LinkedWindow& rig, uint16_t subType) {
    for (const auto& m : rig.server.received())
        if (const auto h = RMessageHead_Head::read(m); h && h->MainType_e8 == kMainCommand && h->SubType_e16 == subType)
            return m;
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> waitSent(const LinkedWindow& rig, uint16_t subType) {
    std::optional<std::vector<uint8_t>> got;
    testsupport::waitFor([&] { return (got = sentOf(rig, subType)).has_value(); }, 20s);
    return got;
}

std::vector<uint8_t> caseDeleted(uint64_t id) {
    auto head = makeHead(kMainCommand, 513, kComponentControlServer, kComponentTouchConsole, kMessageHeadSize + 8);
    common::ByteWriter w;
    head.writeTo(w);
    w.u64(id);
    return w.take();
}

console::TCasesArea& areaOf(LinkedWindow& rig) { return *rig.window->Cases().area; }

std::vector<std::vector<uint8_t>> allSent(const LinkedWindow& rig, uint16_t subType) {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& m : rig.server.received())
        if (const auto h = RMessageHead_Head::read(m); h && h->MainType_e8 == kMainCommand && h->SubType_e16 == subType)
            out.push_back(m);
    return out;
}


}  // namespace

TEST(TouchCases, WhileCasesCycleACaseDoubleClickShowsTheCase) {
    LinkedWindow rig;
    ASSERT_TRUE(rig.open());
    // A case list with a cycle kind of 0 (not -1): the host cycles its cases.
    ASSERT_TRUE(rig.server.push(cases_test::caseListMessage({{0x0A0B, u"lobby"}, {0x0C0D, u"hall"}}, 2)));
    auto& strip = areaOf(rig).Cases();
    ASSERT_TRUE(testsupport::waitDelivering([&] { return strip.ItemCount_n32p() == 2 && rig.link->CaseCycling_b8p(); },
                                            20s));
    ASSERT_TRUE(strip.OnItemDblClick);
    strip.OnItemDblClick(*strip.ItemByID(0x0C0D));
    const auto got = waitSent(rig, 515);
    ASSERT_TRUE(got);
    EXPECT_EQ(testsupport::at<uint64_t>(*got, 24), rig.link->LoginID_u64p());
    EXPECT_EQ(testsupport::at<uint64_t>(*got, 32), 0x0C0Du);
}

TEST(TouchCases, ACaseDeletedOnTheHostTakesItsPictureAndAClearTakesThemAll) {
    LinkedWindow rig;
    ASSERT_TRUE(rig.open());
    const console::TVideoPreviewCaseSet pictures(
        [folder = rig.dir.path() / "Touch" / "System" / "VPCase"](uint64_t) { return folder; });
    const auto kept = pictures.CaseImageFile(0, 0x22), gone = pictures.CaseImageFile(0, 0x11);
    std::filesystem::create_directories(kept.parent_path());
    std::ofstream(kept) << "bmp";
    std::ofstream(gone) << "bmp";
    ASSERT_TRUE(rig.server.push(caseDeleted(0x11)));
    EXPECT_TRUE(testsupport::waitDelivering([&] { return !std::filesystem::exists(gone); }, 20s));
    EXPECT_TRUE(std::filesystem::exists(kept));
    ASSERT_TRUE(rig.server.push(caseDeleted(0)));
    EXPECT_TRUE(testsupport::waitDelivering([&] { return !std::filesystem::exists(kept); }, 20s));
}


// The case buttons ask the host to start (or stop) the case cycle or the
// weekly plan on the link's own state; the record's login flag plays no part.
struct CycleButtonRow {
    const char* name;
    QPushButton* console::TCasesArea::*button;
    int16_t mode;
};
class TouchCycleButtons : public ::testing::TestWithParam<CycleButtonRow> {};

TEST_P(TouchCycleButtons, SendA511WithTheLinksLoginWhateverTheRecordSays) {
    const auto row = GetParam();
    LinkedWindow rig;
    ASSERT_TRUE(rig.open());
    // A case list saying the host does not cycle (-1): both buttons enabled.
    auto list = cases_test::caseListMessage({{0x0A0B, u"lobby"}}, 1);
    list[18] = 0xFF;
    list[19] = 0xFF;
    ASSERT_TRUE(rig.server.push(list));
    auto& area = areaOf(rig);
    QPushButton* button = area.*row.button;
    ASSERT_TRUE(testsupport::waitDelivering(
        [&] { return !rig.link->CaseCycling_b8p() && button->isEnabled(); }, 20s));
    rig.host->Record()->Logined_b8 = false;
    button->click();
    const auto got = waitSent(rig, 511);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->size(), 32u);
    EXPECT_NE(rig.link->LoginID_u64p(), 0u);
    EXPECT_EQ(testsupport::at<uint64_t>(*got, 24), rig.link->LoginID_u64p());
    const auto head = RMessageHead_Head::read(*got);
    EXPECT_EQ(head->Sender_e16, kComponentTouchConsole);
    EXPECT_EQ(head->Head_r.Kind_u8, 1);  // start: the link's host does not cycle
    EXPECT_EQ(head->Value_n16, row.mode);
}

INSTANTIATE_TEST_SUITE_P(Rows, TouchCycleButtons,
                         ::testing::Values(CycleButtonRow{"Cycle", &console::TCasesArea::CycleCase_Button_tc, 0},
                                           CycleButtonRow{"Plan", &console::TCasesArea::PlanCase_Button_tc, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Team delete, delete all and stop cycle go only while logged in, from the
// touch console with the link's login id; a click while logged out is lost.
struct TeamButtonRow {
    const char* name;
    QPushButton* console::TCasesArea::*button;
    uint16_t subType;
    size_t size;
    std::vector<std::pair<size_t, uint64_t>> at;  // offset, u64 beside the login id at 24
};
class TouchTeamButtons : public ::testing::TestWithParam<TeamButtonRow> {};

constexpr uint64_t kTeam = 0x4400112233ull;

TEST_P(TouchTeamButtons, SendOnlyWhileLoggedIn) {
    const auto& row = GetParam();
    LinkedWindow rig;
    ASSERT_TRUE(rig.open());
    ASSERT_TRUE(rig.server.push(cases_test::teamListMessage({cases_test::team(kTeam, u"Rotation", 2)})));
    auto& area = areaOf(rig);
    auto& teams = area.Teams();
    ASSERT_TRUE(testsupport::waitDelivering([&] { return teams.TeamCount() == 1; }, 20s));
    teams.SelectRow(0);
    ASSERT_EQ(teams.SelectedTeamID(), kTeam);
    QPushButton* button = area.*row.button;
    rig.host->Record()->Logined_b8 = false;
    button->click();
    // Logged in again, the next click is the only one the server sees.
    rig.host->Record()->Logined_b8 = true;
    button->click();
    const auto got = waitSent(rig, row.subType);
    ASSERT_TRUE(got);
    EXPECT_EQ(allSent(rig, row.subType).size(), 1u);
    ASSERT_EQ(got->size(), row.size);
    EXPECT_EQ(RMessageHead_Head::read(*got)->Sender_e16, kComponentTouchConsole);
    EXPECT_EQ(testsupport::at<uint64_t>(*got, 24), rig.link->LoginID_u64p());
    for (const auto& [offset, value] : row.at) {
        EXPECT_EQ(testsupport::at<uint64_t>(*got, offset), value) << "at " << offset;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TouchTeamButtons,
    ::testing::Values(TeamButtonRow{"Delete", &console::TCasesArea::DeleteTeam_Button_tc, 525, 40, {{32, kTeam}}},
                      TeamButtonRow{"DeleteAll", &console::TCasesArea::DeleteAllTeams_Button_tc, 525, 40, {{32, ~0ull}}},
                      TeamButtonRow{"StopCycle", &console::TCasesArea::StopTeam_Button_tc, 522, 48,
                                    {{32, ~0ull}, {40, kTeam}}}),
    [](const auto& info) { return std::string(info.param.name); });
