// The editor against the real host and the control server it starts, on a
// test wall of 2 x 2 monitors (skipped where Xorg cannot start): the stream
// of one viewer's place is granted, its picture shows that part of the wall,
// and a click on the picture puts the wall's pointer where it points.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "console/multi/editor/viewer_visual_editor_form.h"
#include "console/multi/tests/link_rig.h"
#include "console/multi/tests/live_wall.h"
#include "controlserver/start/sdk_interface.h"
#include "platform/process.h"
#include "testsupport/private_network.h"
#include "testsupport/scratch.h"
#include "testsupport/test_wall.h"
#include "testsupport/widget_app.h"
#include "testsupport/x_canvas.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using console_test::kWallColourTolerance;
using console_test::kWallColours;
using console_test::kWallMonitorHeight;
using console_test::kWallMonitorWidth;

// The mean colour of the middle half of a part of the picture is near want.
bool showsColour(const QImage& picture, const QRect& part, uint32_t want) {
    std::array<long, 3> sum{};
    long n = 0;
    for (int y = part.top() + part.height() / 4; y < part.top() + 3 * part.height() / 4; y += 2)
        for (int x = part.left() + part.width() / 4; x < part.left() + 3 * part.width() / 4; x += 2, ++n) {
            const QColor c = picture.pixelColor(x, y);
            sum[0] += c.red();
            sum[1] += c.green();
            sum[2] += c.blue();
        }
    if (n == 0) return false;
    for (int c = 0; c < 3; ++c) {
        const int w = static_cast<int>(want >> (16 - 8 * c) & 0xFF);
        if (std::abs(static_cast<int>(sum[static_cast<size_t>(c)] / n) - w) > kWallColourTolerance) return false;
    }
    return true;
}

class EditorOnWall : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
        wall_ = std::make_unique<testsupport::TestWall>(2, 2, kWallMonitorWidth, kWallMonitorHeight);
        if (!wall_->started()) GTEST_SKIP() << wall_->failure();
        fs::create_directories(tree_.path() / "Config");
    }
    void TearDown() override {
        form_.reset();
        media_.reset();
        rig_.reset();
        if (host_ > 0) platform::endProcess(host_, 5s);
        testsupport::endProcessesRunningFrom(tree_.path());
    }

    testsupport::ScratchTree tree_;
    std::unique_ptr<testsupport::TestWall> wall_;
    int host_ = 0;
    std::unique_ptr<console_test::LinkRig> rig_;
    // Before the form, which decodes with it until it goes.
    std::unique_ptr<controlserver::TSDKInterface_FFMPEG_API> media_;
    std::unique_ptr<console::TViewerVisualEditorForm> form_;
};

TEST_F(EditorOnWall, ThePictureShowsTheViewersPartAndAClickAtItsCentreMovesTheWallsPointerThere) {
    ASSERT_TRUE(console_test::pinStagedMediaLibrary()) << console_test::stagedMediaLibrary();
    ::setenv("DISPLAY", wall_->display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    const auto started = platform::spawnProcess(tree_.path() / "wallhost", {}, tree_.path());
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ASSERT_TRUE(started);
    host_ = started.pid;

    rig_ = std::make_unique<console_test::LinkRig>(true);
    auto record = console_test::host(0, u"127.0.0.1");
    ASSERT_TRUE(rig_->manager->AddZRPW(record));
    ASSERT_TRUE(rig_->until([&] { return record->LoginReady_b8.load() && record->Logined_b8.load(); }, 90s));
    rig_->manager->SetZRPWInfo_Current_prp(record);

    testsupport::XCanvas canvas(wall_->display());
    ASSERT_TRUE(canvas.opened());
    ASSERT_TRUE(console_test::coverEachMonitor(canvas));

    media_ = std::make_unique<controlserver::TSDKInterface_FFMPEG_API>(console_test::stagedMediaLibrary());
    ASSERT_TRUE(media_->loaded());
    testsupport::widgetApp();
    console::TViewerVisualEditorForm::Settings settings;
    settings.hosts = rig_->manager.get();
    settings.links = rig_->links.get();
    settings.media = media_.get();
    form_ = std::make_unique<console::TViewerVisualEditorForm>(std::move(settings));
    // A viewer over the right half of the first monitor and the left half
    // of the second, in the host's work area.
    const auto workArea = record->Head_r.WorkArea_r;
    console::REditedViewer viewer;
    viewer.ID_u64 = 0x5A5A;
    viewer.PlayKind_Main_u8 = 254;  // a docked application: the wall PC itself takes the input
    viewer.WindowBoundsrect_QDMX_r = {kWallMonitorWidth / 2, 0, kWallMonitorWidth / 2 + kWallMonitorWidth,
                                      kWallMonitorHeight};
    ASSERT_TRUE(form_->StartView(viewer)) << "the host did not grant the stream";
    EXPECT_NE(form_->RangeID_u64p(), 0u);
    const QRect left(0, 0, kWallMonitorWidth / 2, kWallMonitorHeight);
    const QRect right(kWallMonitorWidth / 2, 0, kWallMonitorWidth / 2, kWallMonitorHeight);
    QImage picture;
    const bool shown = testsupport::waitFor(
        [&] {
            QApplication::processEvents();
            picture = form_->LastPicture();
            if (picture.isNull()) return false;
            picture = picture.scaled(kWallMonitorWidth, kWallMonitorHeight);
            return showsColour(picture, left, kWallColours[0]) && showsColour(picture, right, kWallColours[1]);
        },
        90s);
    EXPECT_TRUE(shown) << "picture " << form_->LastPicture().width() << "x" << form_->LastPicture().height()
                       << " after " << form_->PicturesDecoded() << " decoded";

    QWidget& panel = *form_->PlayPanel();
    const QPoint centre(panel.width() / 2, panel.height() / 2);
    testsupport::clickLeft(panel, centre);
    const std::pair<int, int> want{workArea.Left + kWallMonitorWidth, workArea.Top + kWallMonitorHeight / 2};
    std::optional<std::pair<int, int>> at;
    EXPECT_TRUE(testsupport::waitFor(
        [&] {
            at = canvas.pointer();
            return at == want;
        },
        20s))
        << "pointer at " << (at ? at->first : -1) << "," << (at ? at->second : -1);
}

}  // namespace
