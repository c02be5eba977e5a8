// The mirror's forms from the main window: the viewer-manager button shows
// the split form centred over the window in viewer mode, the current host's
// split-line messages turn its split-line button's caption and its colour
// echo sets the form's colour box; the templates button shows the current
// host's split templates, and another host made current shows its own.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

#include "common/base/message.h"
#include "common/config/language_manager.h"
#include "console/controls/button.h"
#include "console/controls/combo_box.h"
#include "console/multi/mirror/mirror_forms.h"
#include "console/multi/mirror/tests/mirror_rig.h"
#include "console/multi/settings/main_form_settings.h"
#include "console/multi/sources/host_message_dispatch.h"
#include "console/multi/window/main_form.h"
#include "console/multi/window/wall_mirror_face.h"
#include "host/panel/kit/button.h"
#include "host/panel/kit/list_view.h"
#include "host/viewers/splits/split_templates.h"
#include "platform/screens.h"
#include "testsupport/scratch.h"

namespace {

// Builds a message that is nothing but a head; the state travels in the head's own value field, 1
// for hidden split lines and 0 for shown ones.
std::vector<uint8_t> splitLines(int16_t value) {
    RMessageHead_Head head =
        makeHead(kMainCommand, 535, kComponentControlServer, kComponentMultiConsole, kMessageHeadSize);
    head.Value_n16 = value;
    return head.bytes();
}

TEST(MainFormSplitForm, TheViewerManagerShowsItAndTheSplitLinesTurnItsCaption) {
    ::setenv("WALL_MONITORS", "*1920x1080+0+0", 1);
    platform::clearMonitorLayout();
    {
        // The inner block ends the rig and the language manager before the monitor variable is
        // taken away.
        mirror_test::MirrorRig rig;
        ASSERT_TRUE(rig.loggedIn());
        testsupport::ScratchTree tree;
        TLanguageManager language(tree.path());
        std::unique_ptr<console::TMirrorForms> forms;
        console::RMainFormHooks hooks;
        // The hook refers to the still empty pointer, as the window needs its hooks at
        // construction and the forms need the finished window. A click has a form to show only
        // after forms is filled below.
        console::hookMirrorForms(hooks, forms);
        auto form = std::make_unique<console::TMainForm>(
            console::TMainForm::Settings{rig.links.manager.get(), &language, nullptr, hooks});
        form->show();
        console::TMirrorForms::Settings s;
        s.form.language = &language;
        s.mainForm = form.get();
        forms = std::make_unique<console::TMirrorForms>(*rig.face, *rig.link, s);
        // This reference belongs to forms and ends with the reset at the bottom of the block.
        console::TWindowSpliterForm& split = forms->SplitForm();

        form->ViewerManager_Button_tc->click();
        ASSERT_TRUE(split.isVisible());
        EXPECT_EQ(split.Tag, console::TWindowSpliterForm::kViewerMode);
        const QRect over = form->frameGeometry();
        // Centred on the outer frame, not on the client area: a frame 1000 wide at x 100 and a
        // split form 400 wide give x = 100 + 300 = 400. The halves are whole-number divisions, so
        // an odd difference loses its half pixel.
        EXPECT_EQ(split.pos(), QPoint(over.x() + (over.width() - split.width()) / 2,
                                      over.y() + (over.height() - split.height()) / 2));
        split.move(10, 10);
        form->ViewerManager_Button_tc->click();
        EXPECT_EQ(split.pos(), QPoint(10, 10)) << "already shown: left where it is";

        // Only the targets this message needs are set: the current host, and the one that passes
        // the change on to the forms.
        console::THostMessageDispatch::Targets t;
        t.currentHost = [&rig] { return rig.links.manager->ZRPWInfo_Current_prp(); };
        t.splitLines = [&forms](bool) { console::splitLinesChanged(forms.get()); };
        console::THostMessageDispatch dispatch(t);
        // The expected captions come from the same language manager as the window's, so the test
        // pins the item numbers and not their wording.
        const auto text = [&](int32_t n) { return QString::fromStdU16String(language.GetItemName(n)); };
        ASSERT_TRUE(dispatch.Dispatch(splitLines(1), rig.host));
        // The dispatch has already updated the host's record when it returns, and the caption has
        // followed, so no wait is needed here.
        EXPECT_TRUE(rig.host->HideSplitLine_b8);
        EXPECT_EQ(split.Spliter_SplitLine_Button_tc()->text(), text(1741));
        ASSERT_TRUE(dispatch.Dispatch(splitLines(0), rig.host));
        EXPECT_EQ(split.Spliter_SplitLine_Button_tc()->text(), text(1740));
        // If both items gave the same text, the two caption checks above would prove nothing.
        EXPECT_NE(text(1740), text(1741));
        // The forms keep a raw pointer to the window and references to the rig's face and link, so
        // they go first.
        forms.reset();
        form.reset();
    }
    ::unsetenv("WALL_MONITORS");
    platform::clearMonitorLayout();
}

// The window with the mirror's forms as the program joins them.
struct FormsOnWindow {
    // Joins the parts in the order their pointers need: the hooks before the window, the tap and
    // the manager's pointer after it, and the forms last, once there is a window to name in their
    // settings. The hooks and the tap both take forms while it is still empty.
    FormsOnWindow() {
        ::setenv("WALL_MONITORS", "*1920x1080+0+0", 1);
        platform::clearMonitorLayout();
        console::hookMirrorForms(hooks, forms);
        form = std::make_unique<console::TMainForm>(
            console::TMainForm::Settings{rig.links.manager.get(), &language, nullptr, hooks});
        rig.links.manager->SetMainForm(form.get());
        tap = std::make_unique<console::MainFormMessageTap>(form.get());
        console::tapMirrorForms(*tap, forms);
        form->show();
        console::TMirrorForms::Settings s;
        s.form.language = &language;
        s.mainForm = form.get();
        forms = std::make_unique<console::TMirrorForms>(*rig.face, *rig.link, s);
    }
    ~FormsOnWindow() {
        // The manager lets go of the window before anything is torn down, so it is not left with a
        // pointer to a destroyed one.
        rig.links.manager->SetMainForm(nullptr);
        forms.reset();
        // The tap was built on the window's raw pointer and must not outlive it.
        tap.reset();
        form.reset();
        ::unsetenv("WALL_MONITORS");
        platform::clearMonitorLayout();
    }
    // Writes one template for each id into the file that belongs to this host. The file is found
    // by the host's id, so the id has to be final before the call. Each template is appended, so
    // the rows later appear in the order of the ids given.
    void writeTemplates(const console::RZRPWInfo& of, std::initializer_list<uint32_t> ids) {
        const auto file = rig.links.manager->GetSplitTemplatesFile(of.Head_r.ID_u64);
        std::filesystem::create_directories(file.parent_path());
        for (uint32_t id : ids) {
            viewers::RTemplate_SplitsPadInfo t;
            t.TemplateID_u32 = id;
            t.WHScal_f64 = 16.0 / 9;
            // A single split covering a whole 1920x1080 area, which agrees with the 16:9 ratio
            // above. The template's id also serves as the split's, so each entry differs from the
            // next.
            t.Splits.push_back({0, id, false, {0, 0, 1920, 1080}, {0, 0, 1, 1}});
            viewers::AppendSplitsTemplate(file, t);
        }
    }
    // The captions in the open templates form, top to bottom. The result is empty both when the
    // form has no rows and when no form is open, so a caller that cares has to check Current as
    // well.
    static std::vector<QString> rows() {
        std::vector<QString> out;
        if (auto* open = console::TViewerSplitsTemplatesForm::Current())
            for (int i = 0; i < open->ViewerSplitsTemplatesBox_tc()->Count(); ++i)
                out.push_back(open->ViewerSplitsTemplatesBox_tc()->Caption(i));
        return out;
    }

