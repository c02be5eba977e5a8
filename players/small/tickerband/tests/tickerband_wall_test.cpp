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
    const QRect text(areaRect.topLeft() + t->shownAt(), t->textSize());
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
    const int width = m->textSize().width();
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
    EXPECT_TRUE(testsupport::waitDelivering([&] { return m->shownAt() == m->mover().at; }, 2s))
        << "the window does not follow its mover";

    // Covered by another window, then brought to the front.
    const QRect other(areaRect.topLeft() + t->shownAt(), t->textSize());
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

// What the wall shows of a moving title, read back at two places of its
// text: with a panel the whole area is the panel's colour and the letters
// lie on it; without one only the letters are drawn and the wall shows
// everywhere else, also around and between them.
struct BandLook {
    int letters = 0;        // pixels of the font's colour
    int wrong = 0;          // pixels that are none of what may show there
    QRect lettersBox;       // where the letters are, area coordinates
    int outsideLetters = 0;  // letter pixels outside the text's place
};

constexpr QRgb kWall = 0x00FF00, kPanel = 0x0000FF, kLetters = 0xFF0000;

bool isLetter(QColor c) { return c.red() > 200 && c.green() < 40 && c.blue() < 40; }

BandLook look(const QImage& area, QRect text, bool panel) {
    BandLook b;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) {
            const QColor c = area.pixelColor(x, y);
            const QRgb rgb = c.rgb() & 0xFFFFFF;
            const bool inText = text.contains(x, y);
            if (isLetter(c)) {
                ++b.letters;
                b.lettersBox |= QRect(x, y, 1, 1);
                if (!inText) ++b.outsideLetters;
                continue;
            }
            // Smoothed edges mix the letters with the panel; without a panel
            // the letters are cut sharp against the wall.
            const bool ok = panel ? (rgb == kPanel || (inText && c.green() < 40)) : rgb == kWall;
            if (!ok) ++b.wrong;
        }
    return b;
}

TEST(TickerOnTheTestWall, ChildDrawsTheBandAndItsMovingText) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of BandAndTextAsTheyMove";
    testsupport::guiApp();
    testsupport::XCanvas canvas(std::getenv("DISPLAY"));
    ASSERT_TRUE(canvas.opened());
    ASSERT_NE(canvas.showWindow({0, 0, 1920, 1080}, kWall), 0u);
    Link link;
    ticker::TMainForm::Settings settings;
    settings.port = link.port;
    settings.claimWindow = false;
    ticker::TMainForm form(settings);
    ASSERT_TRUE(form.Open());

    for (const bool panel : {true, false}) {
        SCOPED_TRACE(panel ? "with a panel" : "without a panel");
        const uint32_t id = panel ? 1 : 2;
        const common::TRect area{100, 300, 1700, 400};
        const QRect areaRect(100, 300, 1600, 100);
        auto t = title(id, area, 1, 1, u"MOVING TITLE");
        t.BGPanel_r = {static_cast<uint8_t>(panel), 150, 0, 0x00FF0000};  // blue, as 0x00BBGGRR
        link.send(common::titleCommand(common::kSubTitleCreate, t));
        ASSERT_TRUE(testsupport::waitDelivering([&] { return form.title(id) != nullptr; }, 5s));
        ticker::TScrollForm* f = form.title(id);
        const QPoint centre = f->shownAt();
        const QSize text = f->textSize();
        ASSERT_LT(text.width(), 600);

        // Read while the event loop stands: the windows show exactly where the text is.
        const auto readAt = [&](int leftOf) {
            EXPECT_TRUE(testsupport::waitDelivering([&] { return f->shownAt().x() <= leftOf; }, 20s));
            QCoreApplication::sendPostedEvents();
            const QPoint at = f->shownAt();
            EXPECT_GE(at.x(), 0) << "left the area before it was read";
            return std::pair{at, screen(areaRect)};
        };
        // The first place just off the centre, where the text stood when laid out.
        const auto [at1, image1] = readAt(centre.x() - 40);
        const auto [at2, image2] = readAt(at1.x() - 300);
        const BandLook one = look(image1, QRect(at1, text), panel);
        const BandLook two = look(image2, QRect(at2, text), panel);
        for (const auto& [b, at] : {std::pair{one, at1}, std::pair{two, at2}}) {
            SCOPED_TRACE("text at " + std::to_string(at.x()));
            EXPECT_GT(b.letters, 300);
            EXPECT_EQ(b.wrong, 0) << (panel ? "the panel does not fill the area" : "the wall is hidden");
            EXPECT_EQ(b.outsideLetters, 0);
        }
        // The same letters, moved with the text.
        EXPECT_EQ(two.lettersBox.translated(at1 - at2), one.lettersBox);
        if (!panel) { EXPECT_EQ(two.letters, one.letters); }
        // Nothing of the title outside its area.
        const QImage above = screen({100, 290, 1600, 10});
        EXPECT_EQ(look(above, {}, false).wrong, 0);
        link.send(common::tickerCommand(common::kSubTitleClose, id));
        ASSERT_TRUE(testsupport::waitDelivering([&] { return form.titles().empty(); }, 5s));
    }
}

TEST(TickerOnTheTestWall, BandAndTextAsTheyMove) {
    testsupport::TestWall wall{1, 1, 1920, 1080};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    const auto child = testsupport::runCaseOnDisplay(wall.display(),
                                                     "TickerOnTheTestWall.ChildDrawsTheBandAndItsMovingText", kChildMark);
    ASSERT_TRUE(child.exitCode) << child.failure;
    EXPECT_EQ(*child.exitCode, 0) << "the child's checks failed (its output is above)";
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
