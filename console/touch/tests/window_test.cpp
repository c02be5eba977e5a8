// The touch console's window on a test wall of 2 x 2 monitors (skipped where
// Xorg cannot start): the multi-host console's main window at the bounds the
// touch console's geometry took (here from a layout whose primary monitor is
// the top right one, not the display's first), leaving the other monitors as
// they were, and the live picture of its one host shown in it; the splitter its
// button opens and the camera tiles the host's pushes bring show on screen.
// The checks run in a child of this binary: a process chooses its Qt platform
// once.
#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "console/multi/tests/fake_control_server.h"
#include "console/controls/png_button.h"
#include "console/multi/window/main_form.h"
#include "console/touch/auto_align_splicing.h"
#include "console/touch/qdmx_message_manager.h"
#include "console/touch/touch_host.h"
#include "console/touch/touch_window.h"
#include "console/touch/tests/camera_pushes.h"
#include "console/touch/tests/linked_window.h"
#include "console/multi/cameras/camera_channel_list.h"
#include "console/multi/splitforms/window_spliter_form.h"
#include "host/panel/kit/image.h"
#include "host/panel/kit/button.h"
#include "host/panel/pages/window_page.h"
#include "platform/screens.h"
#include "testsupport/child_case.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"
#include "testsupport/test_wall.h"
#include "testsupport/x_canvas.h"

using namespace std::chrono_literals;

namespace {

constexpr char kChildMark[] = "WALL_TOUCH_WINDOW_X_CHILD";
constexpr int kMonitorWidth = 960, kMonitorHeight = 540;
constexpr uint32_t kBeside = 0x20C020;   // the display's first monitor, beside the console's
constexpr uint32_t kPicture = 0xC02020;  // the wall's picture

bool near(uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > 6) return false;
    return true;
}

uint32_t pixel(testsupport::XCanvas& canvas, int x, int y) {
    const auto read = canvas.readScreen({x, y, 1, 1});
    return read.empty() ? 0xFFFFFFFFu : read[0];
}

QImage filled(uint32_t colour) {
    QImage picture(192, 108, QImage::Format_RGB888);
    picture.fill(QColor::fromRgb(colour));
    return picture;
}

// What the screen shows in r, kept beside the test binary for a look.
void keepForReview(testsupport::XCanvas& canvas, const common::TRect& r, const char* name) {
    const auto pixels = canvas.readScreen({r.Left, r.Top, r.Width(), r.Height()});
    if (pixels.size() != static_cast<size_t>(r.Width()) * static_cast<size_t>(r.Height())) return;
    QImage shot(r.Width(), r.Height(), QImage::Format_RGB32);
    for (int y = 0; y < r.Height(); ++y)
        for (int x = 0; x < r.Width(); ++x) shot.setPixel(x, y, 0xFF000000u | pixels[static_cast<size_t>(y) * r.Width() + x]);
    const auto folder = std::filesystem::current_path() / "review";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    shot.save(QString::fromStdString((folder / name).string()));
}

}  // namespace

