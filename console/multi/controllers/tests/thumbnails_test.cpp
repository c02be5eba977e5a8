// The tiles' thumbnails cut out of a synthetic wall picture of colour
// blocks, one block per viewer: which block each tile shows, the removal of
// tiles whose viewer went or plays something else, the cycle and the
// hidden page.
#include <gtest/gtest.h>

#include <QPainter>
#include <QWidget>

#include <map>
#include <memory>

#include "console/multi/controllers/controler_lists.h"
#include "console/multi/controllers/controler_owner.h"
#include "host/panel/kit/image.h"
#include "testsupport/widget_app.h"

namespace {

using namespace console;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A 1920 x 1080 picture shown at 960 x 540: four viewers, each a block of
// its own colour in one quarter, the rest grey.
constexpr QSize kShown{960, 540};
struct Viewer {
    uint64_t id;
    uint8_t kind;
    QRect shown;  // on the shown picture
    QRgb colour;
};

QImage wallPicture(const std::vector<Viewer>& viewers) {
    QImage picture(1920, 1080, QImage::Format_RGB888);
    picture.fill(QColor(0x80, 0x80, 0x80));
    QPainter p(&picture);
    for (const Viewer& v : viewers)
        p.fillRect(QRect(v.shown.topLeft() * 2, v.shown.size() * 2), QColor::fromRgb(v.colour));
    return picture;
}

// Share of the thumbnail's pixels that are the colour (exactly: nothing scales them).
double share(const QImage& image, QRgb colour) {
    if (image.isNull()) return 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int64_t hits = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) hits += (rgb.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return double(hits) / double(rgb.width() * rgb.height());
}

struct ThumbRig {
    ThumbRig() {
        testsupport::widgetApp();
        window.resize(1400, 260);
        media = new TMediaPlayControlerListView(&window);
        web = new TWEBControlerListView(&window);
        slides = new TPPTControlerListView(&window);
        for (TControlerListView* l : lists()) l->setGeometry(window.rect());
        owner = std::make_unique<TControlerOwner>(
            TControlerOwner::Settings{media, web, slides, {}, {}, [] { return 230; }, {}});
        viewers = {{1, 0, {0, 0, 480, 270}, 0xFF2020},
                   {2, 0, {480, 0, 480, 270}, 0x20FF20},
                   {3, 2, {0, 270, 480, 270}, 0x2020FF},
                   {4, 3, {480, 270, 480, 270}, 0xFFFF20}};
        owner->Players({{kComponentMediaPlayer, 0, 11, 1, u"a.mp4"},
                        {kComponentMediaPlayer, 0, 12, 2, u"b.mp4"},
                        {kComponentWebPlayer, 0, 13, 3, u"http://c/"},
                        {kComponentOfficePlayer, 0, 14, 4, u"S\r\n"}});
        window.show();
    }
    std::vector<TControlerListView*> lists() { return {media, web, slides}; }
    ViewerLookup lookup() {
        return [this](uint64_t id) -> std::optional<RViewerPlace> {
            for (const Viewer& v : viewers)
                if (v.id == id) return RViewerPlace{v.kind, v.shown};
            return std::nullopt;
        };
    }
    // One new picture for every list, as the window hands it on.
    void picture(Clock::time_point at, bool page = true) {
        const QImage p = wallPicture(viewers);
        for (TControlerListView* l : lists()) l->CutThumbnails(p, kShown, page, lookup(), at);
    }

