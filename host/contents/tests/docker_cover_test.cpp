// The docker's cover, toolbar and stacking on a real X server, driven by the
// operator's pointer (XTest): a covered docked window leaves its clicks to
// the viewer, an edited one gets them itself; the toolbar slides out after
// 3 s and moves only once a press has travelled 16 pixels; front and back
// restack the docker's windows among the viewer's other children.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <fstream>

#include "common/config/language_manager.h"
#include "common/config/lgg_format.h"
#include "host/contents/docker.h"
#include "host/contents/web_toolbar.h"
#include "host/viewers/interaction/viewer_interaction.h"
#include "host/viewers/tests/viewer_rig.h"
#include "host/viewers/viewer/window_viewer.h"
#include "platform/foreign_window.h"
#include "platform/input_injection.h"
#include "platform/native_window.h"
#include "platform/text.h"
#include "platform/window_geometry.h"
#include "testsupport/child_case.h"
#include "testsupport/scratch.h"
#include "testsupport/test_wall.h"
#include "testsupport/wait.h"
#include "testsupport/window_child.h"
#include "testsupport/x_canvas.h"

namespace {
using namespace std::chrono_literals;
using namespace contents;
using viewers::testing::waitDelivering;

constexpr char kChildMark[] = "WALL_DOCKER_COVER_CHILD";

void settle(std::chrono::milliseconds span = 80ms) {
    waitDelivering([] { return false; }, span);
}
void pointerTo(QPoint p) {
    platform::injectPointerMove(p.x(), p.y());
    settle();
}
void button(bool down) {
    platform::injectPointerButton(platform::PointerButton::Left, down);
    settle();
}
void clickAt(QPoint p) {
    pointerTo(p);
    button(true);
    button(false);
}

// Counts the left presses that reach a widget, its children's included.
class PressCounter : public QObject {
public:
    explicit PressCounter(QWidget& w) { w.installEventFilter(this); }
    int presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            ++presses;
        return false;
    }
};

size_t linesIn(const std::filesystem::path& file) {
    std::ifstream in(file);
    return size_t(std::count(std::istreambuf_iterator<char>(in), {}, '\n'));
}

// A viewer with the window of a child program docked into it; the program
// writes each press it gets to clicks().
struct DockedRig {
    explicit DockedRig(viewers::ViewerLinks links = {})
        : rig("", std::move(links)),
          child(X_WINDOW_CHILD, std::getenv("DISPLAY"), 0x3060c0, 40, 50, 160, 120,
                {"clicks=" + clicksFile().string()}) {
        registerContentMakers(rig.face().contentMakers(), env);
    }
    std::filesystem::path clicksFile() const { return dir.path() / "clicks.txt"; }
    size_t clientPresses() const { return linesIn(clicksFile()); }

    // Docks the child's window into the first viewer; nullptr on failure.
    TDocker* dock() {
        if (rig.viewers().empty()) return nullptr;
        viewer = rig.viewers()[0];
        window = child.awaitWindow();
        if (!window || !testsupport::waitFor([&] { return platform::firstWindowOfProcess(child.pid()) == window; }, 5s))
            return nullptr;
        if (viewer->DockWindow(uint32_t(window)) != viewers::PlayResult::Started) return nullptr;
        auto* docker = dynamic_cast<TDocker*>(viewer->content());
        if (!docker || !waitDelivering([&] { return viewer->isVisible() && docker->panel()->isVisible(); }, 20s))
            return nullptr;
        settle(200ms);
        return docker;
    }
    QPoint viewerCentre() const { return viewer->mapToGlobal(viewer->rect().center()); }

    testsupport::ScratchDir dir;
    viewers::testing::WallRig rig;
    ProxyEnvironment env{nullptr, [] { return 1u; }, {}};
    testsupport::WindowChild child;
    viewers::TWindowViewer* viewer = nullptr;
    uint64_t window = 0;
};

