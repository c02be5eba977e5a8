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

}  // namespace

TEST(TouchCases, ACycleCaseClickSendsA511WithTheLinksLoginFromTheTouchConsole) {
    LinkedWindow rig;
    ASSERT_TRUE(rig.open());
    // A case list saying the host does not cycle (-1): the buttons follow the
    // link's state, the cycle button enabled.
    auto list = cases_test::caseListMessage({{0x0A0B, u"lobby"}}, 1);
    list[18] = 0xFF;
    list[19] = 0xFF;
    ASSERT_TRUE(rig.server.push(list));
    auto& area = areaOf(rig);
    ASSERT_TRUE(testsupport::waitDelivering(
        [&] { return !rig.link->CaseCycling_b8p() && area.CycleCase_Button_tc->isEnabled(); }, 20s));
    const bool cycling = rig.link->CaseCycling_b8p();
    area.CycleCase_Button_tc->click();
    const auto got = waitSent(rig, 511);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->size(), 32u);
    EXPECT_EQ(testsupport::at<uint64_t>(*got, 24), rig.link->LoginID_u64p());
    const auto head = RMessageHead_Head::read(*got);
    EXPECT_EQ(head->Sender_e16, kComponentTouchConsole);
    // Start when the link's host does not cycle its cases, else stop.
    EXPECT_EQ(head->Head_r.Kind_u8, cycling ? 0 : 1);
}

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

TEST(TouchCases, DeleteAllTeamsGoesWhileLoggedInFromTheTouchConsole) {
    LinkedWindow rig;
    ASSERT_TRUE(rig.open());
    areaOf(rig).DeleteAllTeams_Button_tc->click();
    const auto got = waitSent(rig, 525);
    ASSERT_TRUE(got);
    EXPECT_EQ(RMessageHead_Head::read(*got)->Sender_e16, kComponentTouchConsole);
    EXPECT_EQ(testsupport::at<uint64_t>(*got, 24), rig.link->LoginID_u64p());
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

TEST(TouchCases, LoggedOutDeleteAllSendsNothing) {
    LinkedWindow rig;
    ASSERT_TRUE(rig.open());
    auto& area = areaOf(rig);
    rig.host->Record()->Logined_b8 = false;
    area.DeleteAllTeams_Button_tc->click();
    // Logged in again, the next click is the only one the server sees.
    rig.host->Record()->Logined_b8 = true;
    area.DeleteAllTeams_Button_tc->click();
    ASSERT_TRUE(waitSent(rig, 525));
    int deletes = 0;
    for (const auto& m : rig.server.received())
        if (const auto h = RMessageHead_Head::read(m); h && h->SubType_e16 == 525) ++deletes;
    EXPECT_EQ(deletes, 1);
}