    QWidget window;
    TMediaPlayControlerListView* media;
    TWEBControlerListView* web;
    TPPTControlerListView* slides;
    std::unique_ptr<TControlerOwner> owner;
    std::vector<Viewer> viewers;
};

TEST(Thumbnails, EachTileShowsItsViewersBlock) {
    ThumbRig rig;
    rig.picture(Clock::now());
    const std::vector<std::pair<TControlerItem*, QRgb>> tiles = {
        {rig.media->Item(0), 0xFF2020}, {rig.media->Item(1), 0x20FF20}, {rig.web->Item(0), 0x2020FF},
        {rig.slides->Item(0), 0xFFFF20}};
    for (auto [tile, colour] : tiles) {
        const QImage thumb = tile->Thumbnail_tp()->Picture();
        // The viewer's 960 x 540 picture pixels, brought down to the face that shows them.
        EXPECT_EQ(thumb.size(), tile->Thumbnail_tp()->size().boundedTo(QSize(960, 540)));
        EXPECT_FALSE(thumb.isNull());
        EXPECT_GT(share(thumb, colour), 0.99) << std::hex << colour;
    }
}

TEST(Thumbnails, KindChangeOrVanishedViewerRemovesTheTileOnTheNextPass) {
    ThumbRig rig;
    const auto t0 = Clock::now();
    rig.picture(t0);
    ASSERT_EQ(rig.media->ItemCount_n32p(), 2);
    rig.viewers[0].kind = 1;            // viewer 1 now shows a picture
    rig.viewers.erase(rig.viewers.begin() + 2);  // viewer 3 is gone
    rig.picture(t0 + 21ms);
    ASSERT_EQ(rig.media->ItemCount_n32p(), 1);
    EXPECT_EQ(rig.media->Item(0)->WindowViewerID_u64p(), 2u);
    // The web list's cycle (303 ms) has not come round yet.
    EXPECT_EQ(rig.web->ItemCount_n32p(), 1);
    rig.picture(t0 + 303ms);
    EXPECT_EQ(rig.web->ItemCount_n32p(), 0);
    EXPECT_EQ(rig.slides->ItemCount_n32p(), 1);
}

TEST(Thumbnails, AtMostOnePassPerCycle) {
    ThumbRig rig;
    const auto t0 = Clock::now();
    for (auto at : {0ms, 5ms, 20ms, 21ms, 30ms, 42ms, 119ms, 120ms}) rig.picture(t0 + at);
    EXPECT_EQ(rig.media->ThumbnailPasses(), 4u);   // 0, 21, 42, 119; not 120, 1 ms after 119
    EXPECT_EQ(rig.slides->ThumbnailPasses(), 2u);  // 0, 120
    EXPECT_EQ(rig.web->ThumbnailPasses(), 1u);
    EXPECT_EQ(rig.media->Item(0)->ThumbnailsCut(), 4u);
}

TEST(Thumbnails, HiddenPageOrListCutsNothing) {
    ThumbRig rig;
    const auto t0 = Clock::now();
    rig.picture(t0, false);
    rig.web->hide();
    rig.picture(t0 + 1s, true);
    EXPECT_EQ(rig.media->HiddenSkips(), 1u);
    EXPECT_EQ(rig.web->HiddenSkips(), 2u);
    EXPECT_EQ(rig.web->Item(0)->ThumbnailsCut(), 0u);
    EXPECT_EQ(rig.media->Item(0)->ThumbnailsCut(), 1u);
    // A hidden list removes nothing either.
    rig.viewers.clear();
    rig.picture(t0 + 2s, false);
    EXPECT_EQ(rig.media->ItemCount_n32p(), 2);
}

struct ScaleCase {
    QRect shown;
    bool round;
    QRect expected;
};
class ThumbnailScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ThumbnailScale, EdgesTruncatedOrRounded) {
    const auto c = GetParam();
    // 1000 shown pixels of a 1920 picture: 1.92 picture pixels each.
    EXPECT_EQ(scaleToPicture(c.shown, QSize(1000, 1000), QSize(1920, 1080), c.round), c.expected);
}
INSTANTIATE_TEST_SUITE_P(Cases, ThumbnailScale,
                         ::testing::Values(
                             // left 1.92 -> 1 / 2, right 2 x 1.92 = 3.84 -> 3 / 4; top 1.08, bottom 2.16
                             ScaleCase{QRect(1, 1, 1, 1), false, QRect(QPoint(1, 1), QPoint(2, 1))},
                             ScaleCase{QRect(1, 1, 1, 1), true, QRect(QPoint(2, 1), QPoint(3, 1))},
                             ScaleCase{QRect(0, 0, 1000, 1000), false, QRect(0, 0, 1920, 1080)},
                             ScaleCase{QRect(500, 500, 500, 500), true, QRect(960, 540, 960, 540)}));

}  // namespace