TEST(DockerCoverOnTheTestWall, ChildRoutesClicks) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of RunsOnTheTestWall";
    DockedRig r;
    TDocker* docker = r.dock();
    ASSERT_NE(docker, nullptr);
    ASSERT_NE(docker->cover(), 0u);
    PressCounter atViewer(*r.viewer);

    // Covered: the wall's click, not the program's.
    clickAt(r.viewerCentre());
    EXPECT_TRUE(waitDelivering([&] { return atViewer.presses == 1; }, 20s)) << atViewer.presses;
    settle(200ms);
    EXPECT_EQ(r.clientPresses(), 0u);

    // Edited from a console: the program's.
    ASSERT_TRUE(r.viewer->StartClientEdit());
    EXPECT_TRUE(docker->editing());
    EXPECT_FALSE(docker->toolbar()->bar().isVisible());
    settle(200ms);
    clickAt(r.viewerCentre());
    EXPECT_TRUE(testsupport::waitFor([&] { return r.clientPresses() == 1; }, 20s)) << r.clientPresses();
    settle(200ms);
    EXPECT_EQ(atViewer.presses, 1);

    // Laid back: the wall's again.
    ASSERT_TRUE(r.viewer->StopClientEdit());
    // Slid out again: its strip brings it back.
    EXPECT_FALSE(docker->toolbar()->Visible_Toolbar_b8p());
    EXPECT_TRUE(docker->toolbar()->PointerAt(QPoint(5, 30)));
    EXPECT_TRUE(docker->toolbar()->bar().isVisible());
    settle(200ms);
    clickAt(r.viewerCentre());
    EXPECT_TRUE(waitDelivering([&] { return atViewer.presses == 2; }, 20s)) << atViewer.presses;
    settle(200ms);
    EXPECT_EQ(r.clientPresses(), 1u);

    // The edit button lifts the cover too, and a second click lays it back.
    panel::TImage& edit = docker->toolbar()->editButton();
    docker->toolbar()->ShowToolBar();
    settle(200ms);
    clickAt(edit.mapToGlobal(edit.rect().center()));
    ASSERT_TRUE(waitDelivering([&] { return docker->editing(); }, 20s));
    EXPECT_EQ(docker->toolbar()->hintItem(), kLangUneditHint);
    clickAt(r.viewerCentre());
    EXPECT_TRUE(testsupport::waitFor([&] { return r.clientPresses() == 2; }, 20s)) << r.clientPresses();
    clickAt(edit.mapToGlobal(edit.rect().center()));
    ASSERT_TRUE(waitDelivering([&] { return !docker->editing(); }, 20s));
    EXPECT_EQ(docker->toolbar()->hintItem(), kLangEditHint);
    const int before = atViewer.presses;
    clickAt(r.viewerCentre());
    EXPECT_TRUE(waitDelivering([&] { return atViewer.presses == before + 1; }, 20s));
    settle(200ms);
    EXPECT_EQ(r.clientPresses(), 2u);
    r.viewer->StopPlay(false);
}

TEST(DockerCoverOnTheTestWall, ChildKeepsTheCoverWhileCasesCycle) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of RunsOnTheTestWall";
    viewers::ViewerLinks links;
    links.caseCycling = [] { return true; };
    DockedRig r(std::move(links));
    TDocker* docker = r.dock();
    ASSERT_NE(docker, nullptr);
    PressCounter atViewer(*r.viewer);
    panel::TImage& edit = docker->toolbar()->editButton();
    docker->toolbar()->ShowToolBar();
    settle(200ms);
    clickAt(edit.mapToGlobal(edit.rect().center()));
    settle(300ms);
    EXPECT_FALSE(docker->editing()) << "a cycling wall keeps its docked windows covered";
    clickAt(r.viewerCentre());
    EXPECT_TRUE(waitDelivering([&] { return atViewer.presses == 1; }, 20s)) << atViewer.presses;
    settle(200ms);
    EXPECT_EQ(r.clientPresses(), 0u);
    r.viewer->StopPlay(false);
}

