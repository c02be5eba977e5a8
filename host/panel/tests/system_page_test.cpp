// The system page's curtain files, work area and control user, against real
// files in a scratch folder and the real user file.
#include "host/panel/pages/system_page.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "common/config/user_set.h"
#include "host/panel/kit/check_box.h"
#include "host/panel/kit/edit.h"
#include "host/panel/kit/spin_edit.h"
#include "host/panel/pages/curtain_files.h"
#include "platform/ini.h"
#include "testsupport/scratch.h"
#include "testsupport/widget_app.h"

namespace {

namespace fs = std::filesystem;
using panel::TSystemPage;

// Runs the page's button handlers directly and then judges them by what reached the disk or the
// rig's logs. PageRig stands in for the rest of the panel: its callbacks record message numbers,
// questions and rectangles, while the user callbacks go to a real TUserSet. Curtain tests follow
// the alternation between the A and B ini files through Sign.txt, work area tests follow the step
// from position and size to edges, and user tests log in through a second TUserSet. Table tests
// build a new rig for each case, so neither counters nor files carry over.
std::string fileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Size comes first here, but setCurtain() takes row and column first: setCurtain(2, 3, 1920, 1080)
// is expected back as {1920, 1080, 2, 3}.
struct PanelSize {
    int32_t width, height, row, col;
};

// A missing file or key reads as -1, which keeps it apart from the zeros that a cancel writes on
// purpose.
PanelSize iniSize(const fs::path& file) {
    const platform::IniFile ini(file);
    return {ini.ReadInteger("Setting", "Panel_Width", -1), ini.ReadInteger("Setting", "Panel_Height", -1),
            ini.ReadInteger("Setting", "Row", -1), ini.ReadInteger("Setting", "Col", -1)};
}

bool operator==(const PanelSize& a, const PanelSize& b) {
    return a.width == b.width && a.height == b.height && a.row == b.row && a.col == b.col;
}

// One applyWorkArea call. It holds edges, not sizes: x 100 with width 960 is stored as left 100,
// right 1060. The limit flag is the check box's state, and the edges are passed even when it is
// false.
struct WorkArea {
    bool limit;
    int32_t left, top, right, bottom;
    bool operator==(const WorkArea&) const = default;
};

// The page over a scratch folder and a real user file; records what it shows.
struct PageRig {
    // Must stay the first member: curtain and users build their paths from it, and members are
    // initialised in declaration order.
    testsupport::ScratchDir dir;
    // Neither this folder nor its parent is created by the rig, so a test can tell whether a build
    // made it.
    fs::path curtain = dir.path() / "shared" / "PNLConfig";
    common::TUserSet users{dir.path() / "System"};
    // Message numbers in the order shown: 1910 for a written build, 1911 for a failed one, 1912
    // and 1913 for the same two outcomes of a cancel, 1964 for a refused user.
    std::vector<int32_t> messages;
    bool cycling = false;
    int refusals = 0;
    std::optional<bool> answer;  // the confirmation's; nullopt: no box expected
    int asked = 0;
    int closed = 0;
    std::vector<WorkArea> areas;
    // Optional so that the page is made in the constructor's body, when its links are filled in
    // and the members declared below it already have their values.
    std::optional<TSystemPage> page;
    bool limitOn = false;
    // The area currently in force, as edges. PressWorkArea() is expected to compare a requested
    // area with it.
    common::TRect limit{};
    // Also edges. The page's size fields show this rectangle's width and height after
    // PressWorkArea().
    common::TRect background{0, 0, 3840, 2160};

