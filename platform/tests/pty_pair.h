#pragma once
// A real pseudo-terminal for serial tests: the test holds the master side and
// reads what the code under test writes to the slave device path. The test also
// keeps a slave descriptor open, so the line stays up (and its settings stay
// readable) between the code's opens and closes.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace serialtest {

class PtyPair {
public:
    PtyPair() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        char name[128] = {};
        if (::ptsname_r(master_, name, sizeof name) != 0) return;
        slavePath_ = name;
        slave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        // The slave starts as a cooked terminal; bytes the test sends before the
        // code under test opens the line must arrive unchanged.
        termios t{};
        if (slave_ >= 0 && ::tcgetattr(slave_, &t) == 0) {
            ::cfmakeraw(&t);
            ::tcsetattr(slave_, TCSANOW, &t);
        }
    }
    ~PtyPair() {
        if (slave_ >= 0) ::close(slave_);
        if (master_ >= 0) ::close(master_);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return master_ >= 0 && slave_ >= 0; }
    const std::string& slavePath() const { return slavePath_; }
    int master() const { return master_; }
    // The test's own slave descriptor, for settings termios does not show.
    int slave() const { return slave_; }

    // The slave's settings as the line has them now.
    termios slaveTermios() const {
        termios t{};
        ::tcgetattr(slave_, &t);
        return t;
    }

    // Reads from the master until count bytes came or timeout passed.
    std::vector<uint8_t> readMaster(size_t count, std::chrono::milliseconds timeout) const {
        std::vector<uint8_t> got;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (got.size() < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd entry{master_, POLLIN, 0};
            if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) break;
            uint8_t chunk[4096];
            const ssize_t n = ::read(master_, chunk, std::min(sizeof chunk, count - got.size()));
            if (n > 0) got.insert(got.end(), chunk, chunk + n);
            else if (n == 0 || errno != EAGAIN) break;
        }
        return got;
    }

    // Reads from the master until what came ends with end, or timeout passed;
    // a test sends end after the bytes it checks, so that nothing is missed.
    std::vector<uint8_t> readMasterUntil(const std::vector<uint8_t>& end,
                                         std::chrono::milliseconds timeout) const {
        std::vector<uint8_t> got;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (got.size() < end.size() || !std::equal(end.begin(), end.end(), got.end() - end.size())) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            const auto more = readMaster(1, left);
            if (more.empty()) break;
            got.insert(got.end(), more.begin(), more.end());
        }
        return got;
    }

    bool writeMaster(const std::vector<uint8_t>& bytes) const {
        return ::write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

}  // namespace serialtest
