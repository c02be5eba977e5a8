/*
 * Runs the staged touchconsole as a real process and checks that a restarted copy logs in by
 * itself while its command line never shows the password. Each case enters a private network so
 * that a fake control server can take the fixed port, then copies the staged tree and saves a
 * login in the copy. XDG_CONFIG_HOME has to point into the scratch directory before the secret
 * store is opened and the program started. The outcome is read from the logins and messages the
 * server recorded and from /proc.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "console/multi/tests/fake_control_server.h"
#include "console/touch/local_info.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/secret_store.h"
#include "testsupport/private_network.h"
#include "testsupport/scratch.h"
#include "testsupport/wait.h"

using namespace std::chrono_literals;

namespace {

// Puts the low byte of each code unit first, so u"St" becomes 53 00 74 00. This is the form in
// which the password is looked for in a login message.
std::vector<uint8_t> utf16(std::u16string_view s) {
    std::vector<uint8_t> out;
    for (char16_t c : s) {
        out.push_back(static_cast<uint8_t>(c & 0xFF));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    return out;
}

// True if needle occurs in hay as one unbroken run of bytes. An empty hay never holds anything, so
// a check that something is absent means little unless hay is known to have content.
bool holds(const std::vector<uint8_t>& hay, const std::vector<uint8_t>& needle) {
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

// The staged tree copied, and a last login to the fake whose password only
// the sealed store holds.
struct RestartRig {
    RestartRig() {
        // Working on a copy keeps the staged tree free of the saved Local.ifm. It also gives the
        // program a path of its own, by which otherCopy knows it.
        std::filesystem::copy(std::filesystem::path(WALL_STAGE_DIR) / "Touch", tree,
                              std::filesystem::copy_options::recursive);
        ::setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
        platform::SecretStore secrets(platform::SecretStore::defaultKeyFile());
        // A constructor cannot use ASSERT_EQ, so the result is kept in saved for the case to check
        // before it starts the program.
        saved = console::touch::saveLocalInfo(tree / "Local.ifm",
                                              {console::touch::kDefaultPort, "127.0.0.1", u"admin", password}, secrets) == 0;
    }
    // The variable stays set for the life of the rig, so it is still in place whenever start is
    // called.
    ~RestartRig() { ::unsetenv("XDG_CONFIG_HOME"); }
    platform::SpawnResult start() {
        return platform::spawnProcess(tree / "touchconsole", {";Restart;127.0.0.1;admin;"}, tree);
    }
    // Another running copy of the program of this tree than `not`.
    std::optional<int> otherCopy(int notPid) const {
        std::error_code ec;
        // The exe links in /proc hold resolved paths, so a symlink anywhere in the scratch path
        // would otherwise make the comparison below fail.
        const auto program = std::filesystem::canonical(tree / "touchconsole", ec);
        DIR* proc = ::opendir("/proc");
        if (!proc) return std::nullopt;
        std::optional<int> found;
        while (dirent* e = ::readdir(proc)) {
            const int pid = std::atoi(e->d_name);
            // atoi gives 0 for entries such as "self" or "meminfo", so only process directories
            // get past this line.
            if (pid <= 0 || pid == notPid) continue;
            // Reading the link fails if the process has just ended or may not be inspected; ec
            // then makes the scan pass over it.
            const auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
            if (!ec && exe == program) found = pid;
        }
        ::closedir(proc);
        return found;
    }
    testsupport::ScratchDir dir;
    // Must stay below dir, whose path its initialiser uses.
    std::filesystem::path tree = dir.path() / "Touch";
    std::u16string password = u"Stored-Secret-77";
    bool saved = false;
};

// Builds a message that is nothing but a head: the size passed in is that of the head itself.
std::vector<uint8_t> hostMessage(uint8_t mainType, uint16_t subType) {
    return makeHead(mainType, subType, kComponentControlServer, kComponentTouchConsole, kMessageHeadSize).bytes();
}

}  // namespace

// The staged program, from a copy of its own tree, against a control server
// on the system's fixed port.
TEST(TouchProgram, ARestartedCopyLogsInByItselfWithTheStoredPassword) {
    // A network of the case's own, where the fixed port is free whatever runs beside it.
    std::string why;
    if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
    std::unique_ptr<console_test::FakeControlServer> server;
    try {
        server = std::make_unique<console_test::FakeControlServer>(console::touch::kDefaultPort);
    } catch (const std::exception&) {
        GTEST_SKIP() << "the fixed port is taken";
    }
    console_test::FakeReply reply;
    reply.touch = true;
    server->setReply(reply);

    testsupport::ScratchDir dir;
    const auto tree = dir.path() / "Touch";
    std::filesystem::copy(std::filesystem::path(WALL_STAGE_DIR) / "Touch", tree,
                          std::filesystem::copy_options::recursive);
    ::setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
    const std::u16string password = u"Stored-Secret-77";
    {
        // The inner block ends this store's life before the program is started.
        platform::SecretStore secrets(platform::SecretStore::defaultKeyFile());
        ASSERT_EQ(console::touch::saveLocalInfo(tree / "Local.ifm",
                                                {console::touch::kDefaultPort, "127.0.0.1", u"admin", password}, secrets),
                  0);
    }
    const auto child = platform::spawnProcess(tree / "touchconsole", {";Restart;127.0.0.1;admin;"}, tree);
    ::unsetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(child);
    // The waits only set flags. An ASSERT at this point would return from the case and leave the
    // child running, so the checks come after endProcess.
    const bool loggedIn = testsupport::waitFor([&] { return !server->logins().empty(); }, 60s);
    const bool ready = loggedIn && testsupport::waitFor(
                                       [&] {
                                           for (const auto& m : server->received()) {
                                               const auto h = RMessageHead_Head::read(m);
                                               if (h && h->MainType_e8 == kMainSession && h->SubType_e16 == 4) return true;
                                           }
                                           return false;
                                       },
                                       30s);
    // The entry in /proc goes away with the process, so the command line is read before the child
    // is ended.
    const auto cmdline = platform::readFile("/proc/" + std::to_string(child.pid) + "/cmdline", 1 << 16).bytes;
    platform::endProcess(child.pid, 10s);
    ASSERT_TRUE(loggedIn);
    EXPECT_TRUE(ready);
    EXPECT_TRUE(holds(server->logins()[0], utf16(password)));
    // The password is plain ASCII, so narrowing each unit loses nothing and gives the bytes a
    // command line would show.
    const std::string plain(password.begin(), password.end());
    EXPECT_FALSE(holds(cmdline, {plain.begin(), plain.end()}));
    // An empty read would have passed the check above without proving anything.
    EXPECT_FALSE(cmdline.empty());
}

// The host asks the running console for a restart: a new copy starts with the
// address and the user on its command line, never the password, ends the old
// one and logs in by itself.
TEST(TouchProgram, ARestartFromTheHostStartsANewCopyThatLogsInByItself) {
    // A network of the case's own, where the fixed port is free whatever runs beside it.
    std::string why;
    if (!testsupport::enterPrivateNetwork(&why)) GTEST_SKIP() << why;
    std::unique_ptr<console_test::FakeControlServer> server;
    try {
        server = std::make_unique<console_test::FakeControlServer>(console::touch::kDefaultPort);
    } catch (const std::exception&) {
        GTEST_SKIP() << "the fixed port is taken";
    }
    console_test::FakeReply reply;
    reply.touch = true;
    server->setReply(reply);
    RestartRig rig;
    ASSERT_TRUE(rig.saved);
    const auto first = rig.start();
    ASSERT_TRUE(first);
    // Waits until the server has seen at least this many logins and as many ready messages. Both
    // counts run from the start of the case, so the new copy is awaited with 2, not 1.
    const auto ready = [&](size_t logins) {
        return testsupport::waitFor(
            [&] {
                if (server->logins().size() < logins) return false;
                size_t readies = 0;
                for (const auto& m : server->received()) {
                    const auto h = RMessageHead_Head::read(m);
                    if (h && h->MainType_e8 == kMainSession && h->SubType_e16 == 4) ++readies;
                }
                return readies >= logins;
            },
            60s);
    };
    const bool firstReady = ready(1);
    std::optional<int> second;
    // Each later step depends on the one before it. A failure falls through to the endProcess
    // calls instead of returning with a program still running.
    if (firstReady) {
        // The window took the link's messages before the link said it was ready.
        EXPECT_TRUE(server->push(hostMessage(2, 545)));
        // The assignment inside the condition keeps the pid that was found; second stays empty if
        // the time runs out.
        testsupport::waitFor([&] { return (second = rig.otherCopy(first.pid)).has_value(); }, 30s);
    }
    const bool secondReady = second && ready(2);
    const bool oldEnded = second && testsupport::waitFor([&] { return !platform::isProcessRunning(first.pid); }, 30s);
    const auto cmdline =
        second ? platform::readFile("/proc/" + std::to_string(*second) + "/cmdline", 1 << 16).bytes : std::vector<uint8_t>{};
    if (second) platform::endProcess(*second, 10s);
    platform::endProcess(first.pid, 10s);
    ASSERT_TRUE(firstReady);
    ASSERT_TRUE(second) << "no new copy started";
    EXPECT_TRUE(oldEnded);
    EXPECT_TRUE(secondReady);
    const std::string mark = ";Restart;127.0.0.1;admin;";
    // Finding the mark also proves that the command line was really read, which gives the two
    // checks for the password's absence their weight.
    EXPECT_TRUE(holds(cmdline, {mark.begin(), mark.end()}));
    const std::string plain(rig.password.begin(), rig.password.end());
    EXPECT_FALSE(holds(cmdline, {plain.begin(), plain.end()}));
    EXPECT_FALSE(holds(cmdline, utf16(rig.password)));
    EXPECT_TRUE(holds(server->logins().back(), utf16(rig.password)));
}
