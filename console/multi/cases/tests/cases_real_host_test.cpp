// The cases and cycle teams against the real host and the control server it
// starts, run headless from a scratch copy of the staged tree in a private
// network, the console logged in by its own links and fed by the dispatch.
#include <gtest/gtest.h>

#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "console/controls/number_box.h"
#include "console/multi/cases/cases_area.h"
#include "console/multi/cases/host_case_pictures.h"
#include "console/multi/mirror/mirror_link.h"
#include "console/multi/mirror/window_viewer_face.h"
#include "console/multi/tests/link_rig.h"
#include "console/multi/tests/staged_host.h"
#include "host/core/start/host_paths.h"
#include "host/panel/kit/check_box.h"
#include "host/panel/pages/viewer_cycle_item.h"
#include "host/panel/pages/viewer_cycle_list_view.h"
#include "host/viewers/cases/cycle_team_file.h"
#include "host/viewers/cases/preview_case_info.h"
#include "platform/process.h"
#include "platform/text.h"
#include "testsupport/private_network.h"
#include "testsupport/scratch.h"
#include "testsupport/test_wall.h"
#include "testsupport/x_canvas.h"
#include "testsupport/widget_app.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace console {
namespace {

// A file that cannot be opened reads as an empty vector, not as an error, so two missing files
// would compare equal. The tests make sure that both files exist before they compare their bytes.
std::vector<uint8_t> readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A test calls start() inside ASSERT_NO_FATAL_FAILURE, since an ASSERT in start() only returns
// from start() and would let the test run on with null members. After that the test acts through
// area_ and face_ and waits with feedUntil(), which carries the host's answers back into them.
class CasesRealHost : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // TearDown still runs after a skip, with nothing started: hence its check of rig_ and the
        // check of host_ in endHost().
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
        testsupport::widgetApp();
    }
    // Users go before what they use. The area was given plain pointers to the link, the face and
    // the pictures, the face was built on the link, and the link on the rig's manager and links.
    // The image fetch captures the fixture, so it is cleared before the rig goes. The host ends
    // last, when no console is left to talk to it.
    void TearDown() override {
        area_.reset();
        dispatch_.reset();
        face_.reset();
        link_.reset();
        if (rig_) rig_->links->SetCaseImageFetch({});
        rig_.reset();
        endHost();
    }
    // The host and the programs it started, before a case's display goes.
    void endHost() {
        // host_ drops to 0 after the first call, so TearDown can call this again after a test has
        // done so. The second call only ends processes still running from the scratch tree.
        if (host_ > 0) platform::endProcess(host_, 5s);
        host_ = 0;
        testsupport::endProcessesRunningFrom(tree_.path());
    }
    // Headless unless a display is given: then the host and its players draw there.
    void start(const std::string& display = {}) {
        fs::create_directories(tree_.path() / "Config");
        // Four screens of 1920x1080 whose offsets form a 2x2 desktop of 3840x2160.
        const auto started = console_test::startStagedHost(
            tree_.path(), {display, "1920x1080+0+0,1920x1080+1920+0,1920x1080+0+1080,1920x1080+1920+1080"});
        ASSERT_TRUE(started);
        host_ = started.pid;
        rig_ = std::make_unique<console_test::LinkRig>(true);
        pictures_ = std::make_unique<TVideoPreviewCaseSet>(hostCaseFolders(*rig_->manager));
        // Set before the host record exists, so no login can come ahead of it.
        rig_->links->SetCaseImageFetch([this](const PZRPWInfo& h) { Download_CaseImages(*pictures_, h); });
        record_ = console_test::host(0, u"127.0.0.1");
        ASSERT_TRUE(rig_->manager->AddZRPW(record_));
        rig_->manager->SetZRPWInfo_Current_prp(record_);
        window_.resize(1320, 1100);
        panel_ = new QWidget(&window_);
        panel_->setGeometry(20, 20, 1280, 720);
        link_ = std::make_unique<TMirrorLink>(*rig_->manager, *rig_->links);
        face_ = std::make_unique<TWindowViewerFace>(*link_);
        face_->SetParent(panel_);
        TCasesArea::Settings s;
        s.casesFunctions = new QWidget(&window_);
        s.cycleFunctions = new QWidget(&window_);
        s.link = link_.get();
        s.face = face_.get();
        s.pictures = pictures_.get();
        s.formSources.loggedIn = [this] { return link_->LoggedInCurrentHost() != nullptr; };
        s.formSources.loginId = [this] { return record_->LoginID_u64.load(); };
        s.formSources.websites = [] {
            return std::vector<panel::RWebsiteSite>{{u"First", u"about:blank"}, {u"Second", u"about:blank#2"}};
        };
        // The same id for each new team, so that a test knows the id and the file name in advance.
        // A test can therefore add only one team before two of them would share an id.
        s.formSources.newId = [] { return uint64_t(0x4400112233ull); };
        // Only type 1 has files. The names are fixed here and not read from the folder, so a test
        // that plays them must write a.png and b.png itself.
        s.formSources.depotFiles = [](uint8_t type) {
            return type == 1 ? std::vector<std::u16string>{u"a.png", u"b.png"} : std::vector<std::u16string>{};
        };
        s.formSources.depotFolder = [this](uint8_t) {
            // Appending an empty path leaves a separator at the end, so a file name can be joined
            // straight on to the folder.
            return platform::toUtf16((hostpaths::imageDepotDir(tree_.path()) / "").string());
        };
        s.formSources.send = [this](const std::vector<uint8_t>& m) { return link_->SendToCurrent(m); };
        // The form is not shown to a user: the test's onForm_ fills it and confirms it before this
        // returns.
        s.runForm = [this](TViewerCycleTeamForm& f) {
            if (onForm_) onForm_(f);
        };
        area_ = std::make_unique<TCasesArea>(std::move(s));
        area_->Cases().setParent(&window_);
        area_->Cases().setGeometry(0, 750, 1300, 250);
        area_->Teams().setParent(&window_);
        area_->Teams().setGeometry(0, 1000, 1300, 100);
        THostMessageDispatch::Targets t;
        t.currentHost = [this] { return link_->CurrentHost(); };
        t.mirror = [this](std::span<const uint8_t> m) { return face_->HandleHostMessage(m); };
        area_->FillTargets(t);
        dispatch_ = std::make_unique<THostMessageDispatch>(std::move(t));
        window_.show();
        ASSERT_TRUE(rig_->until([&] { return record_->LoginReady_b8.load(); }, 90s));
        // The dispatch turns case lists away until it knows which host the strip shows. Messages
        // pushed during the login are not lost by this: fed_ is still 0, so the first feedUntil()
        // starts with the oldest one.
        area_->ShowHost(record_);
        dispatch_->SetListHost(ESourceList::Cases, record_->Head_r.ID_u64);
    }
    // Hands what the host pushed to the dispatch until the condition holds.
    bool feedUntil(const std::function<bool()>& condition, std::chrono::seconds within = 60s) {
        return rig_->until(
            [&] {
                for (; fed_ < rig_->hostMessages.size(); ++fed_) {
                    const auto& m = rig_->hostMessages[fed_];
                    dispatch_->Dispatch(m.Data, m.Host);
                    if (const auto h = RMessageHead_Head::read(m.Data); h && h->MainType_e8 == kMainQuery && h->SubType_e16 == 203)
                        lastTeamList_ = m.Data;
                }
                return condition();
            },
            within);
    }
    // Reads the host's own file, not what the console was told, so a check on it proves that an
    // edit reached the disk.
    std::vector<viewers::RPreviewCaseInfo> hostCases() const {
        return viewers::decodeCaseFile(readFile(hostpaths::caseFile(tree_.path())), "case file", log_);
    }

    testsupport::ScratchTree tree_;
    int host_ = 0;
    std::unique_ptr<console_test::LinkRig> rig_;
    std::unique_ptr<TVideoPreviewCaseSet> pictures_;
    PZRPWInfo record_;
    QWidget window_;
    QWidget* panel_ = nullptr;
    std::unique_ptr<TMirrorLink> link_;
    std::unique_ptr<TWindowViewerFace> face_;
    std::unique_ptr<TCasesArea> area_;
    std::unique_ptr<THostMessageDispatch> dispatch_;
    std::function<void(TViewerCycleTeamForm&)> onForm_;
    size_t fed_ = 0;
    std::vector<uint8_t> lastTeamList_;
    platform::Log log_{"cases.test"};
};

