// The real player on a real X server opens no message bus: Qt's X11 platform
// would ask the session bus about accessibility at start, and with no bus
// address set the bus library forks a child to launch one, which can hang in
// a threaded process and outlive the host.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/process.h"
#include "testsupport/scratch.h"
#include "testsupport/test_wall.h"

namespace pictureplayer {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A bus that only listens: a connection waiting on it shows who went for it.
class ListeningBus {
public:
    explicit ListeningBus(const fs::path& path) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
        ok_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd_, 4) == 0;
    }
    ~ListeningBus() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return ok_; }
    bool wasCalled() const {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, 0) == 1;
    }

private:
    int fd_;
    bool ok_ = false;
};

// The variables this case sets, as they were.
class KeptEnvironment {
public:
    explicit KeptEnvironment(std::initializer_list<const char*> names) {
        for (const char* n : names) {
            const char* v = std::getenv(n);
            kept_.push_back({n, v ? std::optional<std::string>(v) : std::nullopt});
        }
    }
    ~KeptEnvironment() {
        for (const auto& [name, value] : kept_) {
            if (value) ::setenv(name, value->c_str(), 1);
            else ::unsetenv(name);
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> kept_;
};

TEST(PictureBus, APlayerOnTheWallOpensNoSessionBus) {
    testsupport::TestWall wall(1, 1, 640, 480);
    if (!wall.started()) GTEST_SKIP() << wall.failure();
    testsupport::ScratchDir dir;
    const fs::path socket = dir.path() / "bus";
    ListeningBus bus(socket);
    ASSERT_TRUE(bus.ok()) << std::strerror(errno);
    KeptEnvironment kept({"DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS"});
    ::setenv("DISPLAY", wall.display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket.string()).c_str(), 1);
    // No such viewer and no such picture: the player starts its application and ends.
    const std::string line = "kwxImageShower_77;12345;" + (dir.path() / "none.png").string() + ";1;2;";
    const auto player = platform::spawnProcess(PICTUREPLAYER, {line}, fs::path(PICTUREPLAYER).parent_path());
    ASSERT_TRUE(player);
    const auto exit = platform::waitForChildExit(player.pid, 60s);
    if (!exit) platform::endProcess(player.pid, 2s);
    ASSERT_TRUE(exit) << "the player did not end";
    EXPECT_FALSE(bus.wasCalled()) << "the player connected to the session bus";
}

}  // namespace
}  // namespace pictureplayer
