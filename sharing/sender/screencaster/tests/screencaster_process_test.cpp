// The staged screencaster as it runs, from a copy of the staged tree in a
// network of the test's own: one copy per desktop, the restart taking over
// (also the one a new definition in the dialog asks for), and the stored
// receiver logged in to at start through the real castreceiver.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foreign_window.h"
#include "platform/input_injection.h"
#include "platform/key_observer.h"
#include "platform/presence.h"
#include "platform/process.h"
#include "common/base/message.h"
#include "sharing/protocol/share_protocol.h"
#include "sharing/sender/screencaster/screencaster_program.h"
#include "sharing/sender/system_basic_info.h"
#include "testsupport/child_case.h"
#include "testsupport/fake_peers.h"
#include "testsupport/private_network.h"
#include "testsupport/scratch.h"
#include "testsupport/test_wall.h"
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
        tree_ = std::make_unique<testsupport::ScratchTree>(testsupport::ScratchTree::Sender::With);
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

// Runs as the child of ADefinitionChangedInTheDialogRestartsTheProgram, on its
// test wall (which has no tray, so the dialog shows at start).
constexpr const char* kRestartChildMark = "WALL_SCREENCASTER_RESTART_CHILD";

TEST(StagedRestart, ADefinitionChangedInTheDialogRestartsTheProgram) {
    testsupport::TestWall wall{1, 1, 1920, 1080};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    testsupport::expectCaseOnDisplayPasses(wall.display(), "StagedScreencaster.ChildDefinitionRestart", kRestartChildMark,
                                           150s);
}

// A left click at a place of the desktop, as the presenter's mouse gives it.
void clickAt(int x, int y) {
    platform::injectPointerMove(x, y);
    platform::injectPointerButton(platform::PointerButton::Left, true);
    platform::injectPointerButton(platform::PointerButton::Left, false);
}

