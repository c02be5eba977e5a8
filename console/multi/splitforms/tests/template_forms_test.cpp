// The split-template form over a real template file, and the viewer-in-viewer
// form, driven by mouse events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>

#include <fstream>

#include "console/controls/button.h"
#include "console/multi/splitforms/create_viewer_in_viewer_form.h"
#include "console/multi/splitforms/tests/form_rig.h"
#include "console/multi/splitforms/viewer_splits_templates_form.h"
#include "host/panel/kit/drag_start.h"
#include "host/panel/kit/list_view.h"
#include "host/viewers/splits/split_templates.h"

namespace {

using console::TCreateViewerInViewerForm;
using console::TViewerSplitsTemplatesForm;
using splitforms_test::boxDuring;
using splitforms_test::text;

void writeTemplates(const std::filesystem::path& file, std::initializer_list<uint32_t> ids) {
    std::vector<uint8_t> bytes;
    common::ByteWriter w(bytes);
    for (uint32_t id : ids) {
        viewers::RTemplate_SplitsPadInfo t;
        t.TemplateID_u32 = id;
        t.WHScal_f64 = 16.0 / 9.0;
        viewers::RTemplate_SplitInfoNode node;
        node.ID_u64 = id;
        node.FRect_r = {0, 0, 1, 1};
        t.Splits.push_back(node);
        viewers::encodeSplitsTemplate(w, t);
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct TemplateRig : splitforms_test::Rig {
    testsupport::ScratchDir dir;
    bool loggedIn = true;
    QPointer<TViewerSplitsTemplatesForm> form;

    std::filesystem::path file = dir.path() / "STI.ifm";

    explicit TemplateRig(std::initializer_list<uint32_t> ids = {7, 3, 9}) {
        writeTemplates(file, ids);
        TViewerSplitsTemplatesForm::Links l;
        l.form = formLinks();
        l.templateFile = [this] { return file; };
        l.hostLoggedIn = [this] { return loggedIn; };
        l.showTemplate = [this](int32_t index) { add("template " + std::to_string(index)); };
        form = new TViewerSplitsTemplatesForm(std::move(l));
        form->show();
    }
    ~TemplateRig() { delete form.data(); }

    panel::TListView& box() { return *form->ViewerSplitsTemplatesBox_tc(); }
    QPoint rowPoint(int row) { return box().visualItemRect(box().topLevelItem(row)).center(); }
    void doubleClick(QPoint at) {
        QWidget& viewport = *box().viewport();
        testsupport::sendMouse(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        testsupport::sendMouse(viewport, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        testsupport::sendMouse(viewport, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        testsupport::sendMouse(viewport, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
};

TEST(ViewerSplitsTemplatesForm, OneRowPerTemplateInFileOrder) {
    TemplateRig rig({7, 3, 9});
    ASSERT_EQ(rig.box().Count(), 3);
    EXPECT_EQ(rig.box().Caption(0), "7");
    EXPECT_EQ(rig.box().Caption(1), "3");
    EXPECT_EQ(rig.box().Caption(2), "9");
    EXPECT_EQ(TViewerSplitsTemplatesForm::Current(), rig.form.data());
}

TEST(ViewerSplitsTemplatesForm, MissingFileOrNoHostGivesAnEmptyBox) {
    for (const std::filesystem::path& file : {std::filesystem::path("/nonexistent/STI.ifm"), std::filesystem::path()}) {
        TViewerSplitsTemplatesForm::Links l;
        l.templateFile = [file] { return file; };
        TViewerSplitsTemplatesForm form(std::move(l));
        EXPECT_EQ(form.ViewerSplitsTemplatesBox_tc()->Count(), 0) << file;
    }
}

TEST(ViewerSplitsTemplatesForm, LoadingAgainReadsTheFileItIsGivenThen) {
    TemplateRig rig({7, 3, 9});
    const auto other = rig.dir.path() / "other.ifm";
    writeTemplates(other, {5});
    rig.file = other;
    rig.form->LoadTemplates();
    ASSERT_EQ(rig.box().Count(), 1);
    EXPECT_EQ(rig.box().Caption(0), "5");
}

TEST(ViewerSplitsTemplatesForm, DoubleClickSendsTheSelectedRowsIndex) {
    TemplateRig rig;
    rig.doubleClick(rig.rowPoint(2));
    EXPECT_EQ(rig.calls, (std::vector<std::string>{"template 2"}));
}

TEST(ViewerSplitsTemplatesForm, DoubleClickWithoutSelectionSendsNothing) {
    TemplateRig rig;
    ASSERT_EQ(rig.box().ItemIndex(), -1);
    rig.doubleClick(QPoint(20, rig.box().viewport()->height() - 5));  // under the last row
    rig.form->ViewerSplitsTemplatesBoxDblClick();                    // as a drop on the mirror does
    EXPECT_TRUE(rig.calls.empty());
}

TEST(ViewerSplitsTemplatesForm, NothingWithoutALoggedInHost) {
    TemplateRig rig;
    rig.loggedIn = false;
    rig.cycling = true;  // no box either: there is no host to refuse for
    const auto box = boxDuring([&] { rig.doubleClick(rig.rowPoint(0)); });
    EXPECT_FALSE(box.has_value());
    EXPECT_TRUE(rig.calls.empty());
}

TEST(ViewerSplitsTemplatesForm, WhileCyclingTheBoxShowsAndNothingIsSent) {
    TemplateRig rig;
    rig.cycling = true;
    const auto box = boxDuring([&] { rig.doubleClick(rig.rowPoint(1)); });
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->text, text(1839));
    EXPECT_EQ(box->caption, text(119));
    EXPECT_FALSE(box->cancelShown);
    EXPECT_TRUE(rig.calls.empty());
}

class RecordingStarter : public panel::DragStarter {
public:
    void StartDrag(QWidget* source, bool) override { sources.push_back(source); }
    void StartDrag(QWidget* source, const QRect&) override { sources.push_back(source); }
    void Finished() override { ++finished; }
    std::vector<QWidget*> sources;
    int finished = 0;
};

TEST(ViewerSplitsTemplatesForm, RowsDragThroughTheProgramsStarter) {
    TemplateRig rig;
    RecordingStarter starter;
    panel::setDragStarter(&starter);
    const QPoint from = rig.rowPoint(1);
    QWidget& viewport = *rig.box().viewport();
    const QPoint to = from + QPoint(0, 3 * QApplication::startDragDistance());
    testsupport::pressLeft(viewport, from);
    testsupport::moveHoldingLeft(viewport, to);
    testsupport::releaseLeft(viewport, to);
    panel::setDragStarter(nullptr);
    ASSERT_EQ(starter.sources.size(), 1u);
    EXPECT_EQ(starter.sources[0]->objectName(), TViewerSplitsTemplatesForm::kBoxName);
    EXPECT_EQ(starter.finished, 1);
}

TEST(ViewerSplitsTemplatesForm, CentredOnTheMainFormAndDraggedInsideIt) {
    TemplateRig rig;
    rig.form->hide();
    rig.main = QRect(100, 40, 1280, 800);
    rig.form->show();
    EXPECT_EQ(rig.form->frameGeometry().center(), rig.main.center());
    EXPECT_NEAR(rig.form->windowOpacity(), 220 / 255.0, 0.01);
    // The margin around the box is the form's own surface.
    const QPoint grip(4, 4);
    testsupport::pressLeft(*rig.form, grip);
    testsupport::moveHoldingLeft(*rig.form, grip + QPoint(2000, -2000));
    testsupport::releaseLeft(*rig.form, grip + QPoint(2000, -2000));
    EXPECT_EQ(rig.form->frameGeometry().right(), rig.main.right());
    EXPECT_EQ(rig.form->frameGeometry().top(), rig.main.top());
}

TEST(ViewerSplitsTemplatesForm, ClosingFreesItAndClearsTheOpenForm) {
    TemplateRig rig;
    rig.form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(rig.form.isNull());
    EXPECT_EQ(TViewerSplitsTemplatesForm::Current(), nullptr);
}

// ---- viewer in viewer

struct ViewerInViewerRig : splitforms_test::Rig {
    QPointer<TCreateViewerInViewerForm> form;

    ViewerInViewerRig() {
        TCreateViewerInViewerForm::Links l;
        l.form = formLinks();
        // The band is still there when the command goes: it ends only after.
        l.createViewerInViewer = [this] { add("506"); };
        form = new TCreateViewerInViewerForm(std::move(l));
        form->move(200, 200);
        form->show();
    }
    ~ViewerInViewerRig() { delete form.data(); }
    void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST(CreateViewerInViewerForm, ButtonSendsTheBandEndsItAndCloses) {
    ViewerInViewerRig rig;
    EXPECT_EQ(rig.form->CreateViewerInViewer_Button_tc()->text(), text(1813));
    splitforms_test::click(*rig.form->CreateViewerInViewer_Button_tc());
    EXPECT_EQ(rig.calls, (std::vector<std::string>{"506", "end"}));
    rig.flushDeletes();
    EXPECT_TRUE(rig.form.isNull());
    EXPECT_EQ(TCreateViewerInViewerForm::Current(), nullptr);
}

TEST(CreateViewerInViewerForm, ClosingWithoutTheButtonDropsTheBandOnly) {
    ViewerInViewerRig rig;
    rig.form->close();
    rig.flushDeletes();
    EXPECT_EQ(rig.calls, (std::vector<std::string>{"end"}));
    EXPECT_TRUE(rig.form.isNull());
}

TEST(CreateViewerInViewerForm, AModalRunEndedByRejectDropsTheBand) {
    ViewerInViewerRig rig;
    rig.form->hide();
    QTimer::singleShot(0, rig.form.data(), [&] { rig.form->reject(); });
    rig.form->exec();
    EXPECT_EQ(rig.calls, (std::vector<std::string>{"end"}));
}

TEST(CreateViewerInViewerForm, WhileCyclingTheBoxShowsAndTheFormStays) {
    ViewerInViewerRig rig;
    rig.cycling = true;
    const auto box = boxDuring([&] { splitforms_test::click(*rig.form->CreateViewerInViewer_Button_tc()); });
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->text, text(1839));
    EXPECT_EQ(box->caption, text(119));
    // Centred on the form.
    EXPECT_LE(std::abs(box->at.center().x() - rig.form->frameGeometry().center().x()), 1);
    EXPECT_TRUE(rig.calls.empty());
    EXPECT_TRUE(rig.form->isVisible());
}

TEST(CreateViewerInViewerForm, ButtonPlacementAndSize) {
    ViewerInViewerRig rig;
    const QRect b = rig.form->CreateViewerInViewer_Button_tc()->geometry();
    EXPECT_EQ(b.topLeft(), QPoint(64, 32));
    EXPECT_EQ(rig.form->width(), b.x() + b.width() + 64);
    EXPECT_EQ(rig.form->height(), b.y() + b.height() + 48);
}

TEST(CreateViewerInViewerForm, OpenedAtACornerNearTheEdgesEndsAtThem) {
    ViewerInViewerRig rig;
    rig.form->hide();
    rig.form->move(rig.main.right() - 30, rig.main.bottom() - 10);
    rig.form->show();
    EXPECT_EQ(rig.form->frameGeometry().right(), rig.main.right());
    EXPECT_EQ(rig.form->frameGeometry().bottom(), rig.main.bottom());
}

TEST(CreateViewerInViewerForm, DraggedFromAnywhereKeptInsideTheMainForm) {
    ViewerInViewerRig rig;
    const QPoint grip(8, 8);
    testsupport::pressLeft(*rig.form, grip);
    testsupport::moveHoldingLeft(*rig.form, grip + QPoint(30, 20));
    EXPECT_EQ(rig.form->pos(), QPoint(230, 220));
    testsupport::moveHoldingLeft(*rig.form, grip + QPoint(-5000, 5000));
    testsupport::releaseLeft(*rig.form, grip + QPoint(-5000, 5000));
    EXPECT_EQ(rig.form->frameGeometry().left(), rig.main.left());
    EXPECT_EQ(rig.form->frameGeometry().bottom(), rig.main.bottom());
}

}  // namespace
