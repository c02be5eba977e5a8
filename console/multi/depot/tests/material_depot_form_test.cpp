// The depot form offscreen over a depot whose lists the case sets: which
// local files land on which page, the add and delete rules. The transfers
// against the real server are in the real-host cases.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QScrollBar>

#include <fstream>
#include <mutex>

#include "console/multi/depot/material_depot_form.h"
#include "common/base/message.h"
#include "console/multi/tests/fake_control_server.h"
#include "console/multi/tests/link_rig.h"
#include "console/multi/tests/manager_rig.h"
#include "host/panel/kit/drag_start.h"
#include "host/panel/kit/list_view.h"

#include <QDropEvent>
#include <QMimeData>
#include "testsupport/widget_app.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using console::TMaterialDepotManagerForm;

namespace {

// No server and no login: the host has id 5, and the cases put its lists straight into the depot.
// Each case makes its form after the rig, so the form is gone before the depot and the callbacks'
// targets.
struct FormRig {
    console_test::ManagerRig rig;
    console::PZRPWInfo host = console_test::host(5, u"10.0.0.5");
    std::unique_ptr<console::TMaterialDepotManager> depot;
    std::vector<QString> asked, told;
    // What the Ask callback replies; a case sets it before the action that asks.
    bool answer = false;
    fs::path folder;

    FormRig() {
        // Qt needs its application object before the first widget is built.
        testsupport::widgetApp();
        rig.make();
        rig.manager->AddZRPW(host);
        console::TMaterialDepotManager::Settings s;
        s.programDir = rig.dir.path();
        s.freeTick = 0ms;
        s.fetchPeriod = 0ms;
        depot = std::make_unique<console::TMaterialDepotManager>(*rig.manager, s);
        folder = rig.dir.path() / "local";
        fs::create_directories(folder);
        // Each name tests one rule: b.MKV that case does not matter, c.mp that a mere beginning of
        // an extension does not count, ~$e.docx that Office's lock files are left out, g.txt that
        // other kinds are too. The file's content is its name, so none is empty.
        for (const char* name : {"a.mp4", "b.MKV", "c.mp", "d.jpeg", "~$e.docx", "f.xlsm", "g.txt"})
            std::ofstream(folder / name) << name;
    }
    std::unique_ptr<TMaterialDepotManagerForm> form() {
        TMaterialDepotManagerForm::Settings s;
        s.roots = {rig.dir.path()};
        // An added file would otherwise be taken up by the worker and change its status; with an
        // hour's period it stays pending while the case looks at it.
        s.workerPeriod = std::chrono::hours(1);  // no transfers here
        // Stands in for the message box: it notes the text and answers at once, where a real box
        // would block the case.
        s.Ask = [this](const QString&, const QString& text) {
            asked.push_back(text);
            return answer;
        };
        s.Tell = [this](const QString&, const QString& text) { told.push_back(text); };
        return std::make_unique<TMaterialDepotManagerForm>(*depot, host, nullptr, s);
    }
};

struct Row {
    QString name;
    int group;
    QString status;
    bool operator==(const Row&) const = default;
};
std::vector<Row> rows(const panel::TListView& list) {
    std::vector<Row> out;
    for (int r = 0; r < list.Count(); ++r) {
        const auto items = list.SubItems(r);
        // Column 1, the full path, is left out, as it depends on the temporary folder; cases that
        // need it read it themselves.
        out.push_back({items.value(0), list.GroupID(r), items.value(2)});
    }
    return out;
}
// Used by googletest to print rows when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Row& r) {
    return os << r.name.toStdString() << "/" << r.group << "/" << r.status.toStdString();
}

TEST(DepotForm, AFolderListsEachKindOnItsPage) {
    FormRig f;
    auto form = f.form();
    form->ShowFolder(f.folder);
    EXPECT_EQ(rows(*form->LocalList(0)), (std::vector<Row>{{"a.mp4", 0, ""}, {"b.MKV", 0, ""}}));
    EXPECT_EQ(rows(*form->LocalList(1)), (std::vector<Row>{{"d.jpeg", 0, ""}}));
    EXPECT_EQ(rows(*form->LocalList(2)), (std::vector<Row>{{"f.xlsm", 2, ""}}));
    EXPECT_EQ(form->LocalList(2)->ImageIndex(0), 4);
    // The console's own depot folders list nothing, however they are named.
    const auto own = f.depot->GetMaterialDepotPath(5, 0);
    fs::create_directories(own);
    std::ofstream(own / "x.mp4") << "x";
    form->ShowFolder(own);
    for (int p = 0; p < 3; ++p) EXPECT_EQ(form->LocalList(p)->Count(), 0) << p;
    // The same folder by a detour through "..": the check must compare resolved paths, not their
    // text.
    form->ShowFolder(f.rig.dir.path() / "MaterialFiles" / "5" / ".." / "5" / "Video");
    EXPECT_EQ(form->LocalList(0)->Count(), 0);
}

