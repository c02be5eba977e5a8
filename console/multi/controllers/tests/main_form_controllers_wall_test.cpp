// The media tile's thumbnail where the operator sees it: the main window on
// a real X server of one monitor (skipped where Xorg cannot start), the
// view-control page showing the media list, and the tile's face showing
// its viewer's part of the wall picture on the screen. The checks run in a
// child of this binary: a process chooses its Qt platform once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>

#include <cstdlib>

#include "console/controls/png_button.h"
#include "console/multi/controllers/main_form_controllers.h"
#include "console/multi/window/main_form.h"
#include "console/multi/zrpw_manager.h"
#include "host/panel/kit/image.h"
#include "console/multi/tests/one_host_rig.h"
#include "testsupport/child_case.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"
#include "testsupport/test_wall.h"
#include "testsupport/x_canvas.h"

using namespace console;
using namespace std::chrono_literals;

namespace {

constexpr char kChildMark[] = "WALL_CONSOLE_CONTROLLERS_X_CHILD";
constexpr uint32_t kViewer = 0xD02020;  // the tile's viewer, the picture's left half
constexpr uint32_t kOther = 0x2020D0;   // the rest of the wall

bool near(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16})
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 12) return false;
    return true;
}

// Share of the rectangle's screen pixels near the colour.
double share(testsupport::XCanvas& canvas, const QRect& r, uint32_t colour) {
    const auto pixels = canvas.readScreen({r.x(), r.y(), r.width(), r.height()});
    if (pixels.empty()) return 0;
    size_t hits = 0;
    for (uint32_t p : pixels) hits += near(p, colour);
    return double(hits) / double(pixels.size());
}

TEST(ControllersOnTheTestWall, ChildThumbnailOnScreen) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of ThumbnailOnScreen";
    testsupport::guiApp();
    testsupport::XCanvas canvas(std::getenv("DISPLAY"));
    ASSERT_TRUE(canvas.opened());
    console_test::OneHostRig rig;
    ASSERT_TRUE(rig.added);
    auto& manager = rig.manager;
    const auto& host = rig.host;

    MainFormControllers made;
    RMainFormHooks hooks;
    TMainForm* formPtr = nullptr;
    hookControllers(hooks, made, [&formPtr](uint64_t id) -> std::optional<RViewerPlace> {
        if (id != 7 || !formPtr) return std::nullopt;
        const QSize shown = formPtr->Play_Image_tc->size();
        return RViewerPlace{0, QRect(0, 0, shown.width() / 2, shown.height())};
    });
    TMainForm form({&manager, nullptr, nullptr, hooks});
    formPtr = &form;
    manager.SetMainForm(&form);
    made = makeMainFormControllers(form, {});
    manager.SetZRPWInfo_Current_prp(host);
    form.show();
    form.TabButtonClick(*form.ViewCtrl_Button_tc);
    form.ControllerButtonClick(*form.VideoCtrl_Button_tc);
    made.owner->Players({{kComponentMediaPlayer, 0, 0x51, 7, u"a.mp4"}});
    ASSERT_EQ(made.media->ItemCount_n32p(), 1);
    TMediaPlayControlerItem* tile = made.media->Item(0);

    QImage picture(1920, 1080, QImage::Format_RGB888);
    QPainter p(&picture);
    p.fillRect(0, 0, 960, 1080, QColor::fromRgb(kViewer));
    p.fillRect(960, 0, 960, 1080, QColor::fromRgb(kOther));
    p.end();
    ASSERT_TRUE(testsupport::waitDelivering([&] { return form.PictureHandOver().Offer(picture, host); }, 10s));
    ASSERT_TRUE(testsupport::waitDelivering([&] { return tile->ThumbnailsCut() >= 1; }, 20s));
    // The thumbnail's face on the screen, a little inside its edges.
    panel::TImage* face = tile->Thumbnail_tp();
    const QRect onScreen(face->mapToGlobal(QPoint(0, 0)), face->size());
    const QRect inner = onScreen.adjusted(8, 8, -8, -8);
    ASSERT_FALSE(inner.isEmpty());
    EXPECT_TRUE(testsupport::waitDelivering([&] { return share(canvas, inner, kViewer) > 0.9; }, 20s))
        << "the tile's face does not show its viewer's part: " << share(canvas, inner, kViewer) << " at "
        << inner.x() << "," << inner.y();
    EXPECT_LT(share(canvas, inner, kOther), 0.05);
    made.owner.reset();
    manager.SetMainForm(nullptr);
}

TEST(ControllersOnTheTestWall, ThumbnailOnScreen) {
    testsupport::TestWall wall{1, 1, 1920, 1080};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    testsupport::expectCaseOnDisplayPasses(wall.display(), "ControllersOnTheTestWall.ChildThumbnailOnScreen",
                                                      kChildMark, std::chrono::seconds(120));
}

}  // namespace
