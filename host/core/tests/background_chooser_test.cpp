// The window page's background chooser over the picture page's real list of a
// scratch depot: the chooser shows that list, its OK (or a double-click on a
// tile while it shows) puts the tile's picture on the wall, and the list goes
// back to its own page as it was.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <fstream>

#include "host/core/depot/depot_kinds.h"
#include "host/core/port/panel_list_routes.h"
#include "host/core/start/background_chooser.h"
#include "host/core/start/panel_source_clicks.h"
#include "host/panel/kit/panel.h"
#include "host/panel/lists/depot_file_list_view.h"
#include "host/panel/pages/window_page.h"
#include "host/viewers/geometry/background.h"
#include "host/viewers/tests/viewer_rig.h"
#include "testsupport/scratch.h"

namespace {
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using viewers::testing::waitDelivering;

void send(QWidget& w, QEvent::Type type) {
    QMouseEvent e(type, QPointF(5, 5), w.mapToGlobal(QPointF(5, 5)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &e);
}

// As the window system delivers one: the press, its release, then the double-click.
void doubleClick(QWidget& w) {
    send(w, QEvent::MouseButtonPress);
    send(w, QEvent::MouseButtonRelease);
    send(w, QEvent::MouseButtonDblClick);
}

struct ChooserRig {
    ChooserRig() : wall(viewers::testing::gridLayout(1, 1)) {
        folder = depot.path() / depot::kDepotKinds[1].folder;
        fs::create_directories(folder);
        picture = folder / "wall.png";
        QImage image(16, 12, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.save(QString::fromStdString(picture.string()));
        std::ofstream(folder / "notes.txt") << "not a picture";
        panel::TDepotFileListView::Settings settings;
        settings.folder = folder;
        settings.list = depotLister(depot::kDepotKinds[1]);
        pictures = std::make_unique<panel::TImageFileListView>(nullptr, std::move(settings));
        // The picture page holds its list in a layout, as the host's does.
        home = std::make_unique<panel::TPanel>(nullptr);
        (new QVBoxLayout(home.get()))->addWidget(pictures.get());
        pictures->show();
        pictures->StartSearch();

        panel::TWindowPage::Links l;
        l.confirm = [](const QString&, int32_t, QPoint) { return true; };
        l.writeDownUndo = [this] { ++undoRecords; };
        viewers::TBackground& background = wall.background();
        l.hasBackgroundPicture = [&background] { return !background.ImageFile_s16p().empty(); };
        l.clearBackgroundPicture = [&background] { background.Clear_Image(); };
        l.showBackgroundPicture = [&background](const fs::path& file) { background.Show_Image(file); };
        l.setPanelModified = [this](bool m) { modified = m; };
        lendPictureTiles(l, [this]() -> panel::TDepotFileListView* { return pictures.get(); });
        page = std::make_unique<panel::TWindowPage>(std::move(l));
        page->resize(740, 760);

        PanelSourceClicks::Links c;
        c.face = &wall.face();
        c.backgroundChooserTakes = chooserTakesDoubleClicks([this] { return page.get(); });
        clicks = std::make_unique<PanelSourceClicks>(std::move(c));
        clicks->wire(nullptr, nullptr, nullptr, nullptr, pictures.get());
    }
    ~ChooserRig() {
        clicks.reset();
        pictures.reset();  // out of whichever parent holds it before that goes
        page.reset();
        home.reset();
    }
    fs::path wallPicture() { return wall.background().ImageFile_s16p(); }
    bool listAtHome() const {
        return pictures->parentWidget() == home.get() && home->layout()->indexOf(pictures.get()) == 0 &&
               !pictures->isHidden() && pictures->isEnabled();
    }
    panel::TDepotFileItem* tile() { return pictures->Get_ViewItem(0); }

    viewers::testing::WallRig wall;
    testsupport::ScratchDir depot;
    fs::path folder, picture;
    std::unique_ptr<panel::TPanel> home;
    std::unique_ptr<panel::TImageFileListView> pictures;
    std::unique_ptr<panel::TWindowPage> page;
    std::unique_ptr<PanelSourceClicks> clicks;
    int undoRecords = 0;
    bool modified = false;
};

TEST(BackgroundChooser, TheOkOfAPictureTileSetsTheWallPicture) {
    ChooserRig r;
    ASSERT_TRUE(waitDelivering([&] { return r.pictures->Paths().size() == 1; }, 5s)) << r.pictures->Paths().size();
    ASSERT_NE(r.tile(), nullptr);
    ASSERT_TRUE(r.wallPicture().empty());

    r.page->Background_Button_tcClick();
    ASSERT_TRUE(r.page->BackgroundChooserShown());
    EXPECT_EQ(r.pictures->parentWidget(), r.page->SetBackground_Panel()) << "the chooser shows the picture list";
    EXPECT_TRUE(r.pictures->isEnabled());
    EXPECT_FALSE(r.pictures->isHidden());
    EXPECT_TRUE(r.modified);

    // Nothing chosen: the OK waits for a tile.
    r.pictures->SetItemIndex_n32p(-1);
    r.page->SetBackground_OK_Button_tcClick();
    EXPECT_TRUE(r.page->BackgroundChooserShown());
    EXPECT_TRUE(r.wallPicture().empty());
    EXPECT_EQ(r.undoRecords, 0);

    r.pictures->SetItemIndex_n32p(0);
    r.page->SetBackground_OK_Button_tcClick();
    EXPECT_EQ(r.wallPicture(), r.picture);
    EXPECT_EQ(r.undoRecords, 1);
    EXPECT_FALSE(r.page->BackgroundChooserShown());
    EXPECT_FALSE(r.modified);
    EXPECT_TRUE(r.listAtHome()) << "the picture page would show an empty list";
}

TEST(BackgroundChooser, ADoubleClickIsTheOkOnlyWhileTheChooserShows) {
    ChooserRig r;
    ASSERT_TRUE(waitDelivering([&] { return r.pictures->Paths().size() == 1; }, 5s));
    ASSERT_NE(r.tile(), nullptr);

    // On the picture page the tile is for a viewer, not the wall.
    doubleClick(*r.tile());
    EXPECT_TRUE(r.wallPicture().empty());

    r.page->Background_Button_tcClick();
    ASSERT_TRUE(r.page->BackgroundChooserShown());
    doubleClick(*r.tile());
    EXPECT_EQ(r.wallPicture(), r.picture);
    EXPECT_FALSE(r.page->BackgroundChooserShown());
    EXPECT_TRUE(r.listAtHome());

    // The button now clears the picture; the chooser opens again after it.
    r.page->Background_Button_tcClick();
    EXPECT_TRUE(r.wallPicture().empty());
    EXPECT_FALSE(r.page->BackgroundChooserShown());
    r.page->Background_Button_tcClick();
    EXPECT_TRUE(r.page->BackgroundChooserShown());
    r.page->SetBackground_Cancel_Button_tcClick();
    EXPECT_TRUE(r.wallPicture().empty());
    EXPECT_TRUE(r.listAtHome());
}

}  // namespace