TEST(DockerCoverOnTheTestWall, ChildHidesAndDragsTheToolbar) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of RunsOnTheTestWall";
    DockedRig r;
    TDocker* docker = r.dock();
    ASSERT_NE(docker, nullptr);
    TDockerToolbar& bar = *docker->toolbar();
    const auto viewer = platform::windowGeometry(platform::nativeWindowIdOf(r.viewer));
    ASSERT_TRUE(viewer);
    auto barGeometry = [&] { return platform::windowGeometry(platform::nativeWindowIdOf(&bar.bar())); };

    // Shown on docking; still there at 2.5 s, slid out by 4 s, 16 pixels left.
    bar.ShowToolBar();
    const auto shownAt = std::chrono::steady_clock::now();
    EXPECT_TRUE(bar.Visible_Toolbar_b8p());
    waitDelivering([&] { return std::chrono::steady_clock::now() - shownAt > 2500ms; }, 3s);
    EXPECT_TRUE(bar.Visible_Toolbar_b8p()) << "hidden before 3 s";
    ASSERT_TRUE(waitDelivering([&] { return !bar.Visible_Toolbar_b8p(); }, 1500ms)) << "still shown after 4 s";
    ASSERT_TRUE(waitDelivering([&] {
        const auto g = barGeometry();
        return g && g->left + g->width == viewer->left + kToolbarStrip;
    }, 20s));
    // The strip draws nothing over the docked window, compositor or not.
    testsupport::XCanvas canvas(std::getenv("DISPLAY"));
    ASSERT_TRUE(canvas.opened());
    size_t others = 0;
    EXPECT_TRUE(waitDelivering([&] {
        const auto px = canvas.readScreen({viewer->left, viewer->top, kToolbarStrip, kToolbarHeight});
        others = px.empty() ? 1 : size_t(std::count_if(px.begin(), px.end(), [](uint32_t p) { return p != 0x3060c0; }));
        return others == 0;
    }, 20s)) << others << " pixels of the strip are not the docked window's";

    // The pointer in the strip brings it back; a press beside the button drags it.
    const QPoint press(viewer->left + 5, viewer->top + 6);
    pointerTo(press);
    ASSERT_TRUE(waitDelivering([&] { return bar.Visible_Toolbar_b8p(); }, 20s));
    button(true);
    struct Step {
        int dy;
        int top;
    };
    const int lowest = r.viewer->height() - kToolbarHeight;
    for (const Step s : {Step{15, 0}, Step{-15, 0}, Step{16, 16}, Step{40, 40}, Step{5000, lowest}, Step{-5000, 0}}) {
        // the server keeps the pointer on the screen: past the viewer's edges at most
        pointerTo({press.x(), std::max(0, press.y() + s.dy)});
        EXPECT_TRUE(waitDelivering([&] { return bar.bar().y() == s.top; }, 1s)) << s.dy << ": " << bar.bar().y();
    }
    EXPECT_FALSE(bar.timerRunning()) << "a drag keeps the toolbar out";
    pointerTo({press.x(), press.y() + 30});
    button(false);
    EXPECT_EQ(bar.bar().y(), 30);
    const auto g = barGeometry();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->top, viewer->top + 30);

    // A drag that ends on the edit button is no click on it.
    panel::TImage& edit = bar.editButton();
    const QPoint onEdit = edit.mapToGlobal(edit.rect().center());
    pointerTo(onEdit);
    button(true);
    pointerTo({onEdit.x(), onEdit.y() + 20});
    pointerTo(edit.mapToGlobal(edit.rect().center()));
    button(false);
    settle(200ms);
    EXPECT_FALSE(docker->editing());
    r.viewer->StopPlay(false);
}

TEST(DockerCoverOnTheTestWall, ChildRestacksFrontAndBack) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of RunsOnTheTestWall";
    DockedRig r;
    ASSERT_FALSE(r.rig.viewers().empty());
    // Stands in for a viewer inside the viewer, made before the dock.
    QWidget inner(r.rig.viewers()[0]);
    inner.setAttribute(Qt::WA_NativeWindow);
    inner.setGeometry(20, 20, 100, 80);
    inner.show();
    TDocker* docker = r.dock();
    ASSERT_NE(docker, nullptr);
    const uint64_t viewerId = platform::nativeWindowIdOf(r.viewer);
    const uint64_t panelId = platform::nativeWindowIdOf(docker->panel());
    const uint64_t barId = platform::nativeWindowIdOf(&docker->toolbar()->bar());
    const uint64_t innerId = platform::nativeWindowIdOf(&inner);
    ASSERT_TRUE(viewerId && panelId && barId && innerId);
    // Inside the docker the cover lies on the docked window.
    EXPECT_EQ(platform::childWindowsOf(panelId), (std::vector<uint64_t>{r.window, docker->cover()}));

    struct Case {
        const char* name;
        void (TDocker::*step)();
        std::vector<uint64_t> bottomFirst;
    };
    const Case cases[] = {
        {"front", &TDocker::BringToFront, {innerId, panelId, barId}},
        {"back", &TDocker::SendToBack, {panelId, barId, innerId}},
        {"front again", &TDocker::BringToFront, {innerId, panelId, barId}},
    };
    for (const Case& c : cases) {
        (docker->*c.step)();
        std::vector<uint64_t> seen;
        const bool ordered = waitDelivering([&] {
            const auto all = platform::childWindowsOf(viewerId);
            seen.clear();
            for (uint64_t id : all)
                if (id == innerId || id == panelId || id == barId) seen.push_back(id);
            return seen == c.bottomFirst;
        }, 20s);
        EXPECT_TRUE(ordered) << c.name;
        EXPECT_EQ(platform::childWindowsOf(panelId), (std::vector<uint64_t>{r.window, docker->cover()})) << c.name;
    }
    r.viewer->StopPlay(false);
    EXPECT_EQ(platform::foreignWindowRect(r.window), (platform::WindowRect{40, 50, 160, 120}));
}

