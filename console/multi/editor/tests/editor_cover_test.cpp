// The focus cover: over the picture the tool bars let go of the keys and the
// cover takes the mouse beside the picture; what gives them back is the
// mouse leaving the picture (a console with a mouse) or a release on the
// cover (a touch screen). The mouse goes through the window as the platform
// delivers it, so the cover's place over the bars is what decides where a
// touch lands.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include "console/multi/editor/tests/editor_fixtures.h"
#include "console/multi/editor/tests/editor_rig.h"

namespace console {
namespace {

using namespace std::chrono_literals;
using editor_test::EditorRig;
using editor_test::editedViewer;
using editor_test::hex;
using editor_test::toHex;

struct CoverCase {
    EEditorFocusEnd end;
    const char* name;
};

class EditorCover : public ::testing::TestWithParam<CoverCase> {
protected:
    void SetUp() override {
        rig.focusEnd = GetParam().end;
        ASSERT_TRUE(rig.login());
        form = &rig.make();
        ASSERT_TRUE(form->StartView(editedViewer(2, 0)));
        form->show();
        QApplication::processEvents();
        ASSERT_TRUE(form->windowHandle());
    }
    QPoint on(QWidget& w) const { return w.mapTo(form, w.rect().center()); }
    bool barsEnabled() const { return form->URL_Edit_tc->isEnabled() && form->ToolBar_WEB_Panel_tc->isEnabled(); }
    bool barsDisabled() const { return !form->URL_Edit_tc->isEnabled() && !form->ToolBar_WEB_Panel_tc->isEnabled(); }
    void moveTo(QPoint at) { testsupport::routeMouse(*form, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }
    // The zoom-in button's press and release, once, whatever went before.
    void expectOneZoomInClick() {
        std::string release5 = editor_test::kWebRelease8;
        release5[18 * 3] = '0';
        release5[18 * 3 + 1] = '5';
        const std::vector<std::string> want = {toHex(hex(editor_test::kWebPress5)), toHex(hex(release5))};
        EXPECT_TRUE(testsupport::waitFor([&] { return rig.sentToHost(kSubTypeWebButton).size() >= 2; }, 10s));
        std::vector<std::string> got;
        for (const auto& m : rig.sentToHost(kSubTypeWebButton)) got.push_back(toHex(m));
        EXPECT_EQ(got, want);
    }
    EditorRig rig;
    TViewerVisualEditorForm* form = nullptr;
};

TEST_P(EditorCover, ThePictureTakesTheKeysUntilWhatEndsTheFocus) {
    const bool touch = GetParam().end == EEditorFocusEnd::CoverRelease;
    QPushButton& zoomIn = *form->WebButtons[5];
    // Into the window beside the picture, then onto the picture.
    testsupport::routeEnter(*form, {4, form->height() - 4});
    EXPECT_TRUE(barsEnabled());
    EXPECT_EQ(form->CoverAlpha_u8p(), 0);
    moveTo(on(*form->PlayPanel()));
    EXPECT_TRUE(barsDisabled());
    EXPECT_EQ(form->CoverAlpha_u8p(), 1);
    // Off the picture onto the zoom-in button: the cover lies over it.
    moveTo(on(zoomIn));
    if (touch) {
        EXPECT_TRUE(barsDisabled()) << "leaving the picture ended the focus";
        EXPECT_EQ(form->CoverAlpha_u8p(), 1);
        // The first touch there lands on the cover, and its release gives the
        // bars back without pressing the button.
        testsupport::routeMouse(*form, QEvent::MouseButtonPress, on(zoomIn), Qt::LeftButton, Qt::LeftButton);
        EXPECT_TRUE(barsDisabled()) << "a press on the cover ended the focus";
        testsupport::routeMouse(*form, QEvent::MouseButtonRelease, on(zoomIn), Qt::LeftButton, Qt::NoButton);
    }
    EXPECT_TRUE(barsEnabled());
    EXPECT_EQ(form->CoverAlpha_u8p(), 0);
    // Now the touch goes through the cover to the button.
    testsupport::routeClick(*form, on(zoomIn));
    expectOneZoomInClick();
}

INSTANTIATE_TEST_SUITE_P(Settings, EditorCover,
                         ::testing::Values(CoverCase{EEditorFocusEnd::PictureLeave, "MouseLeave"},
                                           CoverCase{EEditorFocusEnd::CoverRelease, "TouchRelease"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace console