    // The rig comes first because the window and the forms are built on its manager, face and
    // link; as the first member it is also the last to be destroyed.
    mirror_test::MirrorRig rig;
    testsupport::ScratchTree tree;
    TLanguageManager language{tree.path()};
    std::unique_ptr<console::TMirrorForms> forms;
    console::RMainFormHooks hooks;
    std::unique_ptr<console::TMainForm> form;
    std::unique_ptr<console::MainFormMessageTap> tap;
};

// Three hosts tell the cases apart: the rig's own has templates 41 and 42, the second has 77, and
// the third has no file at all. Rows from the wrong host would therefore show at once.
TEST(MainFormTemplates, TheButtonShowsTheCurrentHostsTemplatesAndFollowsTheCurrentHost) {
    FormsOnWindow w;
    ASSERT_TRUE(w.rig.loggedIn());  // the record has the host's own id, which names its folder
    using Rows = std::vector<QString>;
    auto other = console_test::host(7, u"127.0.0.1", u"other");
    auto bare = console_test::host(8, u"127.0.0.1", u"bare");
    for (const auto& h : {other, bare}) {
        h->Head_r.Port_u16 = 1;  // nothing answers: these never log in
        ASSERT_TRUE(w.rig.links.manager->AddZRPW(h));
    }
    w.writeTemplates(*w.rig.host, {41u, 42u});
    w.writeTemplates(*other, {77u});

    w.form->ViewerTemplates_Button_tc->click();
    // Kept to compare with later: the form has to stay this same object while its rows change from
    // host to host.
    auto* open = console::TViewerSplitsTemplatesForm::Current();
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->isVisible());
    EXPECT_EQ(w.rows(), (Rows{"41", "42"}));

