// The host's titles: the title file and its copy as a start finds them, the
// commands that reach tickerband's port, the list that reaches the control
// server, and the watchdog that starts tickerband again when it ends.
#include "host/contents/scroll_titler.h"

#include <gtest/gtest.h>

#include <fstream>

#include "common/base/message.h"
#include "platform/files.h"
#include "platform/process.h"
#include "testsupport/loopback.h"
#include "testsupport/row_name.h"
#include "testsupport/scratch.h"
#include "testsupport/wait.h"

namespace {
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using common::RScrollTitle_Info;
using contents::TScrollTitler;

RScrollTitle_Info title(uint32_t id, uint8_t used = 0, std::u16string text = u"text") {
    RScrollTitle_Info t;
    t.Act_r = {id, used, 3, 1, 0, {0, 0, 1920, 200}};
    t.Font_r.Head_r = {255, 150, 0, 0};
    t.Font_r.Name_pc16 = u"DejaVu Sans";
    t.BGPanel_r = {1, 150, 0, 0};
    t.Name_pc16 = u"Title_" + std::u16string(1, static_cast<char16_t>(u'0' + id % 10));
    t.Title_pc16 = std::move(text);
    return t;
}

std::vector<uint8_t> fileOf(std::vector<RScrollTitle_Info> titles) { return common::encodeTitleFile(titles); }

void write(const fs::path& p, const std::vector<uint8_t>& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

struct Rig {
    testsupport::ScratchTree tree;
    testsupport::PlainDatagramSocket ticker;  // stands in for tickerband's port
    std::vector<std::vector<uint8_t>> toServer;
    bool loggedIn = true;
    int changes = 0;

    fs::path system() const { return tree.path() / "System"; }
    fs::path ifm() const { return system() / "STS" / "Sts.ifm"; }
    fs::path bk() const { return system() / "STS" / "Sts.bk"; }

    std::unique_ptr<TScrollTitler> make() {
        TScrollTitler::Settings s;
        s.systemDir = system();
        s.tickerPort = ticker.port();
        s.watchTicker = false;
        TScrollTitler::Links l;
        l.sendToBXOG = [this](std::span<const uint8_t> m) {
            toServer.emplace_back(m.begin(), m.end());
            return static_cast<int32_t>(m.size());
        };
        l.controlServerLoggedIn = [this] { return loggedIn; };
        l.titlesChanged = [this] { ++changes; };
        return std::make_unique<TScrollTitler>(s, l);
    }
    // Every datagram that came within a short quiet time.
    std::vector<std::vector<uint8_t>> sent() {
        std::vector<std::vector<uint8_t>> out;
        while (auto d = ticker.receive(300ms)) out.push_back(*d);
        return out;
    }
};

std::vector<uint32_t> idsOf(const std::vector<RScrollTitle_Info>& list) {
    std::vector<uint32_t> ids;
    for (const auto& t : list) ids.push_back(t.Act_r.ID_u32);
    return ids;
}

struct StartFiles {
    const char* name;
    std::optional<std::vector<uint8_t>> ifm, bk;  // nullopt: missing
    std::vector<uint32_t> titles;
    bool ifmSetAside, bkSetAside;
};

class TitleFilesAtStart : public ::testing::TestWithParam<StartFiles> {};

TEST_P(TitleFilesAtStart, GiveTheListAndSetDamagedFilesAside) {
    const auto& c = GetParam();
    Rig rig;
    if (c.ifm) write(rig.ifm(), *c.ifm);
    if (c.bk) write(rig.bk(), *c.bk);
    const auto titler = rig.make();
    EXPECT_EQ(idsOf(titler->List_Titles_tp()), c.titles);
    EXPECT_EQ(fs::exists(rig.ifm().string() + ".bad"), c.ifmSetAside);
    EXPECT_EQ(fs::exists(rig.bk().string() + ".bad"), c.bkSetAside);
    EXPECT_TRUE(fs::is_directory(rig.system() / "STS"));
}

std::vector<uint8_t> sizeOffByOne() {
    auto f = fileOf({title(1), title(2)});
    f[8] += 1;
    return f;
}

std::vector<uint8_t> textOverruns() {
    auto f = fileOf({title(1), title(2), title(3)});
    const size_t second = 16 + 2 * common::titleRecordSize(title(1));
    const size_t tAt = second - 2 - 10;  // T of the second record: "text" and its NUL
    f[tAt] = 0xFF;
    f[tAt + 1] = 0x7F;
    return f;
}

INSTANTIATE_TEST_SUITE_P(
    Files, TitleFilesAtStart,
    ::testing::Values(
        StartFiles{"Missing", std::nullopt, std::nullopt, {}, false, false},
        StartFiles{"EmptyListIsTakenAsIs", fileOf({}), fileOf({title(7)}), {}, false, false},
        StartFiles{"GarbageHeadUsesTheCopy", std::vector<uint8_t>(16, 0xA5), fileOf({title(4), title(5)}), {4, 5},
                   true, false},
        StartFiles{"MissingFileUsesTheCopy", std::nullopt, fileOf({title(6)}), {6}, false, false},
        StartFiles{"SizeOffByOneInBoth", sizeOffByOne(), sizeOffByOne(), {}, true, true},
        StartFiles{"TextOverrunDropsTheRest", textOverruns(), std::nullopt, {1}, false, false},
        StartFiles{"ThreeValidTitles", fileOf({title(1), title(2), title(3)}), std::nullopt, {1, 2, 3}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScrollTitler, CopyRepairsTheTitleFile) {
    Rig rig;
    write(rig.ifm(), std::vector<uint8_t>(5, 0));
    write(rig.bk(), fileOf({title(4)}));
    rig.make();
    const auto read = platform::readFile(rig.ifm(), 1 << 20);
    ASSERT_EQ(read.status, platform::FileRead::Status::Read);
    EXPECT_EQ(read.bytes, fileOf({title(4)}));
}

TEST(ScrollTitler, AListSavedEmptyStaysEmptyAfterARestart) {
    Rig rig;
    {
        const auto titler = rig.make();
        titler->Add_Title(title(1));
        titler->Add_Title(title(2));
        EXPECT_TRUE(titler->Delete_Title(1));
        EXPECT_TRUE(titler->Delete_Title(2));
        EXPECT_FALSE(titler->Delete_Title(2));
    }
    EXPECT_TRUE(rig.make()->List_Titles_tp().empty());
    EXPECT_EQ(platform::readFile(rig.bk(), 1 << 20).bytes, fileOf({}));
}

TEST(ScrollTitler, AddReplacesASameIdAtTheEndAndReportsTheList) {
    Rig rig;
    const auto titler = rig.make();
    titler->Add_Title(title(1));
    titler->Add_Title(title(2));
    titler->Add_Title(title(1, 0, u"new"));
    const auto list = titler->List_Titles_tp();
    EXPECT_EQ(idsOf(list), (std::vector<uint32_t>{2, 1}));
    EXPECT_EQ(list[1].Title_pc16, u"new");
    ASSERT_EQ(rig.toServer.size(), 3u);
    EXPECT_EQ(rig.toServer.back(), common::encodeTitleList(list, true));
    EXPECT_EQ(rig.make()->List_Titles_tp(), list) << "the file holds what the list holds";

    rig.loggedIn = false;
    titler->Modify_Title(title(2, 0, u"quiet"));
    EXPECT_EQ(rig.toServer.size(), 3u) << "nothing goes out while logged out";
    EXPECT_FALSE(titler->Modify_Title(title(9)));
}

TEST(ScrollTitler, CloseAllWithNothingShownSendsTheAllIdAndSavesNothing) {
    Rig rig;
    const auto titler = rig.make();
    titler->CloseAllTitle();
    const auto sent = rig.sent();
    ASSERT_EQ(sent.size(), 1u);
    const auto head = RMessageHead_Head::read(sent[0]);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->SubType_e16, common::kSubTitleClose);
    EXPECT_EQ(static_cast<uint32_t>(head->Value_n32), common::kAllTitles);
    EXPECT_FALSE(fs::exists(rig.ifm()));
    EXPECT_EQ(rig.changes, 0);
}

TEST(ScrollTitler, ACaseNamingAnIdTwiceShowsItOnce) {
    Rig rig;
    const auto titler = rig.make();
    titler->Add_Title(title(1));
    titler->Add_Title(title(2, 1));
    titler->Add_Title(title(3));
    titler->CreateTitle_PreviewCycle_ToControler({3, 3, 99});
    std::vector<std::pair<uint16_t, uint32_t>> seen;
    for (const auto& d : rig.sent()) {
        const auto head = RMessageHead_Head::read(d);
        ASSERT_TRUE(head);
        uint32_t id = static_cast<uint32_t>(head->Value_n32);
        if (head->SubType_e16 == common::kSubTitleCreate) {
            const auto t = TScrollTitler::DecodeTitleInfo(std::span(d).subspan(24));
            ASSERT_TRUE(t);
            EXPECT_EQ(t->Act_r.Used_b8, 1);
            id = t->Act_r.ID_u32;
        }
        seen.emplace_back(head->SubType_e16, id);
    }
    const std::vector<std::pair<uint16_t, uint32_t>> expected{{953, 1}, {953, 2}, {951, 3}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(titler->TitleIdsInUse(), (std::vector<uint32_t>{3}));
    EXPECT_EQ(rig.changes, 1);
    EXPECT_EQ(rig.make()->TitleIdsInUse(), (std::vector<uint32_t>{3})) << "the marks are stored";
}

// One field of a title changed alone: a change of what the wall shows, or not.
struct FieldChange {
    const char* name;
    void (*change)(RScrollTitle_Info&);
    bool shown;
};

class CompareTitle : public ::testing::TestWithParam<FieldChange> {};

TEST_P(CompareTitle, CountsEveryShownFieldAndLeavesNameAndUseAside) {
    const auto a = title(1);
    auto b = a;
    GetParam().change(b);
    ASSERT_FALSE(a == b) << "the row changes nothing";
    EXPECT_EQ(TScrollTitler::CompareTitle(&a, &b), GetParam().shown ? 1 : 0);
    EXPECT_EQ(TScrollTitler::CompareTitle(&b, &a), GetParam().shown ? 1 : 0);
    EXPECT_EQ(TScrollTitler::CompareTitle(&a, nullptr), 1);
    EXPECT_EQ(TScrollTitler::CompareTitle(nullptr, &a), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, CompareTitle,
    ::testing::Values(
        FieldChange{"Id", [](RScrollTitle_Info& t) { t.Act_r.ID_u32 = 2; }, true},
        FieldChange{"Speed", [](RScrollTitle_Info& t) { t.Act_r.Speed_u8 += 1; }, true},
        FieldChange{"Direction", [](RScrollTitle_Info& t) { t.Act_r.TowordKind_u8 = 2; }, true},
        FieldChange{"AreaLeft", [](RScrollTitle_Info& t) { t.Act_r.Area_r.Left += 1; }, true},
        FieldChange{"AreaBottom", [](RScrollTitle_Info& t) { t.Act_r.Area_r.Bottom += 1; }, true},
        FieldChange{"FontColour", [](RScrollTitle_Info& t) { t.Font_r.Head_r.Color_n32 = 0x00FF00; }, true},
        FieldChange{"FontSize", [](RScrollTitle_Info& t) { t.Font_r.Head_r.Size_u16 += 1; }, true},
        FieldChange{"TextInAColumn", [](RScrollTitle_Info& t) { t.Font_r.Head_r.Toword_u8 = 1; }, true},
        FieldChange{"FontName", [](RScrollTitle_Info& t) { t.Font_r.Name_pc16 = u"DejaVu Serif"; }, true},
        FieldChange{"BackgroundHidden", [](RScrollTitle_Info& t) { t.BGPanel_r.Show_b8 = 0; }, true},
        FieldChange{"BackgroundAlpha", [](RScrollTitle_Info& t) { t.BGPanel_r.AlphaBlendValue_u8 += 1; }, true},
        FieldChange{"BackgroundColour", [](RScrollTitle_Info& t) { t.BGPanel_r.Color_n32 = 0x0000FF; }, true},
        FieldChange{"Text", [](RScrollTitle_Info& t) { t.Title_pc16 = u"texT"; }, true},
        FieldChange{"NameAlone", [](RScrollTitle_Info& t) { t.Name_pc16 = u"other"; }, false},
        FieldChange{"UseAlone", [](RScrollTitle_Info& t) { t.Act_r.Used_b8 = 1; }, false},
        FieldChange{"NameAndUse", [](RScrollTitle_Info& t) {
                        t.Name_pc16 = u"other";
                        t.Act_r.Used_b8 = 1;
                    }, false}),
    testsupport::RowName{});

// The watchdog sees a crashed tickerband at once, not at the next presence poll.
TEST(ScrollTitlerWatchdog, StartsTickerbandAgainSoonAfterItEnds) {
    testsupport::ScratchDir dir;
    std::mutex mutex;
    std::vector<int> started;
    TScrollTitler::Settings s;
    s.systemDir = dir.path();
    s.pollInterval = 10s;  // far beyond the wait below: only the exit watch can restart it
    s.tickerPort = testsupport::freeUdpPort();
    TScrollTitler::Links l;
    l.hostPresent = [] { return true; };
    l.tickerPresent = [] { return false; };
    l.startTicker = [&] {
        const auto r = platform::spawnProcess("/bin/sleep", {"30"});
        std::lock_guard lock(mutex);
        started.push_back(r.pid);
        return contents::RStartedChild{r.pid, platform::processStartTime(r.pid).value_or(0)};
    };
    auto titler = std::make_unique<TScrollTitler>(s, l);
    ASSERT_TRUE(testsupport::waitFor([&] { return titler->ticker().pid > 0; }, 5s));
    const int first = titler->ticker().pid;
    ASSERT_TRUE(platform::endProcess(first, 1s));
    EXPECT_TRUE(testsupport::waitFor([&] { return titler->ticker().pid > 0 && titler->ticker().pid != first; }, 1500ms));
    const int second = titler->ticker().pid;
    titler.reset();
    platform::endProcess(second, 1s);
    std::lock_guard lock(mutex);
    EXPECT_EQ(started.size(), 2u);
}

}  // namespace
