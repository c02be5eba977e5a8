// The staged screencaster as it runs, from a copy of the staged tree in a
// network of the test's own: one copy per desktop, the restart taking over,
// and the stored receiver logged in to at start through the real castreceiver.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/presence.h"
#include "platform/process.h"
#include "sharing/protocol/share_protocol.h"
#include "sharing/sender/screencaster/screencaster_program.h"
#include "sharing/sender/system_basic_info.h"
#include "testsupport/fake_peers.h"
#include "testsupport/private_network.h"
#include "testsupport/scratch.h"
#include "testsupport/wait.h"

namespace screencaster {
namespace {

using namespace std::chrono_literals;
using testsupport::waitFor;

constexpr uint64_t kHostId = 0x0000123456789ABCull;

class StagedScreencaster : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
        tree_ = std::make_unique<testsupport::ScratchTree>();
        if (!std::filesystem::exists(program())) GTEST_SKIP() << "not staged: " << program();
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    void TearDown() override {
        for (int pid : pids_) platform::endProcess(pid, 3s);
        if (tree_) testsupport::endProcessesRunningFrom(tree_->path());
    }
    std::filesystem::path program() const { return tree_->path() / "Bin/QWV/screencaster"; }
    std::filesystem::path logOf(int n) const { return tree_->path() / ("screencaster-" + std::to_string(n) + ".log"); }

    // Started with its diagnostics in a file of its own, so a case can read
    // what it said.
    int start(const std::vector<std::string>& arguments, const std::filesystem::path& program) {
        const auto log = logOf(int(pids_.size()));
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int kept = ::dup(2);
        ::dup2(fd, 2);
        const auto r = platform::spawnProcess(program, arguments, program.parent_path());
        ::dup2(kept, 2);
        ::close(kept);
        ::close(fd);
        if (r) pids_.push_back(r.pid);
        return r.pid;
    }
    int start(const std::vector<std::string>& arguments = {}) { return start(arguments, program()); }
    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static bool nameHeld() { return platform::mutexExists(kInstanceName); }

    std::unique_ptr<testsupport::ScratchTree> tree_;
    std::vector<int> pids_;
};

TEST_F(StagedScreencaster, ASecondCopyEndsAtOnceAndTheFirstKeepsTheName) {
    const int first = start();
    ASSERT_GT(first, 0);
    ASSERT_TRUE(waitFor(nameHeld, 30s)) << read(logOf(0));
    const int second = start();
    ASSERT_GT(second, 0);
    const auto code = platform::waitForChildExit(second, 30s);
    ASSERT_TRUE(code.has_value()) << "the second copy ends by itself";
    EXPECT_EQ(*code, 0);
    EXPECT_TRUE(platform::isProcessRunning(first));
    EXPECT_TRUE(nameHeld()) << "the first copy keeps the name";
}

TEST_F(StagedScreencaster, ARestartEndsTheFirstAndTakesTheName) {
    const int first = start();
    ASSERT_GT(first, 0);
    ASSERT_TRUE(waitFor(nameHeld, 30s)) << read(logOf(0));
    const int second = start({kRestartMark});
    ASSERT_GT(second, 0);
    ASSERT_TRUE(waitFor([&] { return !platform::isProcessRunning(first); }, 30s)) << "the restart ends the first";
    // The first is gone, so the name held now is the new copy's.
    EXPECT_TRUE(waitFor(nameHeld, 30s));
    EXPECT_TRUE(platform::isProcessRunning(second));
    EXPECT_EQ(read(logOf(1)).find("still held"), std::string::npos) << read(logOf(1));
}

TEST_F(StagedScreencaster, ARestartGoesOnAfterItsTriesWhenTheNameStaysHeld) {
    // Held by this test, which the restart does not end.
    auto held = platform::NamedMutex::claim(kInstanceName);
    ASSERT_TRUE(held.has_value());
    const int copy = start({kRestartMark});
    ASSERT_GT(copy, 0);
    EXPECT_TRUE(waitFor([&] { return read(logOf(0)).find("still held after 101 tries") != std::string::npos; }, 30s))
        << read(logOf(0));
    EXPECT_TRUE(platform::isProcessRunning(copy)) << "it goes on";
}

TEST_F(StagedScreencaster, TheStoredReceiverIsLoggedInToAtStart) {
    const auto castreceiver = tree_->path() / "Bin/QWV/castreceiver";
    if (!std::filesystem::exists(castreceiver)) GTEST_SKIP() << "not staged: " << castreceiver;
    testsupport::FakePeer host(testsupport::fakeHostRole());
    ASSERT_TRUE(host.ok());
    const auto receiver = platform::spawnProcess(castreceiver, {"KWX_ShareReceiver;" + std::to_string(kHostId) + ";"});
    ASSERT_TRUE(receiver);
    pids_.push_back(receiver.pid);
    ASSERT_TRUE(waitFor([&] { return !host.received().empty(); }, 30s)) << "the receiver's first heartbeat";

    sender::RLocalConfigInfo settings;
    const std::u16string name = u"Caster One", address = u"127.0.0.1";
    std::copy(name.begin(), name.end(), settings.Name_ac16.begin());
    std::copy(address.begin(), address.end(), settings.ServerIP_ac16.begin());
    {
        const auto bytes = sender::encodeLocalConfigInfo(settings);
        std::ofstream out(tree_->path() / "Bin/QWV" / sender::kConfigFileName, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    ASSERT_GT(start(), 0);
    const bool listed = waitFor(
        [&] {
            for (const auto& message : host.received())
                if (auto list = sharing::RMessage_SharerList::read(message))
                    for (const auto& entry : list->Entries)
                        if (entry.Name == name && entry.Address_u32 != 0) return true;
            return false;
        },
        40s);
    EXPECT_TRUE(listed) << "the receiver lists the logged-in sender by its stored name\n" << read(logOf(0));
}

}  // namespace
}  // namespace screencaster