TEST_F(CasesRealHost, ASavedCaseComesBackWithItsPictureAndItsEditsReachTheCaseFile) {
    ASSERT_NO_FATAL_FAILURE(start());
    auto& strip = area_->Cases();
    face_->SplitViewer_QDMX(0, 2, 2);
    // Four viewers must be there before the case is saved, because the end of the test expects the
    // same four back.
    ASSERT_TRUE(feedUntil([&] { return face_->WindowViewerList_tp().size() == 4; }));
    area_->NewCaseName_Edit_tc->setText(QStringLiteral("Morning"));
    area_->CreateCase();
    TCaseViewItem* tile = nullptr;
    // The tile can be in the strip before its picture is, so the wait asks for both.
    ASSERT_TRUE(feedUntil([&] {
        for (int i = 0; i < strip.ItemCount_n32p(); ++i)
            if (strip.Get_CaseViewItem(i)->ShownName() == QStringLiteral("Morning")) tile = strip.Get_CaseViewItem(i);
        return tile && tile->HasPicture();
    })) << strip.ItemCount_n32p();
    const uint64_t id = tile->ID_u64p();
    // The host's own thumbnail, pixel for pixel.
    const auto hostPicture = hostpaths::caseFile(tree_.path()).parent_path() / (std::to_string(id) + ".bmp");
    ASSERT_TRUE(rig_->until([&] { return fs::exists(hostPicture); }, 30s));
    // Both sides are brought to one format, because QImage's comparison takes the format into
    // account as well as the pixels.
    const QImage host = QImage(QString::fromStdString(hostPicture.string())).convertToFormat(QImage::Format_RGB32);
    const QImage saved = QImage(QString::fromStdString(pictures_->CaseImageFile(record_->Head_r.ID_u64, id).string()))
                             .convertToFormat(QImage::Format_RGB32);
    // Two null images compare equal, so without this check a picture that failed to load on both
    // sides would pass.
    ASSERT_FALSE(host.isNull());
    EXPECT_EQ(saved, host);
    EXPECT_EQ(tile->Picture().convertToFormat(QImage::Format_RGB32), host);
    // The fetch after a login brings back a picture the console lost, byte for
    // byte. The server answers with the case list the host pushed last, which
    // may still be the one before this case (the console learnt of it from
    // the host's 512): fetched again until that list has it.
    const auto local = pictures_->CaseImageFile(record_->Head_r.ID_u64, id);
    ASSERT_TRUE(fs::remove(local));
    ASSERT_TRUE(rig_->until(
        [&] {
            Download_CaseImages(*pictures_, record_);
            return fs::exists(local);
        },
        30s));
    EXPECT_EQ(readFile(local), readFile(hostPicture));

    tile->CheckBox().setChecked(true);
    tile->PlayTimeBox().setValue(25);
    // Qt gives editingFinished when a user leaves the field or presses Return, not when code sets
    // the value, so the signal is emitted by hand here and for the time below.
    emit tile->PlayTimeBox().editingFinished();
    tile->WeekItem(2)->TimeEdit().setText(QStringLiteral("09:30:00"));
    emit tile->WeekItem(2)->TimeEdit().editingFinished();
    tile->WeekItem(2)->CheckBox().setChecked(true);
    // The edits may reach the file one after another, so the wait asks for the whole result at
    // once. 09:30:00 is kept as seconds of the day: 9 * 3600 + 30 * 60 = 34200.
    ASSERT_TRUE(feedUntil([&] {
        const auto cases = hostCases();
        return cases.size() == 1 && cases[0].Head_r.ID_u64 == id && cases[0].Head_r.Checked_b8 &&
               cases[0].Head_r.CycleTime_u16 == 25 && cases[0].Head_r.PlanEnabled_ab8[2] &&
               cases[0].Head_r.Plans_au32[2] == 9 * 3600 + 30 * 60;
    }));

    // The saved viewers come back on the wall when the case is shown.
    face_->CloseAllViewer_QDMX();
    // Fewer than four is enough: it shows that the close took effect, so the four counted below
    // must come from showing the case.
    ASSERT_TRUE(feedUntil([&] { return face_->WindowViewerList_tp().size() < 4; }));
    ASSERT_TRUE(strip.OnItemDblClick);
    strip.OnItemDblClick(*tile);
    ASSERT_TRUE(feedUntil([&] { return face_->WindowViewerList_tp().size() == 4; }))
        << face_->WindowViewerList_tp().size();

    // All ones is not the id of one case but asks for the whole list to go.
    face_->DeletePreviewCase(~uint64_t(0));
    ASSERT_TRUE(feedUntil([&] { return strip.ItemCount_n32p() == 0; }));
    EXPECT_TRUE(hostCases().empty());
}