// A language library whose texts read "number" for the items the toolbar names.
std::filesystem::path languageTree(const std::filesystem::path& root) {
    common::lgg::LanguageSource english{1033, u"English", u"en", u"", {}};
    for (int n = 0; n <= kLangUneditHint; ++n) english.items.push_back(platform::toUtf16(std::to_string(n)));
    const auto bytes = common::lgg::buildLibrary({2, u"1.0", u"test", u"test"}, {english});
    const auto llb = root / "Bin" / "Lgg" / "LGG.llb";
    std::filesystem::create_directories(llb.parent_path());
    std::ofstream(llb, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
    return root;
}

// The wall's own click and resize handlers, as the host binds them to every
// viewer, and the edit button's hint in the wall's language.
TEST(DockerCoverOnTheTestWall, ChildFollowsTheViewersClickAndResize) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of RunsOnTheTestWall";
    DockedRig r;
    TLanguageManager language(languageTree(r.dir.path() / "tree"), [] { return 1033u; });
    ProxyEnvironment env = r.env;
    env.language = &language;
    registerContentMakers(r.rig.face().contentMakers(), env);
    viewers::TViewerInteraction interaction(r.rig.face(), r.rig.background());
    TDocker* docker = r.dock();
    ASSERT_NE(docker, nullptr);
    TDockerToolbar& bar = *docker->toolbar();
    bar.RefreshEditPicture();
    EXPECT_EQ(bar.editButton().toolTip(), QString::number(kLangEditHint));
    docker->toggleEdit();
    EXPECT_EQ(bar.editButton().toolTip(), QString::number(kLangUneditHint));
    docker->toggleEdit();
    EXPECT_EQ(bar.editButton().toolTip(), QString::number(kLangEditHint));
    const int width = bar.bar().width();

    // A resize brings a dragged toolbar back to the viewer's top, shown or hidden.
    struct Case {
        bool shown;
        int left;
    };
    for (const Case c : {Case{true, 0}, Case{false, kToolbarStrip - width}}) {
        bar.SetVisible_Toolbar_b8p(c.shown);
        bar.bar().move(bar.bar().x(), 40);
        r.viewer->resize(r.viewer->width() - 60, r.viewer->height() - 60);
        EXPECT_TRUE(waitDelivering([&] { return bar.bar().y() == 0 && bar.bar().x() == c.left; }, 20s))
            << c.shown << ": " << bar.bar().x() << ", " << bar.bar().y();
        EXPECT_EQ(bar.Visible_Toolbar_b8p(), c.shown);
    }

    // A click on the covered viewer slides the toolbar in or out; far from
    // the sizing frame's grips, and apart enough to be no double-click.
    const QPoint inside = r.viewer->mapToGlobal(QPoint(r.viewer->width() / 3, r.viewer->height() / 2));
    for (const bool shown : {true, false, true}) {
        settle(std::chrono::milliseconds(QApplication::doubleClickInterval() + 200));
        clickAt(inside);
        EXPECT_TRUE(waitDelivering([&] { return bar.Visible_Toolbar_b8p() == shown; }, 20s)) << shown;
    }
    EXPECT_EQ(r.clientPresses(), 0u);
    r.viewer->StopPlay(false);
}

TEST(DockerCoverOnTheTestWall, RunsOnTheTestWall) {
    testsupport::TestWall wall{1, 1, 1280, 720};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    for (const char* name : {"ChildRoutesClicks", "ChildKeepsTheCoverWhileCasesCycle", "ChildHidesAndDragsTheToolbar",
                             "ChildRestacksFrontAndBack", "ChildFollowsTheViewersClickAndResize"}) {
        const auto child = testsupport::runCaseOnDisplay(
            wall.display(), std::string("DockerCoverOnTheTestWall.") + name, kChildMark, 90s);
        ASSERT_TRUE(child.exitCode) << name << ": " << child.failure;
        EXPECT_EQ(*child.exitCode, 0) << name;
    }
}

}  // namespace