TEST(TouchWindowOnTheTestWall, ChildBoundsAndPicture) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of BoundsAndPicture";
    testsupport::guiApp();
    testsupport::XCanvas canvas(std::getenv("DISPLAY"));
    ASSERT_TRUE(canvas.opened());
    ASSERT_NE(canvas.showWindow({0, 0, kMonitorWidth, kMonitorHeight}, kBeside), 0u);

    testsupport::ScratchDir dir;
    console_test::FakeControlServer server;
    console_test::FakeReply reply;
    reply.touch = true;
    server.setReply(reply);
    console::touch::TQDMX_MessageManager::Settings s;
    s.storeFile = dir.path() / "Local.ifm";
    s.keyFile = dir.path() / "secret.key";
    s.heartThread = false;
    console::touch::TQDMX_MessageManager link(s);
    ASSERT_TRUE(link.Login_BXOG("127.0.0.1", server.port(), u"admin", u"pw"));
    const auto layout = platform::parseMonitorLayout("960x540+0+0,*960x540+960+0,960x540+0+540,960x540+960+540");
    ASSERT_TRUE(layout);
    platform::setMonitorLayout(*layout);
    console::touch::TAutoAlignSplicing align;
    align.Align(link);  // the fake gives no limit: the desktop, the whole wall
    platform::clearMonitorLayout();
    const common::TRect bounds{kMonitorWidth, 0, 2 * kMonitorWidth, kMonitorHeight};
    ASSERT_EQ(align.BoundsRect_SubControlor_rp(), bounds);
    console::touch::TTouchHost host({dir.path() / "Touch", &link, &align});
    {
        console::touch::TTouchMainWindow window({&host, &link, &align, nullptr});
        window.Show();
        auto& form = window.Form();
        EXPECT_EQ(form.geometry(), QRect(kMonitorWidth, 0, kMonitorWidth, kMonitorHeight));

        // The window of one host has neither the host list nor the function
        // groups, and 20 image buttons.
        for (const char* name : {"Multiconsole_BG_Panel_tc", "ZRPWListView_tc", "PlayManager_Button_tc",
                                 "DeviceManager_Button_tc"})
            EXPECT_EQ(form.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
        int imageButtons = 0;
        for (QWidget* w : form.findChildren<QWidget*>())
            if (dynamic_cast<console::TPNGButton*>(w)) ++imageButtons;
        EXPECT_EQ(imageButtons, 20);
        // The one host's picture is shown.
        ASSERT_TRUE(testsupport::waitDelivering(
            [&] { return form.PictureHandOver().Offer(filled(kPicture), host.Record()); }, 10s));
        ASSERT_TRUE(testsupport::waitDelivering([&] { return form.PicturesShown() >= 1; }, 10s));
        auto* image = form.Play_Image_tc;
        const QPoint middle = image->mapTo(&form, image->rect().center()) + QPoint(bounds.Left, bounds.Top);
        const bool shown =
            testsupport::waitDelivering([&] { return near(pixel(canvas, middle.x(), middle.y()), kPicture); }, 20s);
        EXPECT_TRUE(shown) << middle.x() << "," << middle.y() << " shows " << std::hex
                           << pixel(canvas, middle.x(), middle.y());
        keepForReview(canvas, bounds, "touch_window.png");
        EXPECT_GE(middle.x(), bounds.Left);
        EXPECT_LT(middle.x(), bounds.Right);
        // The monitor beside it is left as it was.
        for (const auto& [x, y] : {std::pair{10, 10}, std::pair{480, 270}, std::pair{kMonitorWidth - 5, kMonitorHeight - 5}})
            EXPECT_TRUE(near(pixel(canvas, x, y), kBeside)) << x << "," << y << " " << std::hex << pixel(canvas, x, y);
    }
    EXPECT_EQ(host.Record()->ClientSocket_t.load(), &link.ClientSocket_Login_tp());
}

TEST(TouchWindowOnTheTestWall, BoundsAndPicture) {
    testsupport::TestWall wall{2, 2, kMonitorWidth, kMonitorHeight};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    testsupport::expectCaseOnDisplayPasses(wall.display(), "TouchWindowOnTheTestWall.ChildBoundsAndPicture",
                                                      kChildMark, std::chrono::seconds(100));
}

namespace {

constexpr char kFormsChildMark[] = "WALL_TOUCH_WINDOW_FORMS_X_CHILD";

std::vector<uint32_t> shownIn(testsupport::XCanvas& canvas, const QWidget& w, QRect r) {
    const QPoint at = w.mapToGlobal(r.topLeft());
    return canvas.readScreen({at.x(), at.y(), r.width(), r.height()});
}

size_t distinct(std::vector<uint32_t> pixels) {
    std::sort(pixels.begin(), pixels.end());
    return size_t(std::unique(pixels.begin(), pixels.end()) - pixels.begin());
}

}  // namespace