TEST(DepotForm, TheDepotListsAndTheOfficeGroups) {
    FormRig f;
    f.depot->SetMaterialFileList(5, 0, {u"C:/W/Video/a.mp4"});
    // Set in the order doc, then ppt, yet shown the other way round: the page goes by group.
    // Groups 0, 1 and 2 are the depot types 2, 3 and 4.
    f.depot->SetMaterialFileList(5, 3, {u"C:/W/Office/w.doc"});
    f.depot->SetMaterialFileList(5, 2, {u"C:/W/Office/REPORT.PPTX"});
    auto form = f.form();
    form->FormShow();
    EXPECT_EQ(rows(*form->DepotList(0)), (std::vector<Row>{{"a.mp4", 0, ""}}));
    EXPECT_EQ(rows(*form->DepotList(2)), (std::vector<Row>{{"REPORT.PPTX", 0, ""}, {"w.doc", 1, ""}}));
    EXPECT_EQ(form->DepotList(2)->SubItems(1).value(1), "C:/W/Office/w.doc");
}

// Goes through one file's states in order: refused, accepted, pending. Later steps rely on the
// rows left by earlier ones.
TEST(DepotForm, AddingWhatTheDepotHoldsAsksFirst) {
    FormRig f;
    f.depot->SetMaterialFileList(5, 0, {u"C:/W/Video/a.mp4"});
    auto form = f.form();
    form->FormShow();
    form->ShowFolder(f.folder);
    auto* local = form->LocalList(0);
    auto* depot = form->DepotList(0);
    local->SetChecked(0, true);  // a.mp4
    f.answer = false;
    form->AddToDepot();
    ASSERT_EQ(f.asked.size(), 1u);
    EXPECT_TRUE(f.asked[0].contains("( a.mp4 )")) << f.asked[0].toStdString();
    // Refusing leaves the depot's row as it was and still clears the check mark, which is why row
    // 0 is checked again below.
    EXPECT_EQ(rows(*depot), (std::vector<Row>{{"a.mp4", 0, ""}}));
    EXPECT_FALSE(local->Checked(0));
    // A new one and the replaced one wait for their upload, red.
    local->SetChecked(0, true);
    local->SetChecked(1, true);
    f.answer = true;
    form->AddToDepot();
    // Status "0" marks a waiting upload. a.mp4 keeps its one row instead of gaining a second.
    EXPECT_EQ(rows(*depot), (std::vector<Row>{{"a.mp4", 0, "0"}, {"b.MKV", 0, "0"}}));
    // Red is in the lowest byte of this colour value.
    EXPECT_EQ(depot->ItemColor(1), 0x000000FF);
    // Until it is uploaded, a row carries the local path that the upload will read, not a path on
    // the host.
    EXPECT_EQ(depot->SubItems(1).value(1).toStdString(), (f.folder / "b.MKV").string());
    // Pending: added again, it is skipped without a question.
    f.asked.clear();
    // With answer still true, a question would go unnoticed in the rows; the emptied asked list
    // shows that there was none.
    local->SetChecked(1, true);
    form->AddToDepot();
    EXPECT_TRUE(f.asked.empty());
    EXPECT_EQ(depot->Count(), 2);

    // Deleting a pending entry tells why not and keeps it.
    depot->SetChecked(1, true);
    // Refused by a message instead of a question, since the file is not on the host yet.
    form->DeleteFromDepot();
    ASSERT_EQ(f.told.size(), 1u);
    EXPECT_TRUE(f.told[0].contains("(b.MKV)")) << f.told[0].toStdString();
    EXPECT_EQ(depot->Count(), 2);
}

