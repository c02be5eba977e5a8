#pragma once
// The host as a picture player meets it: its window and mutex, and its port
// 36963 on 127.0.0.1, where each datagram is seen with its sender so a case
// can answer the player's socket as the host does.
#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/config/host_names.h"
#include "common/net/udp_io.h"
#include "testsupport/fake_peers.h"
#include "testsupport/loopback.h"
#include "testsupport/wait.h"

namespace pictureplayer::testing {

struct Datagram {
    std::vector<uint8_t> bytes;
    sockaddr_in from{};
};

class FakePictureHost {
public:
    FakePictureHost()
        : role_{kHostWindowCaption, kHostMutexName, testsupport::freeUdpPort()}, names_(role_),
          fd_(common::net::openUdpSocket()) {
        bound_ = fd_ && common::net::bindUdp(fd_.get(), "127.0.0.1", 36963);
    }
    bool ok() const { return bound_ && names_.ok(); }

    std::optional<Datagram> next(std::chrono::milliseconds timeout) {
        Datagram d;
        d.bytes.resize(2048);
        int32_t got = -1;
        testsupport::waitFor(
            [&] {
                got = common::net::receiveDatagram(fd_.get(), d.bytes.data(), d.bytes.size(), d.from);
                return got >= 0;
            },
            timeout);
        if (got < 0) return std::nullopt;
        d.bytes.resize(static_cast<size_t>(got));
        return d;
    }
    // The window and mutex go at once, as when the host crashes; the port stays.
    void vanishNames() {
        names_.vanishWindow();
        names_.vanishMutex();
    }
    bool sendTo(const sockaddr_in& to, const std::vector<uint8_t>& bytes) {
        return common::net::sendDatagram(fd_.get(), to, bytes.data(), bytes.size()) == static_cast<int32_t>(bytes.size());
    }

private:
    testsupport::FakePeerRole role_;  // the names only; the port is this object's
    testsupport::FakePeer names_;
    common::net::UniqueFd fd_;
    bool bound_ = false;
};

}  // namespace pictureplayer::testing
