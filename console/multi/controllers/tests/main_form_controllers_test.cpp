// The controller lists in the real main window, headless: they are its
// bottom views, and each new wall picture cuts the thumbnails of the list
// shown on the view-control page, and nothing while another page shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>

#include <cstdlib>
#include <memory>

#include "common/config/language_manager.h"
#include "console/controls/png_button.h"
#include "console/multi/controllers/main_form_controllers.h"
#include "console/multi/window/main_form.h"
#include "console/multi/zrpw_manager.h"
#include "host/panel/kit/image.h"
#include "platform/screens.h"
#include "testsupport/scratch.h"
#include "testsupport/widget_app.h"

namespace {

using namespace console;
using namespace std::chrono_literals;

// Fraction of pixels, 0 to 1, whose red, green and blue each differ from the colour by less than
// 24. The margin lets slightly altered shades from scaling count as hits. A null image gives 0,
// which also avoids dividing by zero.
double share(const QImage& image, QRgb colour) {
    if (image.isNull()) return 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int64_t hits = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            hits += std::abs(qRed(p) - qRed(colour)) < 24 && std::abs(qGreen(p) - qGreen(colour)) < 24 &&
                    std::abs(qBlue(p) - qBlue(colour)) < 24;
        }
    return double(hits) / double(rgb.width() * rgb.height());
}

class MainFormControllersTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::widgetApp();
        ::setenv("WALL_MONITORS", "*1920x1080+0+0", 1);
        platform::clearMonitorLayout();
        language_ = std::make_unique<TLanguageManager>(tree_.path());
        TZRPWManager::Settings s;
        s.programDir = tree_.path();
        s.keyFile = tree_.path() / "key" / "secret.key";
        s.discovery = false;
        s.tick = 0ms;
        manager_ = std::make_unique<TZRPWManager>(s);
        // The form takes its hooks when it is built, but the controllers need the finished form.
        // So the hooks refer to `made_` while it is still empty, and it is filled further down,
        // before any player is pushed.
        RMainFormHooks hooks;
        // The viewer of the tile fills the picture's left half; the rest is another viewer's.
        hookControllers(hooks, made_, [this](uint64_t id) -> std::optional<RViewerPlace> {
            // Only viewer 7, the one of the pushed tile, has a place. The size is read on each
            // call, so the rectangle follows the play image if its layout changes.
            if (id != 7) return std::nullopt;
            const QSize shown = form_->Play_Image_tc->size();
            return RViewerPlace{0, QRect(0, 0, shown.width() / 2, shown.height())};
        });
        form_ = std::make_unique<TMainForm>(TMainForm::Settings{manager_.get(), language_.get(), nullptr, hooks});
        manager_->SetMainForm(form_.get());
        made_ = makeMainFormControllers(*form_, {});
        host_ = std::make_shared<RZRPWInfo>();
        host_->Head_r.ID_u64 = 21;
        host_->Head_r.WorkArea_r = {0, 0, 1920, 1080};
        host_->Logined_b8 = true;
        ASSERT_TRUE(manager_->AddZRPW(host_));
        manager_->SetZRPWInfo_Current_prp(host_);
        form_->show();
        // Runs the events that showing the window has queued, so the layout is settled before the
        // first tile is built.
        QCoreApplication::sendPostedEvents();
        made_.owner->Players({{kComponentMediaPlayer, 0, 0x51, 7, u"a.mp4"}});
    }
    void TearDown() override {
        // The owner goes first because it drives lists that live in the form. Left to the members'
        // own order the form would be destroyed before `made_`, and with it the lists. The manager
        // is then detached so that it keeps no pointer to the dead form.
        made_.owner.reset();
        manager_->SetMainForm(nullptr);
        form_.reset();
        ::unsetenv("WALL_MONITORS");
        platform::clearMonitorLayout();
    }
    // A picture of the wall: red left half, blue right half.
    void offerPicture() {
        QImage picture(1920, 1080, QImage::Format_RGB888);
        QPainter p(&picture);
        p.fillRect(0, 0, 960, 1080, QColor(220, 30, 30));
        p.fillRect(960, 0, 960, 1080, QColor(30, 30, 220));
        p.end();
        // Offer only hands the picture over; the queued events sent afterwards bring it to the
        // form, so callers can check the thumbnails right away. A failed assertion leaves just
        // this helper, not the test.
        ASSERT_TRUE(form_->PictureHandOver().Offer(picture, host_));
        QCoreApplication::sendPostedEvents();
    }

    testsupport::ScratchTree tree_;
    std::unique_ptr<TLanguageManager> language_;
    std::unique_ptr<TZRPWManager> manager_;
    MainFormControllers made_;
    std::unique_ptr<TMainForm> form_;
    PZRPWInfo host_;
};

TEST_F(MainFormControllersTest, ListsAreTheWindowsBottomViews) {
    EXPECT_EQ(form_->BottomView(EBottomView::MediaControlers), made_.media);
    EXPECT_EQ(form_->BottomView(EBottomView::WebControlers), made_.web);
    EXPECT_EQ(form_->BottomView(EBottomView::PPTControlers), made_.slides);
    // The view-control page has to be opened first, since the controller buttons choose which list
    // that page shows.
    form_->TabButtonClick(*form_->ViewCtrl_Button_tc);
    form_->ControllerButtonClick(*form_->WEBCtrl_Button_tc);
    EXPECT_TRUE(made_.web->isVisible());
    EXPECT_FALSE(made_.media->isVisible());
    ASSERT_EQ(made_.media->ItemCount_n32p(), 1);
    // The tile height comes from the form's real bottom panel, by the same two-row formula as in
    // the list tests: a height of 230 would give 103.
    EXPECT_EQ(made_.media->Item(0)->height(), (form_->Function_Bottom_Panel_tc->height() - 24) / 2);
}

TEST_F(MainFormControllersTest, EachNewPictureCutsTheShownListsThumbnails) {
    form_->TabButtonClick(*form_->ViewCtrl_Button_tc);
    form_->ControllerButtonClick(*form_->VideoCtrl_Button_tc);
    ASSERT_TRUE(made_.media->isVisible());
    TMediaPlayControlerItem* tile = made_.media->Item(0);
    offerPicture();
    EXPECT_EQ(tile->ThumbnailsCut(), 1u);
    // What the tile's face shows: its viewer's part of the picture.
    const QImage shown = tile->Thumbnail_tp()->grab().toImage();
    EXPECT_GT(share(shown, qRgb(220, 30, 30)), 0.9) << "the thumbnail is not the viewer's block";
    EXPECT_LT(share(shown, qRgb(30, 30, 220)), 0.05);

    // Another page: the picture cuts nothing.
    form_->TabButtonClick(*form_->CaseManager_Button_tc);
    // Taken before the second picture, because earlier events may already have raised the counter.
    // Afterwards it must be exactly one higher while the cut count stays at 1, which proves the
    // picture arrived and was skipped on purpose.
    const uint64_t skips = made_.media->HiddenSkips();
    offerPicture();
    EXPECT_EQ(tile->ThumbnailsCut(), 1u);
    EXPECT_EQ(made_.media->HiddenSkips(), skips + 1);
}

}  // namespace
