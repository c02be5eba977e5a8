#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "common/base/arithmetic_function.h"
#include "platform/foreign_window.h"
#include "platform/process.h"
#include "testsupport/scratch.h"
#include "testsupport/test_wall.h"
#include "testsupport/wait.h"

namespace {
using namespace std::chrono_literals;

const std::filesystem::path kChild = X_WINDOW_CHILD;

class ExecuteProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (!wall_.started()) GTEST_SKIP() << wall_.failure();
        ASSERT_EQ(::setenv("DISPLAY", wall_.display().c_str(), 1), 0);
    }
    void TearDown() override {
        for (const int pid : started_) platform::endProcess(pid, 2s);
        testsupport::endProcessesNaming(dir_.path().string());
    }
    uint64_t start(const std::filesystem::path& program, const std::u16string& line) {
        const uint64_t w = TArithmeticFunction::ExecuteEXEFile(program, line);
        if (const auto pid = platform::windowProcessId(w)) started_.push_back(*pid);
        return w;
    }
    std::u16string idFile() const { return u"\"" + (dir_.path() / "ids file.txt").u16string() + u"\""; }

    testsupport::TestWall wall_{1, 1, 800, 600};
    testsupport::ScratchDir dir_;
    std::vector<int> started_;
};

TEST_F(ExecuteProgram, GivesTheStartedProgramsWindowWithItsArgumentsApart) {
    const uint64_t window = start(kChild, idFile() + u" 20c040 10 10 100 80 \"caption=two  words; $(x)\"");
    ASSERT_NE(window, 0u);
    const auto facts = platform::foreignWindowFacts(window);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->caption, "two  words; $(x)") << "one argument, no shell";
    ASSERT_TRUE(facts->pid);
    EXPECT_EQ(TArithmeticFunction::GetHWNDByProcessID(uint32_t(*facts->pid)), window);
    EXPECT_EQ(TArithmeticFunction::GetApplicationFileName(window), kChild);
    EXPECT_TRUE(std::filesystem::exists(dir_.path() / "ids file.txt")) << "the quoted path reached it whole";

    const uint64_t second = start(kChild, idFile() + u" 0000ff 200 10 100 80");
    EXPECT_NE(second, 0u);
    EXPECT_NE(second, window) << "a window the program showed before is not the new one";
}

TEST_F(ExecuteProgram, StartsNothingThatIsNoExecutableOrDoesNotSplit) {
    const auto plain = dir_.path() / "plain.txt";
    std::ofstream(plain) << "#!/bin/sh\n";
    const auto empty = dir_.path() / "empty";
    std::ofstream(empty).flush();
    ::chmod(empty.c_str(), 0755);
    struct Case {
        std::filesystem::path program;
        std::u16string line;
    };
    const Case cases[] = {
        {"", u""},
        {plain, u""},
        {dir_.path(), u""},
        {dir_.path() / "missing", u""},
        {kChild.filename(), idFile() + u" 20c040 10 10 100 80"},  // not a full path
        {kChild, idFile() + u" 20c040 10 10 100 80 \"caption=open"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program.string());
        EXPECT_EQ(start(c.program, c.line), 0u);
    }
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "ids file.txt")) << "a child would have written it";
    EXPECT_EQ(testsupport::endProcessesNaming(dir_.path().string()), 0);
}

TEST_F(ExecuteProgram, AProgramWithoutAWindowGivesZero) {
    EXPECT_EQ(start(kChild, idFile() + u" 20c040 10 10 100 80 unmapped"), 0u);
    EXPECT_EQ(testsupport::endProcessesNaming(dir_.path().string()), 1) << "it was started, and is ended by the test";
    EXPECT_EQ(TArithmeticFunction::GetHWNDByProcessID(0), 0u);
    EXPECT_EQ(TArithmeticFunction::GetHWNDByProcessID(0xffffffffu), 0u);
    EXPECT_EQ(TArithmeticFunction::GetApplicationFileName(0), std::filesystem::path{});
}

}  // namespace