TEST(TouchWindowOnTheTestWall, ChildSplitterAndCameraTiles) {
    if (!std::getenv(kFormsChildMark)) GTEST_SKIP() << "runs as the child of SplitterAndCameraTiles";
    testsupport::guiApp();
    testsupport::XCanvas canvas(std::getenv("DISPLAY"));
    ASSERT_TRUE(canvas.opened());
    LinkedWindow rig;
    ASSERT_TRUE(rig.open());
    auto& form = rig.window->Form();
    ASSERT_TRUE(testsupport::waitDelivering([&] { return form.isVisible(); }, 20s));

    // The splitter's picker over the window where it opens, as the window drew it before.
    auto* split = form.findChild<console::TWindowSpliterForm*>();
    ASSERT_TRUE(split);
    QWidget& picker = *split->WindowSpliter_tm();
    form.ViewerManager_Button_tc->click();
    ASSERT_TRUE(testsupport::waitDelivering([&] { return split->isVisible() && picker.isVisible(); }, 20s));
    const QRect cells = picker.rect();
    const QPoint onWindow = form.mapFromGlobal(picker.mapToGlobal(QPoint()));
    const QImage before = form.grab(QRect(onWindow, cells.size())).toImage();
    // The picker's cells stand on screen: what the screen shows there is the
    // picker's own drawing, not the window's under it.
    const QImage drawn = picker.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const auto matches = [&] {
        const auto screen = shownIn(canvas, picker, cells);
        if (screen.size() != size_t(cells.width()) * size_t(cells.height()) || drawn.size() != cells.size()) return false;
        size_t same = 0;
        for (int y = 0; y < cells.height(); ++y)
            for (int x = 0; x < cells.width(); ++x)
                if ((screen[size_t(y) * cells.width() + x] & 0xFFFFFF) == (drawn.pixel(x, y) & 0xFFFFFF)) ++same;
        return same * 10 >= screen.size() * 9;
    };
    EXPECT_TRUE(testsupport::waitDelivering(matches, 20s)) << "the splitter is not on screen";
    EXPECT_NE(before.convertToFormat(QImage::Format_RGB32), drawn) << "the picker looks like the window under it";
    keepForReview(canvas, {form.x(), form.y(), form.x() + form.width(), form.y() + form.height()},
                  "touch_window_splitter.png");
    split->close();

    // The host's cameras: the camera page shows a tile with its picture per channel.
    for (const auto& m : touch_test::hostCameraPushes()) ASSERT_TRUE(rig.server.push(m));
    auto* page = dynamic_cast<console::TVideoDeviceListView*>(form.SourceView(console::ESourcePage::VideoDevice));
    ASSERT_TRUE(page);
    ASSERT_TRUE(testsupport::waitDelivering([&] { return page->ItemCount_n32p() == 2; }, 20s));
    form.SourcePageButtonClick(*form.PageButtons[size_t(console::ESourcePage::VideoDevice)]);
    QWidget* first = page->Get_ViewItem(0);
    QWidget* second = page->Get_ViewItem(1);
    ASSERT_TRUE(testsupport::waitDelivering([&] { return page->isVisible() && first->isVisible(); }, 20s));
    EXPECT_NE(first->mapTo(&form, QPoint()), second->mapTo(&form, QPoint())) << "tiles on each other";
    const QRect picture(0, 0, first->width(), panel::TVideoDeviceViewItem::kPictureHeight);
    EXPECT_TRUE(testsupport::waitDelivering(
        [&] { return distinct(shownIn(canvas, *first, picture)) > 1 && distinct(shownIn(canvas, *second, picture)) > 1; },
        20s))
        << "the tiles show no pictures: " << distinct(shownIn(canvas, *first, picture)) << " and "
        << distinct(shownIn(canvas, *second, picture)) << " colours";
    keepForReview(canvas, {form.x(), form.y(), form.x() + form.width(), form.y() + form.height()},
                  "touch_window_cameras.png");
}

TEST(TouchWindowOnTheTestWall, SplitterAndCameraTiles) {
    testsupport::TestWall wall{1, 1, 1920, 1080};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    testsupport::expectCaseOnDisplayPasses(wall.display(), "TouchWindowOnTheTestWall.ChildSplitterAndCameraTiles",
                                           kFormsChildMark, std::chrono::seconds(120));
}
