#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "console/multi/tests/fake_control_server.h"
#include "console/touch/local_info.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/secret_store.h"
#include "testsupport/scratch.h"
#include "testsupport/wait.h"

using namespace std::chrono_literals;

namespace {

std::vector<uint8_t> utf16(std::u16string_view s) {
    std::vector<uint8_t> out;
    for (char16_t c : s) {
        out.push_back(static_cast<uint8_t>(c & 0xFF));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    return out;
}

bool holds(const std::vector<uint8_t>& hay, const std::vector<uint8_t>& needle) {
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

}  // namespace

// The staged program, from a copy of its own tree, against a control server
// on the system's fixed port (free inside the tests' own network).
TEST(TouchProgram, ARestartedCopyLogsInByItselfWithTheStoredPassword) {
    if (!std::getenv("WALL_IN_NETNS")) GTEST_SKIP() << "needs the fixed port, free only in the tests' own network";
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
        platform::SecretStore secrets(platform::SecretStore::defaultKeyFile());
        ASSERT_EQ(console::touch::saveLocalInfo(tree / "Local.ifm",
                                                {console::touch::kDefaultPort, "127.0.0.1", u"admin", password}, secrets),
                  0);
    }
    const auto child = platform::spawnProcess(tree / "touchconsole", {";Restart;127.0.0.1;admin;"}, tree);
    ::unsetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(child);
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
    const auto cmdline = platform::readFile("/proc/" + std::to_string(child.pid) + "/cmdline", 1 << 16).bytes;
    platform::endProcess(child.pid, 10s);
    ASSERT_TRUE(loggedIn);
    EXPECT_TRUE(ready);
    EXPECT_TRUE(holds(server->logins()[0], utf16(password)));
    const std::string plain(password.begin(), password.end());
    EXPECT_FALSE(holds(cmdline, {plain.begin(), plain.end()}));
    EXPECT_FALSE(cmdline.empty());
}
