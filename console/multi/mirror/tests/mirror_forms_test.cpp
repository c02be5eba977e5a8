// The mirror with its real tool forms: the band's forms open from the
// mouse and their buttons, pickers and rows reach the fake control server
// through the mirror's commands.
#include <gtest/gtest.h>

#include "console/controls/button.h"
#include "console/multi/mirror/mirror_forms.h"
#include "console/multi/mirror/tests/mirror_rig.h"
#include "host/panel/kit/drag_start.h"
#include "host/panel/kit/list_view.h"
#include "host/viewers/splits/split_templates.h"
#include "host/viewers/viewer/rectangle_frame.h"

namespace {

using mirror_test::Bytes;

uint16_t subOf(const Bytes& m) { return RMessageHead_Head::read(m)->SubType_e16; }

struct FormsRig : mirror_test::MirrorRig {
    FormsRig() {
        console::TMirrorForms::Settings s;
        s.form.mainFormBounds = [this] { return window.frameGeometry(); };
        s.mainForm = &window;
        // The login gives the record the host's own id, which names its folder.
        if (loggedIn()) writeTemplates(*host, {41u, 42u});
        forms = std::make_unique<console::TMirrorForms>(*face, *link, s);
    }
    // The console's copy of that host's templates, as the login's fetch keeps it.
    void writeTemplates(const console::RZRPWInfo& of, std::initializer_list<uint32_t> ids) {
        const auto file = links.manager->GetSplitTemplatesFile(of.Head_r.ID_u64);
        std::filesystem::create_directories(file.parent_path());
        for (uint32_t id : ids) {
            viewers::RTemplate_SplitsPadInfo t;
            t.TemplateID_u32 = id;
            t.WHScal_f64 = 16.0 / 9;
            t.Splits.push_back({0, id, false, {0, 0, 1920, 1080}, {0, 0, 1, 1}});
            viewers::AppendSplitsTemplate(file, t);
        }
    }
    ~FormsRig() { forms.reset(); }
    console::TWindowViewer* viewer(size_t i) const { return face->WindowViewerList_tp()[i]; }
    void rightDrag(console::TWindowViewer& v, QPoint a, QPoint b) {
        testsupport::sendMouse(v, QEvent::MouseButtonPress, a, Qt::RightButton, Qt::RightButton);
        testsupport::sendMouse(v, QEvent::MouseMove, b, Qt::NoButton, Qt::RightButton);
        testsupport::sendMouse(v, QEvent::MouseButtonRelease, b, Qt::RightButton, Qt::NoButton);
    }
    std::unique_ptr<console::TMirrorForms> forms;
};

TEST(MirrorForms, TheViewerInViewerFormsButtonCreatesTheViewerOnTheBand) {
    FormsRig rig;
    ASSERT_TRUE(rig.loggedIn());
    rig.host->CaseCycling_b8 = false;  // the fake's login says it cycles
    rig.face->CreateViewers(mirror_test::grid2x2());
    rig.face->ActiveViewer(rig.viewer(0), false, false);
    rig.sentSinceLast();
    rig.rightDrag(*rig.viewer(0), {100, 100}, {300, 250});
    auto* form = console::TCreateViewerInViewerForm::Current();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    form->CreateViewerInViewer_Button_tc()->click();
    const auto sent = rig.sentSinceLast();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(subOf(sent[0]), 506);
    // The form went and took the band with it.
    rig.links.until(
        [] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return console::TCreateViewerInViewerForm::Current() == nullptr;
        },
        std::chrono::seconds(5));
    EXPECT_EQ(console::TCreateViewerInViewerForm::Current(), nullptr);
    EXPECT_EQ(rig.face->SplitJoinFrame(), nullptr);
}

TEST(MirrorForms, ARightClickOpensTheSplitFormWhosePickerSplitsTheCurrentViewer) {
    FormsRig rig;
    ASSERT_TRUE(rig.loggedIn());
    rig.host->CaseCycling_b8 = false;  // the fake's login says it cycles
    rig.face->CreateViewers(mirror_test::grid2x2());
    rig.face->ActiveViewer(rig.viewer(2), false, false);
    rig.sentSinceLast();
    rig.rightDrag(*rig.viewer(2), {10, 10}, {10, 10});
    auto& split = rig.forms->SplitForm();
    ASSERT_TRUE(split.isVisible());
    EXPECT_EQ(split.Tag, console::TWindowSpliterForm::kViewerMode);
    split.WindowSpliterClick(2, 3);
    const auto sent = rig.sentSinceLast();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(subOf(sent[0]), 504);
    common::ByteReader r(std::span<const uint8_t>(sent[0]).subspan(32));
    EXPECT_EQ(r.u64(), 13u);
    EXPECT_EQ(r.i32(), 2);
    EXPECT_EQ(r.i32(), 3);
    split.close();
}

