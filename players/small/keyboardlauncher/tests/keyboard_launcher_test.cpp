#include "players/small/keyboardlauncher/keyboard_launcher.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/files.h"
#include "platform/process.h"
#include "testsupport/scratch.h"
#include "testsupport/wait.h"

namespace keyboardlauncher {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct SplitCase {
    const char* command;
    std::vector<std::string> words;
};

class Split : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Split, GivesTheWordsAsTyped) { EXPECT_EQ(splitCommand(GetParam().command), GetParam().words); }
INSTANTIATE_TEST_SUITE_P(Commands, Split,
                         ::testing::Values(SplitCase{"onboard", {"onboard"}},
                                           SplitCase{"  onboard  -l  Phone ", {"onboard", "-l", "Phone"}},
                                           SplitCase{"\"/opt/my kbd/kbd\" -x \"\"", {"/opt/my kbd/kbd", "-x", ""}},
                                           SplitCase{"kbd $(reboot);x", {"kbd", "$(reboot);x"}},
                                           SplitCase{"", {}}, SplitCase{" \t ", {}}));

// The launcher runs from a folder of its own, where its Config.ini lies; the
// stub keyboard writes its pid and arguments and then stays, as a keyboard does.
class Launcher : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy_file(KEYBOARDLAUNCHER, dir_.path() / "keyboardlauncher");
        fs::create_directory(dir_.path() / "bin");
        writeStub(dir_.path() / "bin" / "onboard");
        writeStub(dir_.path() / "my keyboard");
    }
    void TearDown() override {
        if (stubPid_ > 0) platform::endProcess(stubPid_, 2s);
    }
    void writeStub(const fs::path& path) {
        std::ofstream(path) << "#!/bin/sh\nprintf '%s\\n' $$ \"$@\" > \"" << (dir_.path() / "ran.tmp").string()
                            << "\"\n/bin/mv \"" << (dir_.path() / "ran.tmp").string() << "\" \""
                            << (dir_.path() / "ran").string() << "\"\nexec /bin/sleep 30\n";
        fs::permissions(path, fs::perms::owner_all);
    }
    void writeConfig(const std::string& text) { std::ofstream(dir_.path() / "Config.ini") << text; }

    // Runs the launcher with PATH at the stub folder only; its exit code.
    std::optional<int> run() {
        const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (dir_.path() / "bin").c_str(), 1);
        const auto child = platform::spawnProcess(dir_.path() / "keyboardlauncher", {}, dir_.path());
        ::setenv("PATH", oldPath.c_str(), 1);
        if (!child) return std::nullopt;
        const auto code = platform::waitForChildExit(child.pid, 10s);
        if (!code) platform::endProcess(child.pid, 2s);
        return code;
    }
    // The stub's arguments once it ran; nullopt when it did not within a while.
    std::optional<std::vector<std::string>> stubArguments(std::chrono::milliseconds wait) {
        if (!testsupport::waitFor([&] { return fs::exists(dir_.path() / "ran"); }, wait)) return std::nullopt;
        std::ifstream in(dir_.path() / "ran");
        std::string line;
        std::vector<std::string> words;
        std::getline(in, line);
        stubPid_ = std::atoi(line.c_str());
        while (std::getline(in, line)) words.push_back(line);
        return words;
    }

    testsupport::ScratchDir dir_;
    int stubPid_ = 0;
};

TEST_F(Launcher, StartsTheConfiguredKeyboardAndLeavesItRunning) {
    writeConfig("[KEYBOARD]\nCMD=\"" + (dir_.path() / "my keyboard").string() + "\" \"two words\" --layout\n");
    EXPECT_EQ(run(), 0);
    const auto arguments = stubArguments(10s);
    ASSERT_TRUE(arguments);
    EXPECT_EQ(*arguments, (std::vector<std::string>{"two words", "--layout"}));
    EXPECT_TRUE(platform::isProcessRunning(stubPid_)) << "the keyboard must outlive the launcher";
}

TEST_F(Launcher, WithoutASettingStartsOnboard) {
    for (const char* config : {"", "[OTHER]\nCMD=nothing\n"}) {
        fs::remove(dir_.path() / "ran");
        if (*config) writeConfig(config);
        EXPECT_EQ(run(), 0);
        const auto arguments = stubArguments(10s);
        ASSERT_TRUE(arguments) << config;
        EXPECT_TRUE(arguments->empty());
        platform::endProcess(stubPid_, 2s);
        stubPid_ = 0;
    }
}

TEST_F(Launcher, EndsAllTheSameWhenNothingStarts) {
    for (const std::string& cmd : {"CMD=" + (dir_.path() / "no such keyboard").string(), std::string("CMD="),
                                  std::string("CMD=  ")}) {
        writeConfig("[KEYBOARD]\n" + cmd + "\n");
        EXPECT_EQ(run(), 0) << cmd;
        EXPECT_FALSE(stubArguments(300ms)) << cmd;
    }
}

}  // namespace
}  // namespace keyboardlauncher
