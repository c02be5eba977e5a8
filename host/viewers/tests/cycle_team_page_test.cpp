// The panel's cycle-team page over the real team manager, its files and a
// wall whose viewers remember what they were told to show. The operator's
// side is driven as the window system would: clicks on the buttons, tabs,
// rows and the drag sign the page shows, keys in the name box, drops.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMimeData>

#include <atomic>

#include "host/core/start/host_paths.h"
#include "host/panel/pages/cycle_team_page.h"
#include "host/viewers/cases/case_show_messages.h"
#include "host/viewers/cases/viewer_cycle_team_manager.h"
#include "host/viewers/tests/case_wall.h"
#include "common/config/language_manager.h"
#include "host/panel/kit/drag_start.h"
#include "platform/text.h"
#include "testsupport/file_size_limit.h"
#include "testsupport/language_tree.h"
#include "testsupport/widget_app.h"

namespace viewers {
namespace {

using namespace std::chrono_literals;
using panel::RCycleTeamSources;
using panel::TViewerCycleTeamPage;
using ESource = TViewerCycleTeamPage::ESource;

// Operates the cycle-team page through mouse, key and drop events and compares the outcome in
// three places: the page's lists, the team manager and the team files. PageRig joins the page to
// the manager and the wall by callbacks, and answers the page's questions from fields the tests
// set. A typical path fills the sources, opens the editor, adds entries with addBySign(), names
// the team and clicks OK, after which the stored team is read back. The event helpers come first
// and are shared by all the tests.
uint32_t english() { return 1033; }

// A press and release in the middle of a control the operator can see: shown,
// enabled, not covered by another control of the page, and captioned.
void click(QWidget& control) {
    // A failed ASSERT in this helper ends only the helper. The calling test goes on, with the
    // failure recorded.
    ASSERT_TRUE(control.isVisible()) << control.objectName().toStdString();
    ASSERT_TRUE(control.isEnabled()) << control.objectName().toStdString();
    QWidget* top = control.window();
    const QPoint middle = control.rect().center();
    // childAt() gives the innermost visible child at that point of the window, so an open editor
    // lying over a page button makes this fail instead of letting the click through.
    ASSERT_EQ(top->childAt(control.mapTo(top, middle)), &control)
        << control.objectName().toStdString() << " is covered";
    if (auto* button = qobject_cast<QAbstractButton*>(&control)) {
        ASSERT_FALSE(button->text().isEmpty()) << control.objectName().toStdString();
    }
    testsupport::clickLeft(control, middle);
}

// RowRect counts from the list's own corner, while mouse events go to its viewport. Without the
// mapping the point would be off by whatever lies between the two, such as a header.
QPoint rowPoint(panel::TListView& list, int row) {
    const QRect r = list.RowRect(row);
    EXPECT_FALSE(r.isEmpty()) << "row " << row << " is not in view";
    return list.viewport()->mapFrom(&list, r.center());
}

void clickRow(panel::TListView& list, int row) {
    ASSERT_TRUE(list.isVisible()) << list.objectName().toStdString();
    testsupport::clickLeft(*list.viewport(), rowPoint(list, row));
}

// Qt reports a double click as press, release, double click, release. The plain click comes first,
// so the row is also selected as it would be by hand.
void doubleClickRow(panel::TListView& list, int row) {
    const QPoint at = rowPoint(list, row);
    testsupport::clickLeft(*list.viewport(), at);
    testsupport::sendMouse(*list.viewport(), QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    testsupport::releaseLeft(*list.viewport(), at);
}

void clickEntry(panel::TViewerCycleListView& list, int index) {
    QWidget* entry = list.Get_ViewItem(index);
    ASSERT_NE(entry, nullptr);
    testsupport::clickLeft(*entry, {10, 10});
}

// Keys typed into a box: everything it held is selected first, so the text replaces it.
void typeInto(QWidget& box, const QString& text) {
    box.setFocus();
    QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QApplication::sendEvent(&box, &selectAll);
    QKeyEvent erase(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(&box, &erase);
    // One key event carries the whole text, so a name of 20000 characters costs a single event. An
    // empty text leaves the box cleared by the delete before it.
    QKeyEvent keys(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QApplication::sendEvent(&box, &keys);
}

// A drop as the program's drag object delivers one: it names its source.
void dropFrom(const QWidget& source, QWidget& target, QPoint at) {
    QMimeData data;
    // The source is known to the target by its object name alone, so a list with another name can
    // be used to try a refused drop.
    data.setData(panel::kDragControlMimeType, source.objectName().toUtf8());
    // The enter event goes first, as it does in a real drag. sendEvent() returns once the event is
    // handled, so the data may live on the stack.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &drop);
}

// Builds the wall, the manager and the page in that order, because each is reached through
// callbacks by the next. The viewers also call back into the manager, and those callbacks check
// for null.
struct PageRig {
    // inPanel: the page stands in a window of its own, as in the panel.
    explicit PageRig(bool inPanel = false) {
        ViewerLinks links;
        links.teamIsCycling = [this](uint64_t v, uint64_t t) { return teams && teams->IsCycling(v, t); };
        links.teamAddViewer = [this](uint64_t v, uint64_t t) {
            if (teams) teams->AddViewer(v, t);
        };
        links.teamRemoveViewer = [this](uint64_t v, uint64_t t) {
            if (teams) teams->RemoveViewer(v, t);
        };
        wall = std::make_unique<testing::WallRig>(testing::gridLayout(2, 1), links);
        testing::addRememberedContents(wall->face());
        routeCycleItems(receiver.table(), wall->face());
        // The folder ends in a slash because the type number is appended to it directly, so type 1
        // gives "Depot/1/".
        depot = QString::fromStdString((wall->dir.path() / "Depot").string()) + QLatin1Char('/');
        std::filesystem::create_directories(wall->dir.path() / "Depot");
        TViewerCycleTeamManager::Settings s;
        s.teamDir = teamDir();
        s.timing = {2ms, 1ms};
        s.runSeconds = [this] { return clock.load(); };
        TViewerCycleTeamManager::Links l;
        // Only posting is linked; messages to the servers play no part in the page's tests.
        l.post = [this](int m, int64_t w, int64_t lp, std::unique_ptr<platform::MessagePayload> p) {
            return platform::postMessage(&receiver, m, w, lp, std::move(p));
        };
        teams = std::make_unique<TViewerCycleTeamManager>(s, l);
        if (inPanel) panelForm = std::make_unique<QWidget>();
        page = std::make_unique<TViewerCycleTeamPage>(pageLinks(), panelForm.get(), &language);
        if (panelForm) {
            // The form takes the page's size before it is shown. A control outside the form could
            // not be found by click().
            panelForm->resize(page->size());
            panelForm->show();
        }
        page->show();
    }
    ~PageRig() {
        // The page goes before its form: a parent widget deletes its children, and the pointer
        // held here would then delete the page a second time. It also goes before the manager and
        // the wall, which its links use.
        page.reset();
        panelForm.reset();
        teams.reset();
        wall.reset();
    }
    TViewerCycleTeamPage::Links pageLinks() {
        TViewerCycleTeamPage::Links p;
        // The page gets copies in the manager's index order, so nothing it does to them reaches
        // the manager without addTeam.
        p.teams = [this] {
            std::vector<RViewerCycleTeam> out;
            for (size_t k = 0; k < teams->teamCount(); ++k) out.push_back(*teams->Get_Team(static_cast<int32_t>(k)));
            return out;
        };
        p.isCycling = [this](uint64_t id) { return !teams->cyclingViewers(id).empty(); };
        p.addTeam = [this](RViewerCycleTeam t) { return teams->Add_Team(std::move(t)); };
        p.deleteTeam = [this](uint64_t id) { return teams->Delete_Team(id, true); };
        // A team is stopped through its viewers: each one showing it stops playing and leaves the
        // team by the rig's teamRemoveViewer link.
        p.stopTeam = [this](uint64_t id) {
            for (TWindowViewer* v : wall->viewers())
                if (v->CycleTeamID_u64p() == id) v->StopPlay(true);
        };
        p.startInActiveViewer = [this](uint64_t id) { active().StartCycle(id); };
        // IDs run upwards from 1001, so a test can name the ID of a team before it is made.
        p.createId = [this] { return nextId++; };
        // Notes the number of the question and replies at once with the answer set by the test, so
        // no dialog blocks the run.
        p.ask = [this](int32_t text) {
            asked.push_back(text);
            return answer;
        };
        p.tell = [this](int32_t text) { told.push_back(text); };
        p.depotFolder = [this](int32_t type) { return depot + QString::number(type) + QLatin1Char('/'); };
        // Read at the moment the page asks, so the tests fill the sources before they click the
        // button that opens the editor.
        p.sources = [this] { return sources; };
        return p;
    }
    std::filesystem::path teamDir() { return hostpaths::cycleTeamDir(wall->dir.path()); }
    TWindowViewer& active() { return *wall->viewers()[1]; }
    std::u16string shown() { return active().PlayContext_prp().Host_pc16; }
    std::u16string depotFile(int type, const QString& name) {
        return (depot + QString::number(type) + QLatin1Char('/') + name).toStdU16String();
    }
    // The source row the drag sign adds: its tab clicked, the row clicked.
    void addBySign(ESource source, int row) {
        click(page->SourceTab(source));
        EXPECT_EQ(page->ShownSource(), source);
        clickRow(page->SourceList(source), row);
        click(page->DragSign());
    }
    // A new team of the given depot pictures, made in the editor by clicks.
    uint64_t buildPictureTeam(const QString& name, const QStringList& files) {
        // The depot list is replaced, not extended, so row numbers match the positions in files
        // even when an earlier team was built from others.
        sources.depotFiles.clear();
        for (const QString& f : files) sources.depotFiles.push_back({1, f});
        click(page->AddButton());
        for (int row = 0; row < files.size(); ++row) addBySign(ESource::Depot, row);
        typeInto(page->EditorName(), name);
        // Only looked at here, not used up. It is the new team's ID because the page draws one
        // from createId during the click on OK.
        const uint64_t id = nextId;
        click(page->OKButton());
        EXPECT_FALSE(page->EditorOpen());
        return id;
    }
    // Finds a row by the ID shown as decimal text in the first sub-column, so tests need not
    // assume how the list is ordered.
    int rowOf(uint64_t id) { return page->Teams().FindBySubItem(0, QString::number(id)); }
    // Reads the team's file afresh, past the manager's list, so the two can be compared.
    std::optional<RViewerCycleTeam> stored(uint64_t id) {
        return loadCycleTeam(teamDir(), id, platform::Log("test"));
    }

    testsupport::LanguageTree languageTree;
    // Members are built in the order they are declared, and this one needs the path of the tree
    // above it.
    TLanguageManager language{languageTree.path(), english};
    platform::MessageReceiver receiver{"test"};
    std::unique_ptr<testing::WallRig> wall;
    std::atomic<int64_t> clock{100};
    std::unique_ptr<TViewerCycleTeamManager> teams;
    QString depot;
    RCycleTeamSources sources;
    uint64_t nextId = 1001;
    bool answer = true;
    std::vector<int32_t> asked, told;
    std::unique_ptr<QWidget> panelForm;
    std::unique_ptr<TViewerCycleTeamPage> page;
};

// Holds the values a newly added entry starts with: 10 seconds, volume 50 and sound on. Tests
// change only what a certain source sets differently.
RViewerCycleTeam_ItemInfo expected(uint8_t main, uint16_t sub, std::u16string host, std::u16string name = {}) {
    RViewerCycleTeam_ItemInfo i;
    i.Head_r.PlayKind_r.MainKind_u8 = main;
    i.Head_r.PlayKind_r.SubKind_u16 = sub;
    i.Head_r.PlaySeconds_u32 = 10;
    i.Head_r.Volume_u8 = 50;
    i.Head_r.Sound_b8 = true;
    i.Host_pc16 = std::move(host);
    i.Name_pc16 = std::move(name);
    return i;
}

TEST(CycleTeamPage, ThePageAndTheOpenEditorShowTheirControlsCaptioned) {
    PageRig rig;
    struct Shown {
        QWidget* control;
        QString caption;
    };
    // The test's language files give captions made of the language ID and the text number, so
    // "1033:321" shows both which text was asked for and in which language.
    for (const Shown& c : {Shown{&rig.page->AddButton(), "1033:321"}, Shown{&rig.page->ModifyButton(), "1033:586"},
                           Shown{&rig.page->DeleteButton(), "1033:12"}, Shown{&rig.page->StopButton(), "1033:185"}}) {
        ASSERT_TRUE(c.control->isVisible()) << c.caption.toStdString();
        EXPECT_EQ(static_cast<QAbstractButton*>(c.control)->text(), c.caption);
    }
    EXPECT_EQ(rig.page->Teams().headerItem()->text(0), "1033:1758");
    EXPECT_FALSE(rig.page->Editor().isVisible());
    click(rig.page->AddButton());
    ASSERT_TRUE(rig.page->EditorOpen());
    EXPECT_EQ(rig.page->Editor().geometry(), rig.page->rect()) << "the editor covers the page";
    EXPECT_EQ(rig.page->NameLabel().text(), "1033:97: ");
    const std::pair<ESource, const char*> tabs[] = {{ESource::Depot, "1033:1734"}, {ESource::Web, "1033:1756"},
                                                    {ESource::Desktop, "1033:1812"}, {ESource::Camera, "1033:1822"}};
    // Starts below zero, so the first tab may stand at the very left edge.
    int left = -1;
    for (const auto& [source, caption] : tabs) {
        panel::TButton& tab = rig.page->SourceTab(source);
        EXPECT_TRUE(tab.isVisible());
        EXPECT_EQ(tab.text(), caption);
        EXPECT_GT(tab.x(), left) << caption << ": the tabs stand in the order depot, web, desktops, cameras";
        left = tab.x();
    }
    // The current tab is set in 18 points and the others in 16, as the camera tab shows further
    // down.
    EXPECT_EQ(rig.page->SourceTab(ESource::Depot).font().pointSize(), 18);
    // The current tab stands out from the others.
    const auto face = [&](ESource s) { return rig.page->SourceTab(s).grab().toImage().pixelColor(3, 3); };
    // The sampled pixel lies three in from the corner, so that it shows the tab's ground and not
    // its caption.
    EXPECT_NE(face(ESource::Depot), face(ESource::Web));
    EXPECT_EQ(face(ESource::Web), face(ESource::Camera));
    click(rig.page->SourceTab(ESource::Web));
    EXPECT_NE(face(ESource::Web), face(ESource::Depot));
    EXPECT_EQ(face(ESource::Depot), face(ESource::Camera));
    click(rig.page->SourceTab(ESource::Depot));
    EXPECT_EQ(rig.page->SourceTab(ESource::Camera).font().pointSize(), 16);
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(&rig.page->DeleteItemButton()),
                               static_cast<QAbstractButton*>(&rig.page->DeleteAllItemsButton()),
                               static_cast<QAbstractButton*>(&rig.page->OKButton()),
                               static_cast<QAbstractButton*>(&rig.page->CancelButton())})
        EXPECT_TRUE(b->isVisible() && !b->text().isEmpty()) << b->objectName().toStdString();
    EXPECT_EQ(rig.page->DeleteAllItemsButton().text(), "1033:385");
    EXPECT_EQ(rig.page->OKButton().text(), "1033:32");
    EXPECT_EQ(rig.page->CancelButton().text(), "1033:33");
    EXPECT_TRUE(rig.page->DragSign().isVisible());
    // The sign stands on the item list's top edge, below the source list.
    EXPECT_EQ(rig.page->DragSign().geometry().bottom() + 1, rig.page->EditorItems().y());
    EXPECT_GE(rig.page->DragSign().y(), rig.page->SourceList(ESource::Depot).geometry().bottom());
    // The painted sign is not the editor's blank ground.
    const QImage sign = rig.page->DragSign().grab().toImage();
    const QColor middle = sign.pixelColor(sign.width() / 2, sign.height() / 2);
    // The middle is compared with a pixel near the lower left corner of the same picture. A sign
    // that painted nothing would give the same colour twice.
    EXPECT_NE(middle, sign.pixelColor(1, sign.height() - 1));

    // The panel's collapse resizes the page: the editor and its buttons follow.
    rig.page->resize(600, 640);
    EXPECT_EQ(rig.page->Editor().geometry(), rig.page->rect());
    EXPECT_TRUE(rig.page->rect().contains(rig.page->OKButton().geometry()));
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height. With a
    // margin of 6 in a height of 640 that is 633.
    EXPECT_EQ(rig.page->OKButton().geometry().bottom(), 640 - 6 - 1);
    EXPECT_EQ(rig.page->EditorItems().width(), 600 - 12);

    // Changing the language does not by itself redraw the page; ShowObjectCaption() fetches the
    // captions again.
    rig.language.SetCurrentLanguageID_u32p(1031);
    rig.page->ShowObjectCaption();
    EXPECT_EQ(rig.page->OKButton().text(), "1031:32");
}

TEST(CycleTeamPage, EveryKindOfSourceClickedInIsStoredByTheKindTable) {
    PageRig rig;
    // The first number is the depot type, which is not the stored kind. Types 2, 3 and 4 all
    // become main kind 3 and are told apart by sub kinds 0, 1 and 2.
    rig.sources.depotFiles = {{0, "clip.mp4"}, {1, "hall.png"}, {2, "plan.pptx"}, {3, "memo.docx"}, {4, "sums.xlsx"}};
    rig.sources.webSites = {{"News", "https://www.a.com", "1", "1", "45"}, {"Wiki", "https://b.org", "0", "0", "soon"}};
    rig.sources.desktops = {{"Desk 3", "7011"}};
    // The ID lies above the signed 64-bit range. It has to be stored as the text
    // 18446744073709551600, where a signed conversion would give -16.
    rig.sources.cameras = {{"Gate", "192.168.1.9", 2, 0xFFFFFFFFFFFFFFF0ULL, 5}};
    click(rig.page->AddButton());
    ASSERT_TRUE(rig.page->EditorOpen());
    EXPECT_TRUE(rig.page->Modified());
    EXPECT_EQ(rig.page->ShownSource(), ESource::Depot);
    EXPECT_EQ(rig.page->SourceList(ESource::Web).ImageIndex(0), 6);
    EXPECT_EQ(rig.page->SourceList(ESource::Web).ImageIndex(1), 8);
    EXPECT_EQ(rig.page->SourceList(ESource::Camera).SubItems(0), QStringList{"192.168.1.9 [2]"});
    for (int row = 0; row < 5; ++row) rig.addBySign(ESource::Depot, row);
    rig.addBySign(ESource::Web, 0);
    EXPECT_FALSE(rig.page->SourceList(ESource::Depot).isVisible()) << "only the clicked tab's list shows";
    rig.addBySign(ESource::Web, 1);
    rig.addBySign(ESource::Desktop, 0);
    // The cameras' row is dragged in, as the operator would.
    click(rig.page->SourceTab(ESource::Camera));
    clickRow(rig.page->SourceList(ESource::Camera), 0);
    panel::TViewerCycleListView& entries = rig.page->EditorItems();
    // Dropped near the lower edge, the camera must end up behind the entries already there; it is
    // expected as item 8.
    dropFrom(rig.page->SourceList(ESource::Camera), *entries.viewport(), {20, entries.viewport()->height() - 5});
    // A drop from a list the editor does not take adds nothing.
    dropFrom(rig.page->Teams(), *entries.viewport(), {20, entries.viewport()->height() - 5});
    // Five depot files, two web sites, one desktop and one dragged camera; the refused drop would
    // have made ten.
    ASSERT_EQ(entries.ItemCount_n32p(), 9);
    EXPECT_EQ(entries.Get_ViewItem(0)->size(), QSize(entries.width() - 20, 158));
    // Whether an entry offers sound depends on its kind: the video does, the picture does not. The
    // picture is still stored with the sound flag on, as expected() requires.
    EXPECT_TRUE(entries.Get_ViewItem(0)->CanSound_b8p());
    EXPECT_FALSE(entries.Get_ViewItem(1)->CanSound_b8p());
    typeInto(rig.page->EditorName(), "All kinds");
    click(rig.page->OKButton());
    EXPECT_FALSE(rig.page->EditorOpen());

    const auto team = rig.teams->Get_TeamByID(1001);
    ASSERT_TRUE(team);
    EXPECT_EQ(team->TeamName_pc16, u"All kinds");
    std::vector<RViewerCycleTeam_ItemInfo> want = {
        expected(0, 0, rig.depotFile(0, "clip.mp4")),   expected(1, 0, rig.depotFile(1, "hall.png")),
        expected(3, 0, rig.depotFile(2, "plan.pptx")),  expected(3, 1, rig.depotFile(3, "memo.docx")),
        expected(3, 2, rig.depotFile(4, "sums.xlsx")),  expected(2, 1, u"https://www.a.com", u"News"),
        expected(2, 0, u"https://b.org", u"Wiki"),      expected(4, 30004, u"7011"),
        expected(6, 5, u"18446744073709551600"),
    };
    // The first site's flag and its 45 are carried over. The second site's text is no number, so
    // its value becomes 30.
    want[5].Head_r.BakBool_b8 = true;
    want[5].Head_r.BakValue_u16 = 45;
    want[6].Head_r.BakValue_u16 = 30;  // not a number
    // The camera's number shown in brackets in its row is kept in the port field.
    want[8].Head_r.Port_u16 = 2;
    // Stops the test on a wrong count, because the loop below indexes both lists by the same k.
    ASSERT_EQ(team->Items_t.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) EXPECT_EQ(team->Items_t[k], want[k]) << "item " << k;
    EXPECT_EQ(rig.stored(1001), team) << "the record file holds the team";
    EXPECT_EQ(rig.page->Teams().Caption(0), QStringLiteral("All kinds"));
    EXPECT_EQ(rig.page->Teams().SubItems(0), QStringList{"1001"});
    EXPECT_EQ(rig.page->Teams().ItemIndex(), 0);
    EXPECT_EQ(rig.page->Items().ItemCount_n32p(), 9);
    // The page's own item list is for viewing only; the editor's entries can be changed, as the
    // modify test checks.
    EXPECT_FALSE(rig.page->Items().Get_ViewItem(0)->CanModify_b8p());
}

TEST(CycleTeamPage, OKWithoutNameOrItemsChangesNothingAndCancelKeepsNothing) {
    PageRig rig;
    rig.sources.depotFiles = {{1, "a.png"}, {1, "b.png"}};
    click(rig.page->AddButton());
    click(rig.page->OKButton());
    EXPECT_TRUE(rig.page->EditorOpen()) << "no name, no items";
    typeInto(rig.page->EditorName(), "Named");
    click(rig.page->OKButton());
    EXPECT_TRUE(rig.page->EditorOpen()) << "no items";
    // The name is cleared again so that the next refusal is due to the missing name alone, now
    // that an item is present.
    typeInto(rig.page->EditorName(), "");
    rig.addBySign(ESource::Depot, 0);
    click(rig.page->OKButton());
    EXPECT_TRUE(rig.page->EditorOpen()) << "no name";
    EXPECT_EQ(rig.teams->teamCount(), 0u);
    // The item buttons: the selected entry goes, then all of them.
    rig.addBySign(ESource::Depot, 1);
    ASSERT_EQ(rig.page->EditorItems().ItemCount_n32p(), 2);
    // The entry is selected first, as the delete button works on the selection. That "b.png" is
    // left shows the right one went.
    clickEntry(rig.page->EditorItems(), 0);
    click(rig.page->DeleteItemButton());
    ASSERT_EQ(rig.page->EditorItems().ItemCount_n32p(), 1);
    EXPECT_EQ(rig.page->EditorItems().Get_ViewItem(0)->Content_s16p(), "b.png");
    click(rig.page->DeleteAllItemsButton());
    EXPECT_EQ(rig.page->EditorItems().ItemCount_n32p(), 0);
    rig.addBySign(ESource::Depot, 0);
    typeInto(rig.page->EditorName(), "Named");
    click(rig.page->CancelButton());
    EXPECT_FALSE(rig.page->EditorOpen());
    EXPECT_EQ(rig.page->EditorItems().ItemCount_n32p(), 0);
    EXPECT_EQ(rig.teams->teamCount(), 0u);
    EXPECT_EQ(rig.page->Teams().Count(), 0);
    // The folder is made by the first save, so after a cancel it may be absent as well as empty.
    EXPECT_TRUE(!std::filesystem::exists(rig.teamDir()) || std::filesystem::is_empty(rig.teamDir()));
    // Opened again, the editor starts empty.
    click(rig.page->AddButton());
    EXPECT_TRUE(rig.page->EditorName().text().isEmpty());
    EXPECT_EQ(rig.page->EditorItems().ItemCount_n32p(), 0);
}

// The panel closed while the editor is open: as its Cancel button.
TEST(CycleTeamPage, ClosingThePanelCancelsAnOpenEditor) {
    // The page needs a window around it here, since it is that window and not the page which gets
    // closed.
    PageRig rig(true);
    rig.sources.depotFiles = {{1, "a.png"}};
    click(rig.page->AddButton());
    rig.addBySign(ESource::Depot, 0);
    typeInto(rig.page->EditorName(), "Unsaved");
    ASSERT_TRUE(rig.page->EditorOpen());
    rig.panelForm->close();
    EXPECT_FALSE(rig.page->EditorOpen());
    EXPECT_EQ(rig.page->EditorItems().ItemCount_n32p(), 0);
    EXPECT_EQ(rig.teams->teamCount(), 0u);
}

TEST(CycleTeamPage, ModifyByClicksKeepsTheIdAndTheRowsPlace) {
    PageRig rig;
    const uint64_t first = rig.buildPictureTeam("First", {"a.png"});
    rig.buildPictureTeam("Second", {"b.png"});
    ASSERT_EQ(rig.page->Teams().Count(), 2);
    // Looked up by ID, since with two teams the row must not be guessed. The same row is checked
    // after saving.
    const int row = rig.rowOf(first);
    clickRow(rig.page->Teams(), row);
    // Replaces the sources left over from building the second team, so that row 0 in the editor is
    // c.png.
    rig.sources.depotFiles = {{1, "c.png"}};
    click(rig.page->ModifyButton());
    ASSERT_TRUE(rig.page->EditorOpen());
    ASSERT_EQ(rig.page->EditorItems().ItemCount_n32p(), 1);
    EXPECT_TRUE(rig.page->EditorItems().Get_ViewItem(0)->CanModify_b8p());
    EXPECT_EQ(rig.page->EditorName().text(), QStringLiteral("First"));
    // Set on the entry itself and not by clicks. It replaces the 10 seconds of a new entry, and
    // must survive the save and the adding of another entry.
    rig.page->EditorItems().Get_ViewItem(0)->SetPlayTime_u32p(25);
    rig.addBySign(ESource::Depot, 0);
    typeInto(rig.page->EditorName(), "First B");
    click(rig.page->OKButton());
    EXPECT_FALSE(rig.page->EditorOpen());
    EXPECT_EQ(rig.teams->teamCount(), 2u);
    const auto team = rig.teams->Get_TeamByID(first);
    ASSERT_TRUE(team);
    EXPECT_EQ(team->TeamName_pc16, u"First B");
    ASSERT_EQ(team->Items_t.size(), 2u);
    EXPECT_EQ(team->Items_t[0].Host_pc16, rig.depotFile(1, "a.png"));
    EXPECT_EQ(team->Items_t[0].Head_r.PlaySeconds_u32, 25u);
    EXPECT_EQ(team->Items_t[1].Host_pc16, rig.depotFile(1, "c.png"));
    EXPECT_EQ(rig.stored(first), team);
    EXPECT_EQ(rig.page->Teams().Caption(row), QStringLiteral("First B"));
    EXPECT_EQ(rig.page->Teams().SubItems(row), QStringList{QString::number(first)});
    EXPECT_EQ(rig.page->Teams().ItemIndex(), row);
}

TEST(CycleTeamPage, AFailedSaveKeepsTheOldTeamInFileAndRow) {
    PageRig rig;
    const uint64_t id = rig.buildPictureTeam("Old", {"a.png"});
    const auto old = rig.teams->Get_TeamByID(id);
    ASSERT_TRUE(old);
    clickRow(rig.page->Teams(), 0);
    click(rig.page->ModifyButton());
    // The name alone takes 40000 bytes, well over the limit set below, but its length still fits
    // 16 bits, so the disk is what refuses it.
    typeInto(rig.page->EditorName(), QString(20000, QLatin1Char('n')));
    {
        // In force for the click on OK only, so building the old team before and reading its file
        // afterwards are not affected.
        testsupport::FileSizeLimit limit(8192);
        ASSERT_TRUE(limit.active());
        click(rig.page->OKButton());
    }
    EXPECT_EQ(rig.teams->Get_TeamByID(id), old);
    EXPECT_EQ(rig.stored(id), old);
    ASSERT_EQ(rig.page->Teams().Count(), 1);
    EXPECT_EQ(rig.page->Teams().Caption(0), QStringLiteral("Old"));
}

TEST(CycleTeamPage, ACyclingTeamResistsModifyAndDeleteAndStopsOnStop) {
    PageRig rig;
    const uint64_t id = rig.buildPictureTeam("Hall", {"a.png"});
    doubleClickRow(rig.page->Teams(), 0);
    // Starting happens within the double click, so nothing is awaited here. The picture need not
    // exist on disk either, as only the cycling state is checked.
    EXPECT_TRUE(rig.active().Cycling_b8p());
    EXPECT_EQ(rig.active().CycleTeamID_u64p(), id);
    EXPECT_EQ(rig.page->Teams().ImageIndex(0), TViewerCycleTeamPage::kCyclingImage);
    click(rig.page->ModifyButton());
    EXPECT_FALSE(rig.page->EditorOpen());
    click(rig.page->DeleteButton());
    // The first text comes from the refused modify and the second from the refused delete. No
    // question may be asked for a team that is cycling.
    EXPECT_EQ(rig.told, (std::vector<int32_t>{1761, 1759}));
    EXPECT_TRUE(rig.asked.empty());
    EXPECT_TRUE(rig.teams->Get_TeamByID(id));
    EXPECT_TRUE(rig.stored(id));

    click(rig.page->StopButton());
    EXPECT_FALSE(rig.active().Cycling_b8p());
    // An index of -1 means the row has no image, so the cycling mark is gone once the team has
    // stopped.
    EXPECT_EQ(rig.page->Teams().ImageIndex(0), -1);
    rig.answer = false;
    click(rig.page->DeleteButton());
    EXPECT_TRUE(rig.teams->Get_TeamByID(id));
    rig.answer = true;
    click(rig.page->DeleteButton());
    // One question for each delete of the stopped team: the first was declined and left the team
    // in place, the second removed it.
    EXPECT_EQ(rig.asked, (std::vector<int32_t>{1760, 1760}));
    EXPECT_FALSE(rig.teams->Get_TeamByID(id));
    EXPECT_FALSE(std::filesystem::exists(cycleTeamFile(rig.teamDir(), id)));
    EXPECT_EQ(rig.page->Teams().Count(), 0);
}

TEST(CycleTeamPage, IdsZeroAndAllOnesAreLeftAlone) {
    PageRig rig;
    // The manager itself takes both IDs. It is the page that leaves them out of its list.
    ASSERT_TRUE(rig.teams->Add_Team({0, 0, u"Zero", {expected(1, 0, u"/z.png")}}));
    ASSERT_TRUE(rig.teams->Add_Team({~0ULL, 0, u"All", {expected(1, 0, u"/o.png")}}));
    rig.page->RefreshTeams();
    EXPECT_EQ(rig.page->Teams().Count(), 0);
    // Makes createId return 0, so the team clicked together below has a name and an item but no
    // usable ID, and the manager must still hold just the two teams from before.
    rig.nextId = 0;
    rig.sources.depotFiles = {{1, "a.png"}};
    click(rig.page->AddButton());
    rig.addBySign(ESource::Depot, 0);
    typeInto(rig.page->EditorName(), "New");
    click(rig.page->OKButton());
    EXPECT_EQ(rig.teams->teamCount(), 2u);
}

TEST(CycleTeamPage, ABuiltTeamDoubleClickedPlaysItsItemsInOrder) {
    PageRig rig;
    // Unlike the other page tests, this one needs real files, because the viewer has to show them.
    // The folder is made first, since opening a file for writing creates no directories.
    std::filesystem::create_directories(rig.wall->dir.path() / "Depot" / "1");
    for (const char* f : {"a.png", "b.png", "c.png"}) testing::scratchFile(rig.wall->dir, std::string("Depot/1/") + f);
    const uint64_t id = rig.buildPictureTeam("Lobby", {"a.png", "b.png", "c.png"});
    doubleClickRow(rig.page->Teams(), rig.rowOf(id));
    ASSERT_TRUE(testing::waitDelivering([&] { return rig.shown() == rig.depotFile(1, "a.png"); }, 5s));
    // Each entry keeps the page's 10 seconds, so from a start at 100 the second picture is due at
    // 110 and the third at 120.
    rig.clock = 110;
    ASSERT_TRUE(testing::waitDelivering([&] { return rig.shown() == rig.depotFile(1, "b.png"); }, 5s));
    rig.clock = 120;
    ASSERT_TRUE(testing::waitDelivering([&] { return rig.shown() == rig.depotFile(1, "c.png"); }, 5s));
}

}  // namespace
}  // namespace viewers