TEST_F(CasesRealHost, ATeamFromTheEditorComesBackInThePushAndAsItsFile) {
    ASSERT_NO_FATAL_FAILURE(start());
    onForm_ = [](TViewerCycleTeamForm& f) {
        f.SelectTab(TViewerCycleTeamForm::Web);
        auto& web = f.SourceList(TViewerCycleTeamForm::Web);
        // A failed ASSERT leaves only this lambda. Confirm() is then not reached, no team is sent,
        // and the wait for one team below runs out.
        for (int row : {0, 1}) ASSERT_TRUE(f.AddRow(TViewerCycleTeamForm::Web, row)) << web.topLevelItemCount();
        f.NameEdit().setText(QStringLiteral("Rotation"));
        EXPECT_TRUE(f.Confirm());
    };
    area_->AddTeam();
    const uint64_t teamId = 0x4400112233ull;
    auto& teams = area_->Teams();
    ASSERT_TRUE(feedUntil([&] { return teams.TeamCount() == 1; }));
    const auto* team = teams.Team(0);
    ASSERT_TRUE(team);
    EXPECT_EQ(team->TeamID_u64, teamId);
    EXPECT_EQ(team->TeamName_pc16, u"Rotation");
    ASSERT_EQ(team->Items_t.size(), 2u);
    EXPECT_EQ(team->Items_t[0].Host_pc16, u"about:blank");
    EXPECT_EQ(team->Items_t[0].Name_pc16, u"First");
    // The form's handler set no play time, so this is the editor's default of 10 seconds.
    EXPECT_EQ(team->Items_t[0].Head_r.PlaySeconds_u32, 10u);
    EXPECT_EQ(team->Items_t[1].Name_pc16, u"Second");
    EXPECT_EQ(teams.Teams().topLevelItem(0)->text(1), QString::number(teamId));
    // The file is named by the id in decimal: 0x4400112233 gives 292058898995.ifm.
    const auto file = hostpaths::cycleTeamDir(tree_.path()) / (std::to_string(teamId) + ".ifm");
    ASSERT_TRUE(fs::exists(file));
    // The pushed team and the stored one must agree in full, not just in the fields checked above.
    EXPECT_EQ(viewers::Decode_TeamData(readFile(file)), *team);

    // A viewer told to cycle the team carries it, and the row is marked.
    ASSERT_TRUE(feedUntil([&] { return !face_->WindowViewerList_tp().empty(); }));
    face_->ActiveViewer(face_->WindowViewerList_tp().front(), false, false);
    teams.SelectRow(0);
    area_->CycleOnCurrentViewer();
    ASSERT_TRUE(feedUntil([&] {
        // The mark follows from what the viewers cycle at the moment of the refresh, so each pass
        // of the wait refreshes it before looking.
        teams.RefreshCycleMarks();
        return teams.RowCycles(0);
    }));
    EXPECT_FALSE(teams.Teams().topLevelItem(0)->icon(0).isNull());
    area_->ModifyTeam();  // refused: the form never opens
    // Deletes without regard to the selected row, and, unlike ModifyTeam(), is not held back by
    // the running cycle.
    area_->DeleteTeam(true);
    ASSERT_TRUE(feedUntil([&] { return teams.TeamCount() == 0; }));
    EXPECT_FALSE(fs::exists(file));
}