TEST_F(StagedScreencaster, ChildDefinitionRestart) {
    if (!std::getenv(kRestartChildMark)) GTEST_SKIP() << "runs as the child of ADefinitionChangedInTheDialog...";
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    const int first = start();
    ASSERT_GT(first, 0);
    ASSERT_TRUE(waitFor(nameHeld, 30s)) << read(logOf(0));
    // The dialog, once it is painted: its OK button differs from the dialog's face.
    uint64_t dialog = 0;
    std::optional<platform::WindowRect> at;
    ASSERT_TRUE(waitFor(
        [&] {
            for (uint64_t w : platform::windowsOfProcess(first)) {
                const auto facts = platform::foreignWindowFacts(w);
                if (facts && facts->caption == "桌面分享器 - 配置") dialog = w, at = facts->rect;
            }
            const auto picture = dialog ? platform::captureForeignWindow(dialog) : std::nullopt;
            if (!picture || picture->width < 320 || picture->height < 260) return false;
            const uint32_t face = picture->pixels[5];
            for (int x = 222; x < 303; ++x)
                if (picture->pixels[size_t(244) * picture->width + x] != face) return true;
            return false;
        },
        30s))
        << "the dialog shows at start where the desktop has no tray\n" << read(logOf(0));
    clickAt(at->left + 120, at->top + 112);  // "清晰度优先"
    clickAt(at->left + 262, at->top + 244);  // "确定"
    ASSERT_TRUE(waitFor([&] { return !platform::isProcessRunning(first); }, 30s)) << "the new copy ends this one";
    const auto program = std::filesystem::weakly_canonical(this->program());
    const auto restarted = [&] {
        for (int pid : testsupport::processesRunningFrom(tree_->path())) {
            std::error_code ec;
            if (pid != first && std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec) == program)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(waitFor([&] { return restarted() && nameHeld(); }, 30s)) << "a new copy holds the name";
    sender::TSystemBasicInfo saved(tree_->path() / "Bin/QWV");
    EXPECT_EQ(saved.LocalConfigInfo_rp().DefinitionFirst_b8, 1) << "saved before the restart";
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

// With the receiver and the fake host it reports to, and a settings file
// beside the copy's program.
class StagedWithReceiver : public StagedScreencaster {
protected:
    void SetUp() override {
        StagedScreencaster::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        const auto castreceiver = tree_->path() / "Bin/QWV/castreceiver";
        if (!std::filesystem::exists(castreceiver)) GTEST_SKIP() << "not staged: " << castreceiver;
        host_ = std::make_unique<testsupport::FakePeer>(testsupport::fakeHostRole());
        ASSERT_TRUE(host_->ok());
        const auto receiver =
            platform::spawnProcess(castreceiver, {"KWX_ShareReceiver;" + std::to_string(kHostId) + ";"});
        ASSERT_TRUE(receiver);
        pids_.push_back(receiver.pid);
        ASSERT_TRUE(waitFor([&] { return !host_->received().empty(); }, 30s)) << "the receiver's first heartbeat";
    }
    void store(const std::u16string& name, const std::u16string& address) {
        sender::RLocalConfigInfo settings;
        std::copy(name.begin(), name.end(), settings.Name_ac16.begin());
        std::copy(address.begin(), address.end(), settings.ServerIP_ac16.begin());
        const auto bytes = sender::encodeLocalConfigInfo(settings);
        std::ofstream out(tree_->path() / "Bin/QWV" / sender::kConfigFileName, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // The receiver's list at the host names the sender with a live control connection.
    bool listed(const std::u16string& name) {
        for (const auto& message : host_->received())
            if (auto list = sharing::RMessage_SharerList::read(message))
                for (const auto& entry : list->Entries)
                    if (entry.Name == name && entry.Address_u32 != 0) return true;
        return false;
    }
    size_t hotKeysAtHost() {
        size_t n = 0;
        for (const auto& message : host_->received())
            if (auto head = RMessageHead_Head::read(message))
                if (head->SubType_e16 == sharing::kSubSenderToHost && head->Recevier_e16 == kComponentHost) ++n;
        return n;
    }
    std::unique_ptr<testsupport::FakePeer> host_;
};

// Runs as the child of TheHotKeyOnTheDesktopSendsThroughTheReceiverToTheHost,
// on its test wall, so that nothing of this process holds a display that ends
// before it does.
constexpr const char* kChildMark = "WALL_SCREENCASTER_KEY_CHILD";

TEST(StagedHotKey, TheHotKeyOnTheDesktopSendsThroughTheReceiverToTheHost) {
    testsupport::TestWall wall{1, 1, 1920, 1080};
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    testsupport::expectCaseOnDisplayPasses(wall.display(), "StagedWithReceiver.ChildHotKey", kChildMark, 150s);
}

TEST_F(StagedWithReceiver, ChildHotKey) {
    if (!std::getenv(kChildMark)) GTEST_SKIP() << "runs as the child of TheHotKeyOnTheDesktopSends...";
    store(u"Keyed", u"127.0.0.1");  // the default hot key: Up, no modifiers
    ASSERT_GT(start(), 0);
    ASSERT_TRUE(waitFor([&] { return listed(u"Keyed"); }, 40s)) << read(logOf(0));
    EXPECT_EQ(read(logOf(0)).find("no key observer"), std::string::npos) << read(logOf(0));
    EXPECT_EQ(hotKeysAtHost(), 0u);
    // The observer may have started after the login: press until one arrives.
    const bool sent = waitFor(
        [&] {
            platform::injectVirtualKey(38, true);
            platform::injectVirtualKey(38, false);
            return waitFor([&] { return hotKeysAtHost() > 0; }, 2s);
        },
        40s);
    EXPECT_TRUE(sent) << "an Up released on the desktop reaches the host\n" << read(logOf(0));
    // Another key sends nothing: Down, then Up, give one message, in order
    // on the one connection.
    const size_t after = hotKeysAtHost();
    platform::injectVirtualKey(40, true);
    platform::injectVirtualKey(40, false);
    platform::injectVirtualKey(38, true);
    platform::injectVirtualKey(38, false);
    EXPECT_TRUE(waitFor([&] { return hotKeysAtHost() > after; }, 30s));
    EXPECT_EQ(hotKeysAtHost(), after + 1) << "Down sent nothing";
}

TEST(VirtualKeys, KeysymsGoBackToTheKeysTheSettingsKeep) {
    const uint8_t keys[] = {37, 38, 39, 40, 112, 118, 123, 160, 161, 162, 163, 'A', '7'};
    for (uint8_t vk : keys) {
        const auto keysym = platform::keysymOfVirtualKey(vk);
        ASSERT_TRUE(keysym.has_value()) << int(vk);
        EXPECT_EQ(platform::virtualKeyOfKeysym(*keysym), vk) << int(vk);
    }
    EXPECT_FALSE(platform::virtualKeyOfKeysym(0).has_value());
}

TEST_F(StagedWithReceiver, TheStoredReceiverIsLoggedInToAtStart) {
    store(u"Caster One", u"127.0.0.1");
    ASSERT_GT(start(), 0);
    EXPECT_TRUE(waitFor([&] { return listed(u"Caster One"); }, 40s))
        << "the receiver lists the logged-in sender by its stored name\n" << read(logOf(0));
}

}  // namespace
}  // namespace screencaster
