#include "platform/foreign_window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "platform/process.h"
#include "testsupport/test_wall.h"
#include "testsupport/wait.h"
#include "testsupport/window_child.h"
#include "testsupport/x_canvas.h"

namespace platform {
namespace {
using namespace std::chrono_literals;

constexpr uint32_t kChildColour = 0x20c040;
constexpr uint32_t kParentColour = 0x102030;
constexpr uint32_t kCoverColour = 0xf0f0f0;

class ForeignWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!wall_.started()) GTEST_SKIP() << wall_.failure();
        ASSERT_EQ(::setenv("DISPLAY", wall_.display().c_str(), 1), 0);
        canvas_ = std::make_unique<testsupport::XCanvas>(wall_.display());
        ASSERT_TRUE(canvas_->opened());
    }
    std::unique_ptr<testsupport::WindowChild> child(std::vector<std::string> options = {},
                                                    uint32_t colour = kChildColour) {
        return std::make_unique<testsupport::WindowChild>(X_WINDOW_CHILD, wall_.display(), colour, 300, 200, 160,
                                                          120, std::move(options));
    }
    bool uniform(const std::vector<uint32_t>& pixels, uint32_t colour) {
        if (pixels.empty()) return false;
        for (const uint32_t p : pixels)
            if (p != colour) return false;
        return true;
    }

    testsupport::TestWall wall_{1, 1, 1024, 768};
    std::unique_ptr<testsupport::XCanvas> canvas_;
};

TEST(ForeignWindowHeadless, EveryCallFailsWithoutADisplay) {
    ::unsetenv("DISPLAY");
    EXPECT_EQ(rootWindowId(), 0u);
    EXPECT_FALSE(foreignWindowRect(42));
    EXPECT_FALSE(reparentForeignWindow(42, 43, 0, 0));
    EXPECT_FALSE(moveForeignWindow(42, {0, 0, 10, 10}));
    EXPECT_EQ(askWindowToClose(42), CloseRequest::Gone);
    EXPECT_FALSE(windowProcessId(42));
    EXPECT_TRUE(topLevelWindows().empty());
    EXPECT_EQ(firstWindowOfProcess(currentProcessId()), 0u);
    EXPECT_FALSE(captureForeignWindow(42));
}

TEST_F(ForeignWindow, FindsTheProcessWindowAndItsFacts) {
    auto program = child({"caption=Report \xE2\x80\x94 draft"});
    const uint64_t window = program->awaitWindow();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(testsupport::waitFor([&] { return firstWindowOfProcess(program->pid()) == window; }, 5s));
    EXPECT_EQ(windowProcessId(window), program->pid());
    EXPECT_EQ(foreignWindowRect(window), (WindowRect{300, 200, 160, 120}));
    const auto facts = foreignWindowFacts(window);
    ASSERT_TRUE(facts);
    EXPECT_TRUE(facts->viewable);
    EXPECT_FALSE(facts->overrideRedirect);
    EXPECT_FALSE(facts->transient);
    EXPECT_EQ(facts->type, WindowType::Normal);
    EXPECT_EQ(facts->caption, "Report \xE2\x80\x94 draft");
    const auto listed = topLevelWindows();
    EXPECT_NE(std::find(listed.begin(), listed.end(), window), listed.end());
    EXPECT_EQ(firstWindowOfProcess(0), 0u);
    EXPECT_EQ(firstWindowOfProcess(-1), 0u);
}

TEST_F(ForeignWindow, AGoneWindowFailsEveryCall) {
    auto program = child();
    const uint64_t window = program->awaitWindow();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(endProcess(program->pid(), 2s));
    ASSERT_TRUE(testsupport::waitFor([&] { return !foreignWindowRect(window); }, 5s));
    EXPECT_FALSE(foreignWindowFacts(window));
    EXPECT_FALSE(captureForeignWindow(window));
    EXPECT_FALSE(moveForeignWindow(window, {0, 0, 10, 10}));
    EXPECT_FALSE(reparentForeignWindow(window, rootWindowId(), 0, 0));
    EXPECT_EQ(askWindowToClose(window), CloseRequest::Gone);
    EXPECT_FALSE(lowerForeignWindow(window));
    EXPECT_FALSE(focusForeignWindow(window));
}

