// The office list over a depot whose lists the case sets: what is shown for
// which names, what a rename and a host switch do, and the list's wheel.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QScrollBar>

#include "console/multi/depot/office_file_list_view.h"
#include "console/multi/tests/manager_rig.h"
#include "host/panel/kit/drag_start.h"
#include "host/panel/kit/image.h"
#include "testsupport/wait.h"
#include "testsupport/widget_app.h"

using namespace std::chrono_literals;
using console::TOfficeFileListView;

namespace {

struct Office {
    console_test::ManagerRig rig;
    std::unique_ptr<console::TMaterialDepotManager> depot;
    Office() {
        testsupport::widgetApp();
        rig.make();
        rig.manager->AddZRPW(console_test::host(5, u"10.0.0.5"));
        rig.manager->AddZRPW(console_test::host(6, u"10.0.0.6"));
        console::TMaterialDepotManager::Settings s;
        s.programDir = rig.dir.path();
        s.freeTick = 0ms;
        s.fetchPeriod = 0ms;
        depot = std::make_unique<console::TMaterialDepotManager>(*rig.manager, s);
    }
};

std::vector<std::pair<QString, int>> shown(const TOfficeFileListView& v) {
    std::vector<std::pair<QString, int>> out;
    for (int i = 0; i < v.ItemCount_n32p(); ++i) out.emplace_back(v.Item(i)->Name_s16p(), v.Item(i)->Kind_u8p);
    std::sort(out.begin(), out.end());
    return out;
}

bool settle(const std::function<bool()>& condition) {
    return testsupport::waitFor(
        [&] {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return condition();
        },
        5s);
}

TEST(OfficeKind, WholeExtensionsWithoutCase) {
    const std::vector<std::pair<QString, int>> rows = {
        {"C:/D/REPORT.PPTX", 0}, {"a.pps", 0}, {"b.DOC", 1}, {"c.docx", 1}, {"d.xlsm", 2}, {"e.XLS", 2},
        {"f.pptx.txt", -1},     {"g.ppt_", -1}, {"h.do", -1}, {"C:\\D\\~$lock.docx", -1}, {"noext", -1},
    };
    for (const auto& [name, kind] : rows) EXPECT_EQ(console::officeKindOf(name), kind) << name.toStdString();
}

TEST(OfficeList, ShowsTheDepotsDocumentsAndFollowsARename) {
    Office o;
    o.depot->SetMaterialFileList(5, 2, {u"C:/W/Office/deck.pptx", u"C:/W/Office/REPORT.PPTX"});
    o.depot->SetMaterialFileList(5, 3, {u"C:/W/Office/letter.docx"});
    o.depot->SetMaterialFileList(5, 4, {u"C:/W/Office/sheet.xlsm", u"C:/W/Office/odd.txt"});
    TOfficeFileListView view(*o.depot);
    view.resize(300, 400);
    view.show();
    view.SetID_ZRPW_u64p(5);
    const std::vector<std::pair<QString, int>> expected = {{"C:/W/Office/REPORT.PPTX", 0},
                                                           {"C:/W/Office/deck.pptx", 0},
                                                           {"C:/W/Office/letter.docx", 1},
                                                           {"C:/W/Office/sheet.xlsm", 2}};
    ASSERT_TRUE(settle([&] { return shown(view) == expected; })) << view.ItemCount_n32p();
    // Stacked 110 high, 4 apart, 20 narrower than the list; each with its kind's face.
    for (int i = 0; i < view.ItemCount_n32p(); ++i) {
        EXPECT_EQ(view.Item(i)->geometry(), QRect(0, i * 114, view.viewport()->width() - 20, 110));
        EXPECT_FALSE(view.Item(i)->Face_Image_tp()->Picture().isNull());
    }
    EXPECT_NE(view.Item(0)->Face_Image_tp()->Picture(), view.Item(2)->Face_Image_tp()->Picture());

    // Renamed on the host: the old tile goes, a new one comes; the others stay as they were.
    QPointer<console::TViewItemBase> kept = view.Item(0);
    const QString keptName = kept->Name_s16p();
    o.depot->SetMaterialFileList(5, 3, {u"C:/W/Office/letter2.docx"});
    ASSERT_TRUE(settle([&] {
        for (const auto& [name, kind] : shown(view))
            if (name == "C:/W/Office/letter2.docx") return true;
        return false;
    }));
    QStringList names;
    view.GetFileList(names);
    EXPECT_FALSE(names.contains("C:/W/Office/letter.docx"));
    EXPECT_EQ(view.ItemCount_n32p(), 4);
    bool stillThere = false;
    for (int i = 0; i < view.ItemCount_n32p(); ++i) stillThere |= kept && view.Item(i) == kept.data();
    EXPECT_EQ(stillThere, keptName != "C:/W/Office/letter.docx") << keptName.toStdString();
}

TEST(OfficeList, AHostSwitchEmptiesTheListThenShowsTheNewHost) {
    Office o;
    o.depot->SetMaterialFileList(5, 2, {u"C:/W/Office/five.ppt"});
    o.depot->SetMaterialFileList(6, 4, {u"/srv/depot/Office/six.xlsx"});
    TOfficeFileListView view(*o.depot);
    view.resize(300, 400);
    view.show();
    view.SetID_ZRPW_u64p(5);
    ASSERT_TRUE(settle([&] { return view.ItemCount_n32p() == 1; }));
    view.SetID_ZRPW_u64p(6);
    EXPECT_EQ(view.ItemCount_n32p(), 0);
    ASSERT_TRUE(settle([&] { return view.ItemCount_n32p() == 1; }));
    EXPECT_EQ(view.Item(0)->Name_s16p(), "/srv/depot/Office/six.xlsx");
    EXPECT_EQ(view.Item(0)->Kind_u8p, 2);
}

TEST(OfficeList, TheWheelScrollsBy25WithinTheRange) {
    Office o;
    console::DepotList many;
    for (int i = 0; i < 10; ++i) many.push_back(u"C:/W/Office/d" + std::u16string(1, char16_t(u'0' + i)) + u".doc");
    o.depot->SetMaterialFileList(5, 3, many);
    TOfficeFileListView view(*o.depot);
    view.resize(300, 400);
    view.show();
    view.SetID_ZRPW_u64p(5);
    ASSERT_TRUE(settle([&] { return view.ItemCount_n32p() == 10; }));
    auto wheel = [&](int dy) {
        QWheelEvent e(QPointF(10, 10), QPointF(view.mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, dy),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view.Item(0), &e);
    };
    wheel(-120);
    EXPECT_EQ(view.verticalScrollBar()->value(), 25);
    wheel(120);
    wheel(120);
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);
}

