#pragma once
// The host as a process: started from a scratch copy of the staged tree,
// inside a network namespace of the test's own, with a stand-in control server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/config/host_names.h"
#include "platform/process.h"
#include "testsupport/private_network.h"
#include "testsupport/scratch.h"

class HostProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        using namespace std::filesystem;
        std::string why;
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
        copy_file(CONTROLSERVER_STANDIN, tree_.path() / kControlServerProgram, copy_options::overwrite_existing);
        // The host would start it: its dialog would cover the wall's pixels and
        // its desktop would join the receiver's sharers. The cases about it
        // put it back with stageScreencaster().
        std::filesystem::remove(tree_.path() / kScreencasterProgram);
    }
    void TearDown() override {
        using namespace std::chrono_literals;
        for (int pid : started_) platform::endProcess(pid, 5s);
        testsupport::endProcessesRunningFrom(tree_.path());  // what the hosts started
        if (ownConfig_) {
            if (oldConfig_) ::setenv("XDG_CONFIG_HOME", oldConfig_->c_str(), 1);
            else ::unsetenv("XDG_CONFIG_HOME");
        }
    }
    // The hosts started from here keep their secret key in the scratch tree's
    // config folder, not the user's; the old setting comes back at the end.
    void useOwnConfigFolder() {
        if (!ownConfig_)
            if (const char* before = std::getenv("XDG_CONFIG_HOME")) oldConfig_ = before;
        ownConfig_ = true;
        ::setenv("XDG_CONFIG_HOME", (tree_.path() / "config").c_str(), 1);
    }
    void writeConfig(const std::string& text) {
        std::filesystem::create_directories(tree_.path() / "Config");
        std::ofstream(tree_.path() / "Config/SysCfg.ini") << text;
    }
    void stageScreencaster() {
        using namespace std::filesystem;
        copy_file(testsupport::stagedTree() / kScreencasterProgram, tree_.path() / kScreencasterProgram,
                  copy_options::overwrite_existing);
    }
    int startHost() {
        const auto host = platform::spawnProcess(tree_.path() / "wallhost", {});
        EXPECT_TRUE(host);
        started_.push_back(host.pid);
        return host.pid;
    }

    testsupport::ScratchTree tree_;
    std::vector<int> started_;

private:
    bool ownConfig_ = false;
    std::optional<std::string> oldConfig_;
};