TEST_F(ForeignWindow, DocksIntoAParentAndGoesBackWhereItWas) {
    const uint64_t parent = canvas_->showWindow({0, 0, 400, 300}, kParentColour);
    ASSERT_NE(parent, 0u);
    auto program = child();
    const uint64_t window = program->awaitWindow();
    ASSERT_NE(window, 0u);
    const auto before = foreignWindowRect(window);
    ASSERT_TRUE(before);

    const auto back = reparentForeignWindow(window, parent, 0, 0);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, rootWindowId());
    ASSERT_TRUE(moveForeignWindow(window, {0, 0, 400, 300}));
    ASSERT_TRUE(testsupport::waitFor([&] { return uniform(canvas_->readWindow(parent, 400, 300), kChildColour); }, 5s))
        << "the docked window fills its new parent";
    EXPECT_EQ(foreignWindowRect(window), (WindowRect{0, 0, 400, 300}));
    EXPECT_EQ(firstWindowOfProcess(program->pid()), 0u) << "a docked window is no top-level";
    EXPECT_FALSE(moveForeignWindow(window, {0, 0, 0, 300}));
    EXPECT_FALSE(moveForeignWindow(window, {0, 0, 300, -1}));

    ASSERT_TRUE(reparentForeignWindow(window, *back, before->left, before->top));
    ASSERT_TRUE(moveForeignWindow(window, *before));
    EXPECT_EQ(foreignWindowRect(window), before);
    EXPECT_TRUE(testsupport::waitFor([&] { return firstWindowOfProcess(program->pid()) == window; }, 5s));
    EXPECT_TRUE(testsupport::waitFor([&] { return uniform(canvas_->readWindow(parent, 300, 200), kParentColour); }, 5s))
        << "the parent shows its own colour again";
}

TEST_F(ForeignWindow, PicturesACoveredWindowWhole) {
    auto program = child();
    const uint64_t window = program->awaitWindow();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(testsupport::waitFor([&] { return foreignWindowFacts(window) && foreignWindowFacts(window)->viewable; }, 5s));
    const uint64_t cover = canvas_->showWindow({250, 150, 300, 250}, kCoverColour);
    ASSERT_NE(cover, 0u);
    std::optional<WindowPicture> picture;
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            picture = captureForeignWindow(window);
            return picture && uniform(picture->pixels, kChildColour);
        },
        5s));
    EXPECT_EQ(picture->width, 160);
    EXPECT_EQ(picture->height, 120);
    // another thread keeps a connection of its own
    std::optional<WindowPicture> fromWorker;
    std::thread([&] { fromWorker = captureForeignWindow(window); }).join();
    ASSERT_TRUE(fromWorker);
    EXPECT_EQ(fromWorker->pixels.size(), size_t(160) * 120);
}

TEST_F(ForeignWindow, ClosesByTheProtocolOnlyWhereTheProgramTakesPart) {
    auto polite = child({"close"});
    auto plain = child({}, 0x0000ff);
    const uint64_t politeWindow = polite->awaitWindow();
    const uint64_t plainWindow = plain->awaitWindow();
    ASSERT_NE(politeWindow, 0u);
    ASSERT_NE(plainWindow, 0u);
    EXPECT_EQ(askWindowToClose(plainWindow), CloseRequest::NotSupported);
    EXPECT_EQ(askWindowToClose(politeWindow), CloseRequest::Sent);
    EXPECT_TRUE(testsupport::waitFor([&] { return !isProcessRunning(polite->pid()); }, 5s));
    EXPECT_TRUE(foreignWindowRect(plainWindow)) << "the other program keeps its window";
    EXPECT_TRUE(isProcessRunning(plain->pid()));
}

struct TypeCase {
    const char* option;
    WindowType type;
};
class ForeignWindowTypes : public ForeignWindow, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(ForeignWindowTypes, ReadsTheNamedType) {
    auto program = child({GetParam().option});
    const uint64_t window = program->awaitWindow();
    ASSERT_NE(window, 0u);
    const auto facts = foreignWindowFacts(window);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->type, GetParam().type);
}

INSTANTIATE_TEST_SUITE_P(Types, ForeignWindowTypes,
                         ::testing::Values(TypeCase{"type=normal", WindowType::Normal},
                                           TypeCase{"type=utility", WindowType::Utility},
                                           TypeCase{"type=dock", WindowType::Dock},
                                           TypeCase{"type=toolbar", WindowType::Toolbar},
                                           TypeCase{"type=splash", WindowType::Splash},
                                           TypeCase{"type=notification", WindowType::Notification},
                                           TypeCase{"type=popup_menu", WindowType::Menu},
                                           TypeCase{"type=desktop", WindowType::Desktop},
                                           TypeCase{"type=made_up", WindowType::Other}));

}  // namespace
}  // namespace platform
