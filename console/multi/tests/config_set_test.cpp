#include "console/multi/config_set.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/base/arithmetic_function.h"
#include "platform/ini.h"
#include "platform/process.h"
#include "testsupport/file_rights.h"
#include "testsupport/scratch.h"

namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ConfigSet, AnyNonZeroModeIsSwapAndTheNextChangeWritesOneOrZero) {
    testsupport::ScratchDir dir;
    fs::create_directories(dir.path() / "Config");
    std::ofstream(dir.path() / "Config/Config.ini") << "[Other]\nA=1\n[CONTROLVALUE]\nVSM=7\n";
    console::TConfigSet set(dir.path());
    EXPECT_TRUE(set.ViewerSwitchMode_b8p());
    platform::IniFile ini(dir.path() / "Config/Config.ini");
    set.SetViewerSwitchMode_b8p(false);
    EXPECT_EQ(ini.ReadString("CONTROLVALUE", "VSM", "?"), "0");
    set.SetViewerSwitchMode_b8p(true);
    EXPECT_EQ(ini.ReadString("CONTROLVALUE", "VSM", "?"), "1");
    EXPECT_EQ(ini.ReadString("Other", "A", "?"), "1") << "other lines are kept";
    EXPECT_TRUE(console::TConfigSet(dir.path()).ViewerSwitchMode_b8p());
}

TEST(ConfigSet, WithoutAFileDragsAndSwitchingCreatesSectionAndKey) {
    testsupport::ScratchDir dir;
    console::TConfigSet set(dir.path());
    EXPECT_FALSE(set.ViewerSwitchMode_b8p());
    EXPECT_FALSE(fs::exists(dir.path() / "Config/Config.ini"));
    set.SetViewerSwitchMode_b8p(true);
    EXPECT_NE(readText(dir.path() / "Config/Config.ini").find("[CONTROLVALUE]"), std::string::npos);
    EXPECT_EQ(platform::IniFile(dir.path() / "Config/Config.ini").ReadString("CONTROLVALUE", "VSM", "?"), "1");
}

TEST(ConfigSet, AnUnwritableFolderKeepsTheModeForTheRun) {
    testsupport::ScratchDir dir;
    fs::create_directories(dir.path() / "Config");
    ::chmod((dir.path() / "Config").c_str(), 0500);
    testsupport::ObeyFileModes obey;
    if (!obey.holds()) GTEST_SKIP() << "file modes cannot be obeyed here";
    console::TConfigSet set(dir.path());
    set.SetViewerSwitchMode_b8p(true);
    EXPECT_TRUE(set.ViewerSwitchMode_b8p());
    EXPECT_FALSE(fs::exists(dir.path() / "Config/Config.ini"));
    set.SetViewerSwitchMode_b8p(false);
    EXPECT_FALSE(set.ViewerSwitchMode_b8p());
}

// The child half of the next case: writes its id where it is told.
TEST(ConfigSet, ChildWritesItsId) {
    const char* out = std::getenv("CONSOLE_ID_OUT");
    if (!out) GTEST_SKIP() << "run by LocalIdIsTheSameInEveryProcess";
    testsupport::ScratchDir dir;
    std::ofstream(out) << console::TConfigSet(dir.path()).ID_u64p();
}

TEST(ConfigSet, LocalIdIsTheSameInEveryProcess) {
    testsupport::ScratchDir dir;
    std::vector<std::string> ids;
    for (int i = 0; i < 2; ++i) {
        const fs::path out = dir.path() / ("id" + std::to_string(i));
        ::setenv("CONSOLE_ID_OUT", out.c_str(), 1);
        const auto child =
            platform::spawnProcess(platform::currentExecutablePath(), {"--gtest_filter=ConfigSet.ChildWritesItsId"});
        ::unsetenv("CONSOLE_ID_OUT");
        ASSERT_TRUE(child);
        ASSERT_EQ(platform::waitForChildExit(child.pid, std::chrono::seconds(60)), 0);
        ids.push_back(readText(out));
    }
    ASSERT_FALSE(ids[0].empty());
    EXPECT_EQ(ids[0], ids[1]);
    EXPECT_EQ(ids[0], std::to_string(TArithmeticFunction::CreateLocalID(TArithmeticFunction::GetNetCardMac(0))));
    EXPECT_NE(ids[0], "0");
}

}  // namespace