// Needs a real display, because the result is read from the screen's pixels and not from what the
// console believes is playing.
TEST_F(CasesRealHost, AViewerCyclingATeamShowsItsItemsInOrder) {
    testsupport::TestWall wall(1, 1, 1920, 1080);
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    const auto images = hostpaths::imageDepotDir(tree_.path());
    fs::create_directories(images);
    for (const char* name : {"a.png", "b.png"}) {
        QImage picture(64, 36, QImage::Format_RGB32);
        picture.fill(name[0] == 'a' ? QColor(0xD0, 0x20, 0x20) : QColor(0x20, 0x30, 0xD0));
        ASSERT_TRUE(picture.save(QString::fromStdString((images / name).string())));
    }
    ASSERT_NO_FATAL_FAILURE(start(wall.display()));
    testsupport::XCanvas canvas(wall.display());
    ASSERT_TRUE(canvas.opened());
    onForm_ = [](TViewerCycleTeamForm& f) {
        auto& depot = f.SourceList(TViewerCycleTeamForm::Depot);
        for (int i : {0, 1}) {
            // Top level item 1 is the group of type 1, the pictures. Each added row goes to the
            // end, so the entry just added is number i. With 3 seconds a picture instead of the
            // default 10, red returns roughly 6 seconds after it first shows.
            depot.setCurrentItem(depot.topLevelItem(1)->child(i));
            ASSERT_TRUE(f.AddSelected());
            f.Items().Get_ViewItem(i)->SetPlayTime_u32p(3);
        }
        f.NameEdit().setText(QStringLiteral("Pictures"));
        EXPECT_TRUE(f.Confirm());
    };
    area_->AddTeam();
    auto& teams = area_->Teams();
    ASSERT_TRUE(feedUntil([&] { return teams.TeamCount() == 1 && !face_->WindowViewerList_tp().empty(); }));
    face_->ActiveViewer(face_->WindowViewerList_tp().front(), false, false);
    teams.SelectRow(0);
    area_->CycleOnCurrentViewer();
    // The middle of the wall, sampled as the pictures come: red, blue, red again.
    const auto colourAt = [&canvas] {
        // A failed read counts as black, which is near neither picture and so is passed over.
        const auto px = canvas.readScreen({960, 540, 1, 1});
        return px.empty() ? 0u : px[0] & 0xFFFFFF;
    };
    // Compares red, green and blue one by one and allows a difference of 12 in each. 0xD82420
    // still counts as 0xD02020 (8, 4 and 0 apart), while 0x2030D0 is 176 away in red alone.
    const auto near = [](uint32_t a, uint32_t b) {
        for (int shift : {0, 8, 16})
            if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 12) return false;
        return true;
    };
    std::vector<char> seen;
    ASSERT_TRUE(feedUntil(
        [&] {
            const uint32_t c = colourAt();
            const char now = near(c, 0xD02020) ? 'a' : near(c, 0x2030D0) ? 'b' : 0;
            // Only changes are noted, and other colours, such as an empty wall between pictures,
            // are ignored. Sampling one picture many times adds one letter.
            if (now && (seen.empty() || seen.back() != now)) seen.push_back(now);
            return seen.size() >= 3;
        },
        120s))
        << std::string(seen.begin(), seen.end()) << " now " << std::hex << colourAt();
    // With two letters and no repeats the three can only be aba or bab, so this checks that the
    // team starts with its first item and comes round to it again.
    EXPECT_EQ(std::string(seen.begin(), seen.end()), "aba");
    EXPECT_TRUE(feedUntil([&] {
        teams.RefreshCycleMarks();
        return teams.RowCycles(0);
    }));
    // The wall is a local and is gone before TearDown runs, so the host drawing on it has to end
    // here.
    endHost();
}

}  // namespace
}  // namespace console
