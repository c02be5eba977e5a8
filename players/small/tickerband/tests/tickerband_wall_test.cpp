// tickerband's titles on a real X server, steered by real datagrams: where the
// text lands, how it moves, which updates lay it out again, and that the wall
// shows through where the title draws nothing. The checks run in a child of
// this binary: a process chooses its Qt platform once.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <cstdlib>

#include "common/base/title_record.h"
#include "players/small/tickerband/ticker_form.h"
#include "testsupport/child_case.h"
#include "testsupport/loopback.h"
#include "testsupport/qt_app.h"
#include "testsupport/test_wall.h"
#include "testsupport/x_canvas.h"

namespace {
using namespace std::chrono_literals;
using common::RScrollTitle_Info;
constexpr char kChildMark[] = "WALL_TICKER_X_CHILD";
constexpr int32_t kRed = 0x000000FF;  // 0x00BBGGRR

RScrollTitle_Info title(uint32_t id, common::TRect area, uint8_t direction, uint8_t speed, std::u16string text) {
    RScrollTitle_Info t;
    t.Act_r = {id, 1, speed, direction, 0, area};
    t.Font_r.Head_r = {kRed, 30, 0, 0};
    t.Font_r.Name_pc16 = u"DejaVu Sans";
    t.Name_pc16 = u"Title";
    t.Title_pc16 = std::move(text);
    return t;
}

QImage screen(QRect r) {
    return QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
}

int redPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 80 && c.blue() < 80) ++n;
        }
    return n;
}

struct Link {
    testsupport::PlainDatagramSocket socket;
    uint16_t port = testsupport::freeUdpPort();
    void send(const std::vector<uint8_t>& d) { ASSERT_TRUE(socket.sendTo(testsupport::loopbackAddress(port), d)); }
};

TEST(TickerOnTheTestWall, ChildShowsMovesAndClosesTitles) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of TitlesOnTheScreen";
    testsupport::guiApp();
    testsupport::XCanvas canvas(std::getenv("DISPLAY"));
    ASSERT_TRUE(canvas.opened());
    ASSERT_NE(canvas.showWindow({0, 0, 1920, 1080}, 0x00FF00), 0u);
    Link link;
    ticker::TMainForm::Settings settings;
    settings.port = link.port;
    settings.claimWindow = false;
    ticker::TMainForm form(settings);
    ASSERT_TRUE(form.Open());
    const auto handled = [&](uint64_t n) { return testsupport::waitDelivering([&] { return form.handled() >= n; }, 5s); };

    // A still title: its text inside its area, the wall around it.
    const common::TRect area{100, 100, 900, 300};
    const auto still = title(1, area, 0, 0, u"HELLO\r\nWALL");
    link.send(common::titleCommand(common::kSubTitleCreate, still));
    ASSERT_TRUE(handled(1));
    ticker::TScrollForm* t = form.title(1);
    ASSERT_TRUE(t);
    const QRect areaRect(100, 100, 800, 200);
    EXPECT_EQ(t->areaWindow()->geometry(), areaRect);
    const QRect text(t->textWindow()->mapToGlobal(QPoint(0, 0)), t->textWindow()->size());
    EXPECT_TRUE(areaRect.contains(text)) << "text at " << text.x() << "," << text.y();
    EXPECT_TRUE(testsupport::waitDelivering([&] { return redPixels(screen(text)) > 20; }, 10s)) << "no text seen";
    EXPECT_EQ(redPixels(screen({0, 0, 1920, 100})), 0) << "text above its area";
    EXPECT_TRUE(testsupport::waitDelivering([&] { return screen({101, 101, 1, 1}).pixelColor(0, 0) == QColor(0, 255, 0); }, 5s))
        << "the area hides the wall where no text is";

    // The same record again, then a speed alone: neither lays it out again.
    link.send(common::titleCommand(common::kSubTitleCreate, still));
    auto faster = still;
    faster.Act_r.Speed_u8 = 9;
    link.send(common::titleCommand(common::kSubTitleModify, faster));
    ASSERT_TRUE(handled(3));
    EXPECT_EQ(t->layouts(), 1u);
    EXPECT_EQ(t->title().Act_r.Speed_u8, 9);
    auto moved = still;
    moved.Title_pc16 = u"OTHER";
    link.send(common::titleCommand(common::kSubTitleModify, moved));
    ASSERT_TRUE(handled(4));
    EXPECT_EQ(t->layouts(), 2u);

    // A moving title: one step a pass, back at the right edge once it has left.
    const common::TRect band{0, 400, 300, 460};
    link.send(common::titleCommand(common::kSubTitleCreate, title(2, band, 1, 2, u"MOVE")));
    ASSERT_TRUE(handled(5));
    ticker::TScrollForm* m = form.title(2);
    ASSERT_TRUE(m);
    const int width = m->textWindow()->width();
    const auto a = m->mover();
    ASSERT_GE(a.step, 2);
    ASSERT_TRUE(testsupport::waitDelivering([&] { return m->mover().passes >= a.passes + 10; }, 5s));
    const auto b = m->mover();
    ASSERT_EQ(b.wraps, a.wraps) << "left its area within ten passes";
    EXPECT_EQ(a.at.x() - b.at.x(), a.step * static_cast<int>(b.passes - a.passes));
    ASSERT_TRUE(testsupport::waitDelivering([&] {
        const auto s = m->mover();
        EXPECT_GT(s.at.x(), -width);
        EXPECT_LE(s.at.x(), 300);
        return s.wraps >= 1 && s.at.x() > 300 - 10 * s.step;
    }, 15s)) << "never came back at the right edge";
    EXPECT_TRUE(testsupport::waitDelivering([&] { return m->textWindow()->pos() == m->mover().at; }, 2s))
        << "the window does not follow its mover";

    // Covered by another window, then brought to the front.
    const QRect other(t->textWindow()->mapToGlobal(QPoint(0, 0)), t->textWindow()->size());
    const uint64_t cover = canvas.showWindow({50, 50, 1000, 300}, 0x000000);
    ASSERT_NE(cover, 0u);
    ASSERT_TRUE(testsupport::waitDelivering([&] { return redPixels(screen(other)) == 0; }, 5s));
    link.send(common::tickerCommand(common::kSubTitleToFront));
    ASSERT_TRUE(handled(6));
    EXPECT_TRUE(testsupport::waitDelivering([&] { return redPixels(screen(other)) > 20; }, 5s)) << "not raised";
    EXPECT_EQ(t->raises(), 2u);
    canvas.destroyWindow(cover);

    link.send(common::tickerCommand(common::kSubTitleClose, 0));
    ASSERT_TRUE(handled(7));
    EXPECT_TRUE(form.titles().empty());
}

TEST(TickerOnTheTestWall, TitlesOnTheScreen) {
    testsupport::TestWall wall{1, 1, 1920, 1080};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    const auto child =
        testsupport::runCaseOnDisplay(wall.display(), "TickerOnTheTestWall.ChildShowsMovesAndClosesTitles", kChildMark);
    ASSERT_TRUE(child.exitCode) << child.failure;
    EXPECT_EQ(*child.exitCode, 0) << "the child's checks failed (its output is above)";
}

}  // namespace
