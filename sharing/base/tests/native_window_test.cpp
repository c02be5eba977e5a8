#include <gtest/gtest.h>

#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/process.h"
#include "sharing/base/arithmetic_function.h"
#include "testsupport/qt_app.h"
#include "testsupport/child_case.h"
#include "testsupport/test_wall.h"

namespace {

using namespace std::chrono_literals;
using sharing::TArithmeticFunction;

constexpr const char* kChildMark = "SHARING_NATIVE_WINDOW_CHILD";

TEST(NativeWindowsOffscreen, NoWidgetHasAWindowOfTheDisplay) {
    if (std::getenv(kChildMark)) GTEST_SKIP() << "the child runs on the X display";
    testsupport::guiApp();
    QWidget top;
    top.show();
    EXPECT_EQ(TArithmeticFunction::FmxObjectToWnd(&top), 0u);
    EXPECT_EQ(TArithmeticFunction::GetApplicationFileName(123456), "");
}

// On the X display: the widget's window names this process, so its file is ours.
TEST(NativeWindowsOnTheTestWall, ChildFindsItsOwnFile) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of WindowsNameTheirProgram";
    testsupport::guiApp();
    QWidget top;
    QWidget plain(&top);  // Qt makes the siblings of a native child native too
    QWidget other;
    QWidget native(&other);
    native.setAttribute(Qt::WA_NativeWindow);
    top.resize(200, 100);
    top.show();
    other.show();
    const uint64_t window = TArithmeticFunction::FmxObjectToWnd(&top);
    ASSERT_NE(window, 0u);
    EXPECT_EQ(window, static_cast<uint64_t>(top.winId()));
    EXPECT_EQ(TArithmeticFunction::FmxObjectToWnd(&plain), 0u);
    EXPECT_NE(TArithmeticFunction::FmxObjectToWnd(&native), 0u);
    std::string file;
    testsupport::waitDelivering([&] {
        file = TArithmeticFunction::GetApplicationFileName(window);
        return !file.empty();
    }, 5s);
    EXPECT_EQ(file, platform::currentExecutablePath().string());
    EXPECT_EQ(TArithmeticFunction::GetApplicationFileName(0x7FFFFFF0), "");  // no such window
}

TEST(NativeWindowsOnTheTestWall, WindowsNameTheirProgram) {
    if (std::getenv(kChildMark)) GTEST_SKIP() << "the child's own case";
    testsupport::TestWall wall{1, 1, 1280, 720};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    const auto child = testsupport::runCaseOnDisplay(
        wall.display(), "NativeWindowsOnTheTestWall.ChildFindsItsOwnFile", kChildMark);
    ASSERT_TRUE(child.exitCode) << child.failure;
    EXPECT_EQ(*child.exitCode, 0) << "the child's checks failed (its output is above)";
}

}  // namespace