    // The application object comes first because Qt widgets cannot be made without one. The links
    // capture this, so a rig must stay where it was built and not be copied or moved.
    PageRig() {
        testsupport::widgetApp();
        TSystemPage::Links l;
        l.curtainFolder = [this] { return curtain; };
        l.showMessage = [this](int32_t item) { messages.push_back(item); };
        l.caseCycling = [this] { return cycling; };
        l.refuseWhileCycling = [this] { ++refusals; };
        l.confirm = [this](int32_t text, int32_t caption, QPoint) {
            ++asked;
            EXPECT_EQ(text, 1817);
            EXPECT_EQ(caption, 119);
            // An unexpected question is answered with no, so it applies nothing, and the asked
            // counter still gives it away.
            return answer.value_or(false);
        };
        l.closePanel = [this] { ++closed; };
        // Only logs the area and reports success; the tests do not cover a link that returns
        // false.
        l.applyWorkArea = [this](bool limit, int32_t left, int32_t top, int32_t right, int32_t bottom) {
            areas.push_back({limit, left, top, right, bottom});
            return true;
        };
        l.saveUser = [this](const std::u16string& n, const std::u16string& p) { return users.Save(n, p); };
        l.renameUser = [this](const std::u16string& n) { return users.Rename(n); };
        l.userName = [this] { return users.UserInfo_rp(); };
        l.limitShown = [this] { return limitOn; };
        l.limitRect = [this] { return limit; };
        l.backgroundBounds = [this] { return background; };
        page.emplace(std::move(l));
    }

    void setCurtain(int32_t row, int32_t col, int32_t width, int32_t height) {
        page->Curtain_Row_SpinEdit()->SetValue(row);
        page->Curtain_Column_SpinEdit()->SetValue(col);
        page->Curtain_Width_SpinEdit()->SetValue(width);
        page->Curtain_Height_SpinEdit()->SetValue(height);
    }
    void build() { page->Curtain_Build_Button_tcClick(); }
    std::string sign() const { return fileText(curtain / "Sign.txt"); }