TEST(DepotForm, ADropFromTheLocalListAdds) {
    FormRig f;
    auto form = f.form();
    form->ShowFolder(f.folder);
    form->LocalList(0)->SetChecked(1, true);
    // Drag events of a scrolling list go to its viewport, not to the list widget itself.
    auto* target = form->DepotList(0)->viewport();
    auto dropFrom = [&](const QString& source) {
        QMimeData data;
        // The drag carries only the name of the source list. What gets added are that list's
        // checked rows, here b.MKV alone.
        data.setData(panel::kDragControlMimeType, source.toUtf8());
        // Sent first because a real drag always enters before it drops.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    };
    // Another page's list is no source for this one.
    EXPECT_FALSE(dropFrom("Image_ListView_tc"));
    EXPECT_EQ(form->DepotList(0)->Count(), 0);
    EXPECT_TRUE(dropFrom("Video_ListView_tc"));
    EXPECT_EQ(rows(*form->DepotList(0)), (std::vector<Row>{{"b.MKV", 0, "0"}}));
}

TEST(DepotForm, TheAddedEntryIsScrolledClearOfTheListsBottom) {
    FormRig f;
    // Numbering from 100 keeps all names equally long, so they sort by number. With a.mp4 and
    // b.MKV that makes 32 rows, enough to overflow the list.
    for (int i = 0; i < 30; ++i) std::ofstream(f.folder / ("clip" + std::to_string(100 + i) + ".mp4")) << i;
    auto form = f.form();
    // The form has to be shown to get a real layout; without one the scroll range and row
    // positions would mean little.
    form->show();
    form->ShowFolder(f.folder);
    auto* local = form->LocalList(0);
    for (int r = 0; r < local->Count(); ++r) local->SetChecked(r, true);
    form->AddToDepot();
    // Lets layout and scrolling that were put off to the event loop take place before they are
    // measured.
    QCoreApplication::processEvents();
    auto* depot = form->DepotList(0);
    ASSERT_EQ(depot->Count(), 32);
    const int selected = depot->ItemIndex();
    EXPECT_EQ(selected, depot->Count() - 1);
    EXPECT_GT(depot->verticalScrollBar()->value(), 0);
    // As far as the list lets it: the last row cannot rise past the list's end.
    auto* bar = depot->verticalScrollBar();
    // The row should end at least 80 pixels above the list's bottom. For the last row the bar may
    // reach its maximum first, which is accepted as long as the row is fully inside.
    EXPECT_TRUE(depot->RowRect(selected).bottom() <= depot->height() - 80 || bar->value() == bar->maximum());
    EXPECT_TRUE(depot->RowRect(selected).bottom() <= depot->height());
}

TEST(DepotForm, PageButtonsShowOnePage) {
    FormRig f;
    auto form = f.form();
    // A child of a hidden form never counts as visible, so the checks need the form shown.
    form->show();
    EXPECT_EQ(form->Page(), 0);
    form->SelectPage(2);
    EXPECT_FALSE(form->DepotList(0)->isVisible());
    EXPECT_TRUE(form->DepotList(2)->isVisible());
    EXPECT_EQ(form->size(), QSize(1367, 725));
    form->close();
    EXPECT_FALSE(form->isVisible());
}

TEST(DepotForm, ADeleteTakesTheHostsFileAndTheLocalThumbnails) {
    testsupport::widgetApp();
    console_test::FakeControlServer fake;
    console_test::LinkRig rig;
    auto h = console_test::host(0, u"127.0.0.1");
    h->Head_r.Port_u16 = fake.port();
    rig.manager->AddZRPW(h);
    std::mutex m;
    std::vector<std::vector<uint8_t>> requests;
    fake.setFileService([&](testsupport::PlainStream& s, const std::vector<uint8_t>& first) {
        {
            std::lock_guard l(m);
            requests.push_back(first);
        }
        // The delete waits for this reply; without it the host's file would not count as deleted.
        s.sendAll(makeHead(kMainFile, 2001, kComponentControlServer, kComponentMultiConsole).bytes());
        s.seesClose(10s);
    });
    ASSERT_EQ(rig.links->Login_BXOG(h), console::kLoginOk);
    console::TMaterialDepotManager::Settings ds;
    ds.programDir = rig.dir.path();
    ds.freeTick = 0ms;
    ds.fetchPeriod = 0ms;
    console::TMaterialDepotManager depot(*rig.manager, ds);
    const uint64_t id = h->Head_r.ID_u64;
    depot.SetMaterialFileList(id, 0, {u"C:/Wall/Depot/Video/a.mp4", u"C:/Wall/Depot/Video/b.mp4"});
    const auto ext = depot.LocalFolderOfKind(id, 5);
    fs::create_directories(ext);
    // The second file's thumbnail is there to show that the delete removes by exact file, not the
    // whole Ext folder.
    for (const char* name : {"a.mp4.bmp", "a.mp4.txt", "b.mp4.bmp"}) std::ofstream(ext / name) << name;

    TMaterialDepotManagerForm::Settings s;
    s.roots = {rig.dir.path()};
    s.workerPeriod = std::chrono::hours(1);
    std::vector<QString> asked;
    s.Ask = [&](const QString&, const QString& text) {
        asked.push_back(text);
        return true;
    };
    // Declared after the depot, the host's rig and the Ask target, so it is destroyed before all
    // that it refers to.
    TMaterialDepotManagerForm form(depot, h, nullptr, s);
    form.FormShow();
    auto* list = form.DepotList(0);
    ASSERT_EQ(list->Count(), 2);
    list->SetChecked(0, true);
    form.DeleteFromDepot();
    EXPECT_EQ(asked.size(), 1u);
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->SubItems(0).value(0), "b.mp4");
    EXPECT_FALSE(fs::exists(ext / "a.mp4.bmp"));
    EXPECT_FALSE(fs::exists(ext / "a.mp4.txt"));
    EXPECT_TRUE(fs::exists(ext / "b.mp4.bmp"));
    std::lock_guard l(m);
    // One connection for one file: removing the row and its thumbnails needs no further request,
    // and the list is not fetched anew.
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_EQ(requests[0].size(), 552u);
    EXPECT_EQ(requests[0][32], 0);
    // Two bytes a character from offset 40: 'a' at 40, '4' as the fifth at 48, the NUL at 50. The
    // folder part of the path is not sent.
    EXPECT_EQ(requests[0][40], 'a');
    EXPECT_EQ(requests[0][48], '4');
    EXPECT_EQ(requests[0][50], 0);  // "a.mp4" and its NUL
}

}  // namespace
