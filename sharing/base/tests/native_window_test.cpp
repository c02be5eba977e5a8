#include <gtest/gtest.h>

#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "platform/process.h"
#include "sharing/base/arithmetic_function.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"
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
    // The X platform's session bus library keeps a buffer to the end; our own
    // leaks still count in the child.
    testsupport::ScratchDir dir;
    std::ofstream(dir.path() / "lsan.supp") << "leak:libdbus-1.so\n";
    ::setenv(kChildMark, "1", 1);
    ::setenv("DISPLAY", wall.display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("LSAN_OPTIONS", ("suppressions=" + (dir.path() / "lsan.supp").string()).c_str(), 1);
    const auto child = platform::spawnProcess(platform::currentExecutablePath(),
                                              {"--gtest_filter=NativeWindowsOnTheTestWall.ChildFindsItsOwnFile"});
    for (const char* name : {kChildMark, "DISPLAY", "QT_QPA_PLATFORM", "LSAN_OPTIONS"}) ::unsetenv(name);
    ASSERT_TRUE(child) << platform::errorText(child.error);
    const auto code = platform::waitForChildExit(child.pid, 60s);
    if (!code) platform::endProcess(child.pid, 2s);
    ASSERT_TRUE(code) << "the child did not end in time";
    EXPECT_EQ(*code, 0) << "the child's checks failed (its output is above)";
}

}  // namespace
