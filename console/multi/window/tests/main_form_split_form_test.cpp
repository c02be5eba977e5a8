// The mirror's split form from the main window: the viewer-manager button
// shows it centred over the window in viewer mode, and the current host's
// split-line messages turn its split-line button's caption.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>

#include "common/base/message.h"
#include "common/config/language_manager.h"
#include "console/controls/button.h"
#include "console/multi/mirror/mirror_forms.h"
#include "console/multi/mirror/tests/mirror_rig.h"
#include "console/multi/sources/host_message_dispatch.h"
#include "console/multi/window/main_form.h"
#include "console/multi/window/wall_mirror_face.h"
#include "host/panel/kit/button.h"
#include "platform/screens.h"
#include "testsupport/scratch.h"

namespace {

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
        mirror_test::MirrorRig rig;
        ASSERT_TRUE(rig.loggedIn());
        testsupport::ScratchTree tree;
        TLanguageManager language(tree.path());
        std::unique_ptr<console::TMirrorForms> forms;
        console::RMainFormHooks hooks;
        console::hookMirrorForms(hooks, forms);
        auto form = std::make_unique<console::TMainForm>(
            console::TMainForm::Settings{rig.links.manager.get(), &language, nullptr, hooks});
        form->show();
        console::TMirrorForms::Settings s;
        s.form.language = &language;
        s.mainForm = form.get();
        forms = std::make_unique<console::TMirrorForms>(*rig.face, *rig.link, s);
        console::TWindowSpliterForm& split = forms->SplitForm();

        form->ViewerManager_Button_tc->click();
        ASSERT_TRUE(split.isVisible());
        EXPECT_EQ(split.Tag, console::TWindowSpliterForm::kViewerMode);
        const QRect over = form->frameGeometry();
        EXPECT_EQ(split.pos(), QPoint(over.x() + (over.width() - split.width()) / 2,
                                      over.y() + (over.height() - split.height()) / 2));
        split.move(10, 10);
        form->ViewerManager_Button_tc->click();
        EXPECT_EQ(split.pos(), QPoint(10, 10)) << "already shown: left where it is";

        console::THostMessageDispatch::Targets t;
        t.currentHost = [&rig] { return rig.links.manager->ZRPWInfo_Current_prp(); };
        t.splitLines = [&forms](bool) { console::splitLinesChanged(forms.get()); };
        console::THostMessageDispatch dispatch(t);
        const auto text = [&](int32_t n) { return QString::fromStdU16String(language.GetItemName(n)); };
        ASSERT_TRUE(dispatch.Dispatch(splitLines(1), rig.host));
        EXPECT_TRUE(rig.host->HideSplitLine_b8);
        EXPECT_EQ(split.Spliter_SplitLine_Button_tc()->text(), text(1741));
        ASSERT_TRUE(dispatch.Dispatch(splitLines(0), rig.host));
        EXPECT_EQ(split.Spliter_SplitLine_Button_tc()->text(), text(1740));
        EXPECT_NE(text(1740), text(1741));
        forms.reset();
        form.reset();
    }
    ::unsetenv("WALL_MONITORS");
    platform::clearMonitorLayout();
}

}  // namespace