struct CountingStarter : panel::DragStarter {
    int started = 0;
    void StartDrag(QWidget*, bool) override { ++started; }
    void StartDrag(QWidget*, const QRect&) override { ++started; }
    void Finished() override {}
};

TEST(OfficeList, ASidewaysMoveDragsAnUpDownMoveScrolls) {
    Office o;
    console::DepotList many;
    for (int i = 0; i < 10; ++i) many.push_back(u"C:/W/Office/d" + std::u16string(1, char16_t(u'0' + i)) + u".doc");
    o.depot->SetMaterialFileList(5, 3, many);
    TOfficeFileListView view(*o.depot);
    view.resize(300, 400);
    view.show();
    view.SetID_ZRPW_u64p(5);
    ASSERT_TRUE(settle([&] { return view.ItemCount_n32p() == 10; }));
    CountingStarter starter;
    panel::setDragStarter(&starter);
    auto* item = view.Item(1);
    // 30 px sideways is not yet a drag; 31 is.
    testsupport::pressLeft(*item, QPoint(50, 50));
    EXPECT_EQ(view.ItemIndex_n32p(), 1);
    testsupport::moveHoldingLeft(*item, QPoint(80, 50));
    EXPECT_EQ(starter.started, 0);
    testsupport::moveHoldingLeft(*item, QPoint(81, 50));
    EXPECT_EQ(starter.started, 1);
    testsupport::sendMouse(*item, QEvent::MouseButtonRelease, QPoint(81, 50), Qt::LeftButton, Qt::NoButton);
    // Up by 40: the list follows the finger; no drag.
    testsupport::pressLeft(*item, QPoint(50, 60));
    testsupport::moveHoldingLeft(*item, QPoint(52, 20));
    EXPECT_EQ(view.verticalScrollBar()->value(), 40);
    EXPECT_EQ(starter.started, 1);
    testsupport::sendMouse(*item, QEvent::MouseButtonRelease, QPoint(52, 20), Qt::LeftButton, Qt::NoButton);
    // Not draggable: a sideways move does nothing.
    view.SetCanDragItem_b8p(false);
    testsupport::pressLeft(*item, QPoint(50, 50));
    testsupport::moveHoldingLeft(*item, QPoint(120, 50));
    EXPECT_EQ(starter.started, 1);
    panel::setDragStarter(nullptr);
}

}  // namespace
