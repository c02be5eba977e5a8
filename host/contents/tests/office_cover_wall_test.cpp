// The office proxy on a real X server without a compositor: what the screen
// shows of the document and where the operator's clicks (XTest) go. A child
// program's window of known colour, docked into the play window the proxy
// gives the stand-in docplayer, plays the document's page and notes the
// presses it gets. The checks run in a child of this binary on the wall.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

#include "host/contents/office_player.h"
#include "host/viewers/face/viewer_engine.h"
#include "host/viewers/face/window_viewer_face.h"
#include "host/viewers/tests/viewer_rig.h"
#include "host/viewers/viewer/window_viewer.h"
#include "platform/foreign_window.h"
#include "platform/input_injection.h"
#include "platform/native_window.h"
#include "platform/text.h"
#include "platform/window_geometry.h"
#include "testsupport/child_case.h"
#include "testsupport/private_network.h"
#include "testsupport/scratch.h"
#include "testsupport/test_wall.h"
#include "testsupport/window_child.h"
#include "testsupport/x_canvas.h"

namespace {
using namespace std::chrono_literals;
namespace fs = std::filesystem;
using viewers::testing::waitDelivering;

// The wall case below runs only where this variable is set. getenv is tested for null alone, so an
// empty value counts as set too.
constexpr char kChildMark[] = "WALL_OFFICE_COVER_CHILD";
constexpr uint32_t kPage = 0x00F8F4E0;

// The condition never holds, so the wait uses up its whole span. This makes it a fixed pause, 80
// ms unless told otherwise.
void settle(std::chrono::milliseconds span = 80ms) {
    waitDelivering([] { return false; }, span);
}
// Takes screen coordinates, not the viewer's own. The pauses let the move arrive before the press,
// and the press before the release.
void clickAt(QPoint p) {
    platform::injectPointerMove(p.x(), p.y());
    settle();
    platform::injectPointerButton(platform::PointerButton::Left, true);
    settle();
    platform::injectPointerButton(platform::PointerButton::Left, false);
    settle();
}

// Counts left presses on the way to the widget. The widget must outlive its use here, as the
// counter only listens and owns nothing.
class PressCounter : public QObject {
public:
    explicit PressCounter(QWidget& w) { w.installEventFilter(this); }
    int presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            ++presses;
        // False passes the event on, so counting doesn't change what the viewer does with a click.
        return false;
    }
};