    // Goes through the same fields and button as an operator would. An empty password asks for a
    // rename that keeps the stored password.
    void user(const QString& name, const QString& password) {
        page->CtrlUser_UesrName_Edit()->SetText(name);
        page->CtrlUser_Password_Edit()->SetText(password);
        page->CtrlUser_OK_Button_tcClick();
    }
    // As the control server checks a console's login: a fresh read of the file.
    bool serverTakes(std::u16string_view name, std::u16string_view password) const {
        // While no user file exists this accepts admin with an empty password; the refused cases
        // rely on that to show nothing was saved.
        return common::TUserSet(dir.path() / "System").CheckUser(name, password);
    }
};

// The sign tells which file the next build writes. With no Sign.txt the first build writes A and
// leaves "1"; the second reads "1", writes B and leaves "0".
TEST(Curtain, TwoBuildsWriteAThenBAndTheSignFlips) {
    PageRig rig;
    rig.setCurtain(2, 3, 1920, 1080);
    rig.build();
    EXPECT_EQ(rig.sign(), "1");
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_TRUE(iniSize(rig.curtain / "PNLConfig_A.ini") == (PanelSize{1920, 1080, 2, 3}));
    EXPECT_FALSE(fs::exists(rig.curtain / "PNLConfig_B.ini"));

    rig.setCurtain(4, 5, 3840, 2160);
    rig.build();
    EXPECT_EQ(rig.sign(), "0");
    // A is read again because the second build must leave the previous file untouched.
    EXPECT_TRUE(iniSize(rig.curtain / "PNLConfig_A.ini") == (PanelSize{1920, 1080, 2, 3}));
    EXPECT_TRUE(iniSize(rig.curtain / "PNLConfig_B.ini") == (PanelSize{3840, 2160, 4, 5}));
    EXPECT_EQ(rig.messages, (std::vector<int32_t>{1910, 1910}));
    // The panel-wall program runs as another user.
    struct stat st{};
    ASSERT_EQ(::stat((rig.curtain / "PNLConfig_B.ini").c_str(), &st), 0);
    // 0044 is read permission for group and others; comparing with the mask itself demands both
    // bits, not just one of them.
    EXPECT_EQ(st.st_mode & 0044, 0044u);
}

TEST(Curtain, AnotherSignCharacterIsDeletedAndTheNextBuildStartsAtA) {
    // "/" and "2" are the characters just before "0" and just after "1", so they catch a range
    // test that is off by one. The NUL is built by count because a "\0" literal would become an
    // empty string.
    for (const std::string& bad : std::vector<std::string>{"x", "2", std::string(1, '\0'), "/"}) {
        SCOPED_TRACE(testing::PrintToString(bad));
        PageRig rig;
        fs::create_directories(rig.curtain);
        // A valid "0" follows the bad character, giving "x0" for example, so the case also shows
        // that the first character decides. The temporary stream closes at the end of the
        // statement, before the build reads the file.
        std::ofstream(rig.curtain / "Sign.txt", std::ios::binary) << bad << "0";
        rig.setCurtain(1, 1, 100, 100);
        rig.build();
        EXPECT_EQ(rig.messages, (std::vector<int32_t>{1911}));
        EXPECT_FALSE(fs::exists(rig.curtain / "Sign.txt"));
        EXPECT_FALSE(fs::exists(rig.curtain / "PNLConfig_A.ini"));
        EXPECT_FALSE(fs::exists(rig.curtain / "PNLConfig_B.ini"));
        // The failed build removed the sign, so the same values now go through without any repair
        // by hand, and they go to A.
        rig.build();
        EXPECT_EQ(rig.messages.back(), 1910);
        EXPECT_TRUE(iniSize(rig.curtain / "PNLConfig_A.ini") == (PanelSize{100, 100, 1, 1}));
        EXPECT_EQ(rig.sign(), "1");
    }
}

TEST(Curtain, AnEmptySignFileCountsAsA) {
    PageRig rig;
    fs::create_directories(rig.curtain);
    // Creates a file of zero bytes. Unlike a wrong character, this is not an error and needs no
    // second build.
    std::ofstream(rig.curtain / "Sign.txt", std::ios::binary);
    // Four different values, so that two swapped fields would show in the ini file.
    rig.setCurtain(1, 2, 3, 4);
    rig.build();
    EXPECT_TRUE(iniSize(rig.curtain / "PNLConfig_A.ini") == (PanelSize{3, 4, 1, 2}));
    EXPECT_EQ(rig.sign(), "1");
}

TEST(Curtain, AnyZeroSizeWritesNothing) {
    for (int zero = 0; zero < 4; ++zero) {
        PageRig rig;
        int32_t v[4] = {2, 2, 1920, 1080};
        // Each pass zeroes one of row, column, width and height in turn. A single zero must stop
        // the build before it makes the folder, and without any message.
        v[zero] = 0;
        rig.setCurtain(v[0], v[1], v[2], v[3]);
        rig.build();
        EXPECT_TRUE(rig.messages.empty()) << zero;
        EXPECT_FALSE(fs::exists(rig.curtain)) << zero;
    }
}

TEST(Curtain, CancelWritesZerosClearsTheSpinsAndReports1912) {
    PageRig rig;
    rig.setCurtain(2, 3, 1920, 1080);
    rig.build();
    // A cancel takes its turn in the alternation like a build: the build left "1", so the zeros go
    // to B and the sign returns to "0".
    rig.page->Curtain_Cancel_Button_tcClick();
    EXPECT_EQ(rig.messages, (std::vector<int32_t>{1910, 1912}));
    EXPECT_TRUE(iniSize(rig.curtain / "PNLConfig_B.ini") == (PanelSize{0, 0, 0, 0}));
    EXPECT_EQ(rig.sign(), "0");
    for (auto* s : {rig.page->Curtain_Row_SpinEdit(), rig.page->Curtain_Column_SpinEdit(),
                    rig.page->Curtain_Width_SpinEdit(), rig.page->Curtain_Height_SpinEdit()})
        EXPECT_EQ(s->Value(), 0);
}

TEST(Curtain, TheNextBuildRemakesARemovedFolder) {
    PageRig rig;
    rig.setCurtain(2, 3, 1920, 1080);
    rig.build();
    // Sign.txt goes with the folder, so the second build starts at A again instead of moving on to
    // B. This holds only if the page keeps no memory of the last file written.
    fs::remove_all(rig.curtain);
    rig.build();
    EXPECT_TRUE(iniSize(rig.curtain / "PNLConfig_A.ini") == (PanelSize{1920, 1080, 2, 3}));
    EXPECT_EQ(rig.messages, (std::vector<int32_t>{1910, 1910}));
}

TEST(Curtain, AnUnwritableFolderReportsFailure) {
    PageRig rig;
    // A file where the folder should be: nothing can be made below it.
    fs::create_directories(rig.curtain.parent_path());
    // A plain file in the way fails for every user, whereas permission bits would not stop root.
    std::ofstream(rig.curtain) << "x";
    rig.setCurtain(1, 1, 1, 1);
    rig.build();
    rig.page->Curtain_Cancel_Button_tcClick();
    EXPECT_EQ(rig.messages, (std::vector<int32_t>{1911, 1913}));
    // The spins are cleared only by a cancel that succeeded; after a failed one the operator's
    // values remain.
    EXPECT_EQ(rig.page->Curtain_Row_SpinEdit()->Value(), 1);
}

TEST(WorkArea, RightIsXPlusWidthAndBottomYPlusHeight) {
    struct Case {
        const char* name;
        int32_t x, y, w, h;
        std::optional<WorkArea> applied;
    };
    // The limits are tried from both sides: 0 + INT_MAX still fits and is applied, while 1 +
    // INT_MAX does not fit in 32 bits and must apply nothing. In the negative case -1920 + 1920
    // gives a right edge of 0, which is valid.
    const std::vector<Case> cases{
        {"Typical", 100, 50, 960, 540, WorkArea{true, 100, 50, 1060, 590}},
        {"Negative", -1920, -10, 1920, 10, WorkArea{true, -1920, -10, 0, 0}},
        {"LargestRight", 0, 0, INT_MAX, 1, WorkArea{true, 0, 0, INT_MAX, 1}},
        {"RightPastInt", 1, 0, INT_MAX, 1, std::nullopt},
        {"BottomPastInt", 0, 1, 1, INT_MAX, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageRig rig;
        rig.page->Limit_WorkArea_CheckBox()->setChecked(true);
        rig.page->X_WorkArea_SpinEdit()->SetValue(c.x);
        rig.page->Y_WorkArea_SpinEdit()->SetValue(c.y);
        rig.page->W_WorkArea_SpinEdit()->SetValue(c.w);
        rig.page->H_WorkArea_SpinEdit()->SetValue(c.h);
        // A nonzero tag skips the confirmation, so only the arithmetic decides whether an area is
        // applied.
        rig.page->OK_WorkArea_Button_tcClick(1);
        // Stays empty when nothing may be applied. Comparing whole vectors also catches an area
        // applied twice.
        std::vector<WorkArea> want;
        if (c.applied) want.push_back(*c.applied);
        EXPECT_EQ(rig.areas, want);
    }
}

// A console's 545: the box and the fields take the rectangle and OK goes
// without a question; the fields then show the background's bounds.
TEST(WorkArea, AConsolesAreaPressesOKWithoutAskingWhereTheWallChanges) {
    // ticked is the box before the command, while limit and area are what the command asks for; no
    // value in applied means the link must not be called.
    struct Case {
        const char* name;
        bool ticked, limit;
        common::TRect area;
        bool cycling;
        std::optional<WorkArea> applied;
    };
    const common::TRect stored{0, 0, 3840, 2160};
    // The request comes as edges, so here the width is the difference that can go wrong: INT_MAX -
    // 0 fits, INT_MAX - (-1) does not, and 99 - 100 is negative. A request that matches the
    // present state applies nothing either.
    const std::vector<Case> cases{
        {"LimitOnFromUnticked", false, true, {100, 50, 1060, 590}, false, WorkArea{true, 100, 50, 1060, 590}},
        {"LimitOnTheSameArea", true, true, stored, false, std::nullopt},
        {"LimitOnAnotherArea", true, true, {100, 50, 1060, 590}, false, WorkArea{true, 100, 50, 1060, 590}},
        {"LimitOffFromTicked", true, false, {1, 2, 3, 4}, false, WorkArea{false, 1, 2, 3, 4}},
        {"LimitOffAlreadyOff", false, false, {1, 2, 3, 4}, false, std::nullopt},
        {"LargestWidth", false, true, {0, 0, INT_MAX, 1}, false, WorkArea{true, 0, 0, INT_MAX, 1}},
        {"WidthPastInt", false, true, {-1, 0, INT_MAX, 1}, false, std::nullopt},
        {"NegativeWidth", false, true, {100, 0, 99, 10}, false, std::nullopt},
        {"WhileCycling", false, true, {100, 50, 1060, 590}, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageRig rig;
        rig.limit = stored;
        // An origin away from zero shows that the fields get differences: 1930 - 10 = 1920 wide
        // and 1100 - 20 = 1080 high.
        rig.background = {10, 20, 1930, 1100};
        rig.cycling = c.cycling;
        rig.page->Limit_WorkArea_CheckBox()->setChecked(c.ticked);
        rig.page->PressWorkArea(c.area, c.limit);
        std::vector<WorkArea> want;
        if (c.applied) want.push_back(*c.applied);
        EXPECT_EQ(rig.areas, want);
        EXPECT_EQ(rig.asked, 0);
        // Even the cycling case counts no refusal: a command is dropped silently, as a press with
        // a nonzero tag is.
        EXPECT_EQ(rig.refusals, 0);
        EXPECT_EQ(rig.closed, 0) << "the panel's visibility is kept";
        // Checked in every case, so the fields must be refreshed even when the request was
        // rejected or changed nothing.
        EXPECT_EQ(rig.page->X_WorkArea_SpinEdit()->Value(), 10);
        EXPECT_EQ(rig.page->W_WorkArea_SpinEdit()->Value(), 1920);
        EXPECT_EQ(rig.page->H_WorkArea_SpinEdit()->Value(), 1080);
    }
}

TEST(WorkArea, CyclingRefusesAndTheConfirmationDecides) {
    struct Case {
        const char* name;
        bool cycling;
        int32_t tag;
        std::optional<bool> answer;
        int refusals, asked, closed;
        bool applied;
    };
    // Cycling blocks the press whatever the tag is; tag 0 only adds the refusal. Otherwise tag 0
    // asks first, and the panel closes only after a yes. Any nonzero tag, negative ones included,
    // applies without asking and leaves the panel open.
    const std::vector<Case> cases{
        {"CyclingTagZero", true, 0, std::nullopt, 1, 0, 0, false},
        {"CyclingTagSet", true, 1, std::nullopt, 0, 0, 0, false},
        {"Declined", false, 0, false, 0, 1, 0, false},
        {"Confirmed", false, 0, true, 0, 1, 1, true},
        {"TagSkipsTheBox", false, 1, std::nullopt, 0, 0, 0, true},
        {"NegativeTagSkipsTheBox", false, -1, std::nullopt, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageRig rig;
        rig.cycling = c.cycling;
        rig.answer = c.answer;
        rig.page->W_WorkArea_SpinEdit()->SetValue(800);
        rig.page->H_WorkArea_SpinEdit()->SetValue(600);
        rig.page->OK_WorkArea_Button_tcClick(c.tag);
        EXPECT_EQ(rig.refusals, c.refusals);
        EXPECT_EQ(rig.asked, c.asked);
        EXPECT_EQ(rig.closed, c.closed);
        EXPECT_EQ(rig.areas.size(), c.applied ? 1u : 0u);
        if (c.applied) {
            // The box was never ticked, so limit is false, yet the edges still come from the
            // fields: 0 + 800 and 0 + 600.
            EXPECT_EQ(rig.areas[0], (WorkArea{false, 0, 0, 800, 600}));
        }
    }
}

TEST(WorkArea, ACommandPressesOkOnlyForAChangeAndAsksNothing) {
    const common::TRect wanted{100, 50, 1060, 590};
    struct Case {
        const char* name;
        bool ticked;
        common::TRect stored;
        bool limit;
        bool cycling;
        std::optional<WorkArea> applied;
    };
    // With no limit wanted, only the box counts: the first case applies nothing although the
    // stored area differs from the wanted one. With a limit wanted, both must match, so LimitTicks
    // applies although the area is already the stored one.
    const std::vector<Case> cases{
        {"NoLimitWhileUnticked", false, {}, false, false, std::nullopt},
        {"NoLimitUnticks", true, wanted, false, false, WorkArea{false, 100, 50, 1060, 590}},
        {"SameLimit", true, wanted, true, false, std::nullopt},
        {"OtherLimit", true, {0, 0, 1920, 1080}, true, false, WorkArea{true, 100, 50, 1060, 590}},
        {"LimitTicks", false, wanted, true, false, WorkArea{true, 100, 50, 1060, 590}},
        {"Cycling", false, {}, true, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageRig rig;
        // Sets the state before the command; only PressWorkArea() below may lead to an applied
        // area.
        rig.page->Limit_WorkArea_CheckBox()->setChecked(c.ticked);
        rig.limit = c.stored;
        rig.cycling = c.cycling;
        rig.page->PressWorkArea(wanted, c.limit);
        std::vector<WorkArea> want;
        if (c.applied) want.push_back(*c.applied);
        EXPECT_EQ(rig.areas, want);
        EXPECT_EQ(rig.asked, 0);
        EXPECT_EQ(rig.refusals, 0);
        EXPECT_EQ(rig.closed, 0);
        // Afterwards the fields show the background's bounds.
        EXPECT_EQ(rig.page->W_WorkArea_SpinEdit()->Value(), 3840);
        EXPECT_EQ(rig.page->H_WorkArea_SpinEdit()->Value(), 2160);
    }
}

TEST(WorkArea, TheBoxStartsAsTheStoredLimit) {
    for (bool stored : {false, true}) {
        TSystemPage::Links l;
        // The only link given, so the box's first state must come from it while the page is being
        // built.
        l.limitShown = [stored] { return stored; };
        TSystemPage page(std::move(l));
        EXPECT_EQ(page.Limit_WorkArea_CheckBox()->isChecked(), stored);
    }
}

TEST(ControlUser, SaveLeavesNoClearPasswordAndTheServerTakesTheNewOne) {
    PageRig rig;
    EXPECT_EQ(rig.page->CtrlUser_UesrName_Edit()->Text(), QString("admin"));
    rig.user("operator", "Geheim-42");
    const fs::path file = rig.users.UserInfoFileName_s16p();
    const std::string bytes = fileText(file);
    // The file has one fixed size, whatever the length of the name and password.
    ASSERT_EQ(bytes.size(), common::kUserFileSize);
    const std::u16string clear = u"Geheim-42";
    // The password is searched for as UTF-16, two bytes per character, and then as single bytes
    // below, since either form would expose it.
    const std::string clearBytes(reinterpret_cast<const char*>(clear.data()), clear.size() * 2);
    EXPECT_EQ(bytes.find(clearBytes), std::string::npos);
    EXPECT_EQ(bytes.find("Geheim"), std::string::npos);
    EXPECT_TRUE(rig.serverTakes(u"operator", u"Geheim-42"));
    // Saving replaces the default user: admin with an empty password worked only while there was
    // no file.
    EXPECT_FALSE(rig.serverTakes(u"admin", u""));
    EXPECT_FALSE(rig.serverTakes(u"operator", u""));
    // Never filled back in.
    EXPECT_TRUE(rig.page->CtrlUser_Password_Edit()->Text().isEmpty());

    rig.user("operator", "Zweites");
    EXPECT_TRUE(rig.serverTakes(u"operator", u"Zweites"));
    EXPECT_FALSE(rig.serverTakes(u"operator", u"Geheim-42"));
}

TEST(ControlUser, ANewNameWithTheFieldEmptyKeepsThePassword) {
    PageRig rig;
    rig.user("operator", "Geheim-42");
    const fs::path file = rig.users.UserInfoFileName_s16p();
    const std::string before = fileText(file);
    rig.user("wall", "");
    const std::string after = fileText(file);
    ASSERT_EQ(after.size(), common::kUserFileSize);
    // Salt, digest and format stay; only the name field changes.
    EXPECT_EQ(after.substr(48), before.substr(48));
    EXPECT_TRUE(rig.serverTakes(u"wall", u"Geheim-42"));
    EXPECT_FALSE(rig.serverTakes(u"operator", u"Geheim-42"));
    EXPECT_FALSE(rig.serverTakes(u"wall", u""));
    struct stat st{};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // Exactly owner read and write, unlike the curtain files, which other users have to read.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(ControlUser, TwentyThreeCharactersAreTakenTwentyFourRefused) {
    const QString n23(23, QChar('n'));
    const QString n24(24, QChar('n'));
    const QString p23(23, QChar('p'));
    const QString p24(24, QChar('p'));
    struct Case {
        const char* name;
        QString user, password;
        bool saved;
    };
    // Each field is pushed over the limit alone, so one check cannot hide the absence of the
    // other. The rename case shows that the name limit also holds when the password is empty.
    const std::vector<Case> cases{
        {"BothLargest", n23, p23, true},
        {"NameTooLong", n24, p23, false},
        {"PasswordTooLong", n23, p24, false},
        {"RenameTooLong", n24, "", false},
        {"FarTooLong", QString(4000, QChar('x')), QString(4000, QChar('y')), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageRig rig;
        rig.user(c.user, c.password);
        EXPECT_EQ(fs::exists(rig.users.UserInfoFileName_s16p()), c.saved);
        // Success is silent; each refusal gives exactly one message, even when both fields are too
        // long.
        EXPECT_EQ(rig.messages, c.saved ? std::vector<int32_t>{} : std::vector<int32_t>{1964});
        if (c.saved) {
            EXPECT_TRUE(rig.serverTakes(c.user.toStdU16String(), c.password.toStdU16String()));
        } else {
            EXPECT_TRUE(rig.serverTakes(u"admin", u""));
        }
    }
}

}  // namespace

namespace {

// The panel-wall folder: the one SysCfg.ini names, else one inside the
// host's own tree, which the host writes whoever runs it.
TEST(CurtainFolder, NamedInTheSettingsElseInsideTheHostsTree) {
    testsupport::ScratchDir dir;
    const fs::path ini = dir.path() / "SysCfg.ini";
    const fs::path system = dir.path() / "System";
    // The settings file exists but lacks the PNLCONFIG section, so the fallback is taken because
    // of the missing entry, not a missing file.
    std::ofstream(ini) << "[OTHER]\nWCW=1\n";
    const fs::path folder = panel::curtainFolder(platform::IniFile(ini), system);
    EXPECT_EQ(folder, system / "PNLConfig");
    // Nothing has created the System folder yet, so the write has to make the whole path.
    EXPECT_EQ(panel::writeCurtainFiles(folder, {1920, 1080, 2, 2}), panel::ECurtainResult::Written);
    // Opening the stream again truncates the file, and a new IniFile is built below to read the
    // new text.
    std::ofstream(ini) << "[PNLCONFIG]\nFOLDER=" << (dir.path() / "shared").string() << "\n";
    EXPECT_EQ(panel::curtainFolder(platform::IniFile(ini), system), dir.path() / "shared");
}

}  // namespace