    // Made current from the host list: the open form follows.
    w.rig.links.manager->SetZRPWInfo_Current_prp(other);
    // The button is not clicked again here; the change of the current host alone has to refill the
    // form, and the wait gives that time to arrive.
    EXPECT_TRUE(w.rig.links.until([&] { return w.rows() == Rows{"77"}; })) << w.rows().size();
    w.rig.links.manager->SetZRPWInfo_Current_prp(bare);
    EXPECT_TRUE(w.rig.links.until([&] { return w.rows().empty(); })) << "a host without a file has none";
    w.form->ViewerTemplates_Button_tc->click();
    // This also settles the empty rows above: they came from a form that was still open and not
    // from one that had closed.
    EXPECT_EQ(console::TViewerSplitsTemplatesForm::Current(), open) << "the one form, brought up again";

    // With no current host the button opens nothing.
    open->close();
    // Qt holds back deferred deletions until control returns to the event loop. Sending them here
    // destroys the closed form at once; open must not be used after this line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(console::TViewerSplitsTemplatesForm::Current(), nullptr);
    // The old form is already gone, so a form found after the click could only be a newly opened
    // one.
    w.rig.links.manager->SetZRPWInfo_Current_prp(nullptr);
    w.form->ViewerTemplates_Button_tc->click();
    EXPECT_EQ(console::TViewerSplitsTemplatesForm::Current(), nullptr);
}

// 2 / 547, Kind 1 (the viewers' colour), Value_n32 0x00123456, the host's
// login id after the head.
constexpr uint8_t kViewerColourEcho[32] = {0x57, 0x4B, 0x20, 0x01, 0x20, 0x00, 0x00, 0x00, 0x00, 0x02, 0x23,
                                           0x02, 0x01, 0x00, 0x3E, 0x75, 0x43, 0x75, 0x00, 0x00, 0x56, 0x34,
                                           0x12, 0x00, 0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11};

TEST(MainFormSplitForm, TheHostsColourEchoSetsTheSplitFormsColourBox) {
    FormsOnWindow w;
    ASSERT_TRUE(w.rig.loggedIn());
    console::TWindowSpliterForm& split = w.forms->SplitForm();
    w.form->ViewerManager_Button_tc->click();
    ASSERT_TRUE(split.isVisible());
    // The box must start on another colour, or the wait below would succeed without the echo
    // having done anything.
    ASSERT_NE(split.ViewerColor_ColorBox_tc()->currentData().toInt(), 0x123456);
    console::THostMessageDispatch::Targets t;
    t.currentHost = [&w] { return w.rig.links.manager->ZRPWInfo_Current_prp(); };
    // The forms are handed the host and not the colour, so the new value has to be in the host's
    // record before this target runs.
    t.colours = [&w](const console::PZRPWInfo& host, uint8_t) { console::coloursChanged(w.forms.get(), host); };
    console::THostMessageDispatch dispatch(t);
    ASSERT_TRUE(dispatch.Dispatch(kViewerColourEcho, w.rig.host));
    // The record is checked straight after the dispatch, while the box is waited for, as its
    // update may come later.
    EXPECT_EQ(w.rig.host->ViewerColor_n32.load(), 0x123456);
    EXPECT_TRUE(w.rig.links.until([&] { return split.ViewerColor_ColorBox_tc()->currentData().toInt() == 0x123456; }));
    EXPECT_EQ(split.ViewerColor_ColorBox_tc()->currentText(), "$123456");  // what the closed box draws
    split.close();
}

}  // namespace