TEST(MirrorForms, ATemplateRowDroppedOnTheMirrorLaysItOut) {
    FormsRig rig;
    ASSERT_TRUE(rig.loggedIn());
    rig.host->CaseCycling_b8 = false;  // the fake's login says it cycles
    rig.face->CreateViewers(mirror_test::grid2x2());
    auto& templates = rig.forms->ShowTemplates();
    auto* box = templates.ViewerSplitsTemplatesBox_tc();
    ASSERT_EQ(box->Count(), 2);
    rig.sentSinceLast();
    // Without a selection nothing goes; with the second row its index does.
    // (The drop of a row from the form's own window names the box as its source.)
    const QPoint at = rig.viewer(1)->mapToGlobal(QPoint(5, 5));
    rig.face->WindowViewerOnDragDrop(rig.viewer(1), box->viewport(), at);
    box->setCurrentItem(box->topLevelItem(1));
    rig.face->WindowViewerOnDragDrop(rig.viewer(1), box->viewport(), at);
    const auto sent = rig.sentSinceLast();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(subOf(sent[0]), 539);
    EXPECT_EQ(sent[0][18], 1);  // Value_n16: the row
    templates.close();
}

std::vector<QString> rows(console::TViewerSplitsTemplatesForm& form) {
    std::vector<QString> out;
    auto* box = form.ViewerSplitsTemplatesBox_tc();
    for (int i = 0; i < box->Count(); ++i) out.push_back(box->Caption(i));
    return out;
}

// Each host has its own copy of its templates: the form shows the current
// host's, again each time it is brought up, and a row's index goes to the
// host whose file it came from.
TEST(MirrorForms, TheTemplateFormShowsTheCurrentHostsTemplatesOnly) {
    FormsRig rig;
    ASSERT_TRUE(rig.loggedIn());
    rig.host->CaseCycling_b8 = false;  // the fake's login says it cycles
    auto other = console_test::host(7, u"127.0.0.1", u"other");
    auto bare = console_test::host(8, u"127.0.0.1", u"bare");
    for (const auto& h : {other, bare}) {
        h->Head_r.Port_u16 = 1;  // nothing answers: these never log in
        ASSERT_TRUE(rig.links.manager->AddZRPW(h));
    }
    rig.writeTemplates(*other, {77u});
    auto& form = rig.forms->ShowTemplates();
    EXPECT_EQ(rows(form), (std::vector<QString>{"41", "42"}));

    rig.links.manager->SetZRPWInfo_Current_prp(other);
    rig.forms->CurrentHostChanged();
    EXPECT_EQ(rows(form), std::vector<QString>{"77"});
    rig.links.manager->SetZRPWInfo_Current_prp(bare);
    EXPECT_EQ(&rig.forms->ShowTemplates(), &form) << "one form, brought up again";
    EXPECT_TRUE(rows(form).empty()) << "a host without a template file has none";

    rig.links.manager->SetZRPWInfo_Current_prp(rig.host);
    rig.forms->ShowTemplates();
    ASSERT_EQ(rows(form), (std::vector<QString>{"41", "42"}));
    rig.sentSinceLast();
    form.ViewerSplitsTemplatesBox_tc()->setCurrentItem(form.ViewerSplitsTemplatesBox_tc()->topLevelItem(1));
    form.ViewerSplitsTemplatesBoxDblClick();
    const auto sent = rig.sentSinceLast();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(subOf(sent[0]), 539);
    EXPECT_EQ(sent[0][18], 1);
    form.close();
}

// The file the console fetched from the host at login is the one the form reads.
TEST(MirrorForms, TheTemplateFormShowsWhatTheConsoleFetchedFromTheHost) {
    FormsRig rig;
    ASSERT_TRUE(rig.loggedIn());
    std::vector<uint8_t> file;
    common::ByteWriter w(file);
    viewers::RTemplate_SplitsPadInfo t;
    t.TemplateID_u32 = 63;
    t.WHScal_f64 = 16.0 / 9;
    t.Splits.push_back({0, 63, false, {0, 0, 1920, 1080}, {0, 0, 1, 1}});
    viewers::encodeSplitsTemplate(w, t);
    rig.fake.setFile(2213, console_test::FileAnswer::Send, file);
    std::filesystem::remove(rig.links.manager->GetSplitTemplatesFile(rig.host->Head_r.ID_u64));
    rig.links.links->Download_ViewerSplitsTemplate(rig.host);
    auto& form = rig.forms->ShowTemplates();
    EXPECT_EQ(rows(form), std::vector<QString>{"63"});
    form.close();
}

}  // namespace