// Counts line ends, so a last line still without one is left out. A file that can't be opened
// gives 0, which is what the test needs before the first click is noted.
size_t linesIn(const fs::path& file) {
    std::ifstream in(file);
    return size_t(std::count(std::istreambuf_iterator<char>(in), {}, '\n'));
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(OfficeCoverOnTheWall, ChildShowsThePageAndKeepsTheClicks) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of RunsOnTheTestWall";
    testsupport::ScratchDir host;
    const auto bin = host.path() / "Bin" / "HApp";
    fs::create_directories(bin);
    fs::copy_file(FAKE_DOCPLAYER, bin / "docplayer");
    ::setenv("FAKE_DOCPLAYER_DIR", host.path().c_str(), 1);
    viewers::testing::WallRig rig("");
    // Declared before the set, which keeps a plain pointer to it in its links, so the launcher is
    // destroyed after the set.
    contents::TPlayerLauncher launcher({host.path(), 300ms});
    contents::TOfficePlayerSet::Links links;
    links.launcher = &launcher;
    // A fixed 7, which is why the line below is expected to carry qvrOffice_7.
    links.counter = [] { return 7u; };
    links.languageId = [] { return 2052u; };
    links.regKind = [] { return uint8_t{0}; };
    contents::TOfficePlayerSet set(std::move(links));
    rig.face().contentMakers().add(3, [&set](viewers::TWindowViewer&) { return set.make(); });
    ASSERT_FALSE(rig.viewers().empty());
    viewers::TWindowViewer& viewer = *rig.viewers()[0];
    const fs::path document = host.path() / "plan.docx";
    std::ofstream(document, std::ios::binary) << std::string("PK\x03\x04", 4) << "not read by the stand-in";  // a zip, as a .docx is
    ASSERT_EQ(viewer.StartPlay_OfficeFile(3, platform::toUtf16(document.string()), false, false),
              viewers::PlayResult::Started);
    auto* proxy = dynamic_cast<const contents::TOfficePlayer*>(viewer.content());
    ASSERT_NE(proxy, nullptr);
    const fs::path args = host.path() / ("docplayer-" + std::to_string(proxy->child().pid) + ".args");
    ASSERT_TRUE(waitDelivering([&] { return fs::exists(args); }, 10s));
    std::smatch m;
    const std::string line = readAll(args);
    // The number captured is the one after the viewer's, the play window. Its first digit can't be
    // 0, so a missing window fails here: ";qvrOffice_7;5;4194310;" would give 4194310.
    ASSERT_TRUE(std::regex_search(line, m, std::regex("^;qvrOffice_7;[0-9]+;([1-9][0-9]*);"))) << line;
    const uint64_t play = std::stoull(m[1]);
    const auto v = platform::windowGeometry(platform::nativeWindowIdOf(&viewer));
    ASSERT_TRUE(v);

    // The document's page, docked into the play window as docplayer docks its form.
    const fs::path clicks = host.path() / "clicks.txt";
    testsupport::WindowChild page(X_WINDOW_CHILD, std::getenv("DISPLAY"), kPage, 0, 0, v->width, v->height,
                                  {"clicks=" + clicks.string()});
    const uint64_t pageWindow = page.awaitWindow();
    ASSERT_NE(pageWindow, 0u);
    ASSERT_TRUE(platform::reparentForeignWindow(pageWindow, play, 0, 0));
    ASSERT_TRUE(platform::moveForeignWindow(pageWindow, {0, 0, v->width, v->height}));
    settle(300ms);

    testsupport::XCanvas canvas(std::getenv("DISPLAY"));
    ASSERT_TRUE(canvas.opened());
    // Kept outside the wait so that the failure message can show the last count.
    size_t others = 0;
    EXPECT_TRUE(waitDelivering([&] {
        const auto px = canvas.readScreen({v->left, v->top, v->width, v->height});
        // A screen read that returns nothing counts as one wrong pixel. Without that, an empty
        // result would have no differing pixels and pass for a fully shown page.
        others = px.empty() ? 1 : size_t(std::count_if(px.begin(), px.end(), [](uint32_t p) { return p != kPage; }));
        return others == 0;
    }, 5s)) << others << " pixels of the viewer are not the page's";

    // Covered, the click is the wall's; edited, the document's.
    PressCounter atViewer(viewer);
    const QPoint centre(v->left + v->width / 2, v->top + v->height / 2);
    clickAt(centre);
    EXPECT_TRUE(waitDelivering([&] { return atViewer.presses == 1; }, 2s)) << atViewer.presses;
    // A press that must not arrive can only be shown by waiting first; checked at once, a late one
    // would be missed.
    settle(200ms);
    EXPECT_EQ(linesIn(clicks), 0u) << "the document took the wall's click";
    ASSERT_TRUE(viewer.StartClientEdit());
    settle(200ms);
    clickAt(centre);
    // The file was empty after the first click, so the single line can only come from this second
    // click, made at the same spot while editing.
    EXPECT_TRUE(waitDelivering([&] { return linesIn(clicks) == 1; }, 2s)) << linesIn(clicks);
    ASSERT_TRUE(viewer.StopClientEdit());
    viewer.StopPlay(false);
}

// Does the set-up for the case above: a private network, then an X server, then this binary again
// on that display, limited to 90 seconds. A machine that can't provide the network or the server
// skips the case instead of failing it.
TEST(OfficeCoverOnTheWall, RunsOnTheTestWall) {
    std::string why;
    if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
    testsupport::TestWall wall{1, 1, 800, 600};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    testsupport::expectCaseOnDisplayPasses(
        wall.display(), "OfficeCoverOnTheWall.ChildShowsThePageAndKeepsTheClicks", kChildMark, 90s);
}

}  // namespace
