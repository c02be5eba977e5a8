// A local peer of the host's command port (UDP 36963) on a port of its own,
// as the sub-controller (12321) and the control server (12421) are.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/base/message.h"
#include "common/net/udp_server.h"
#include "testsupport/wait.h"

struct HostPortPeer {
    using Bytes = std::vector<uint8_t>;

    HostPortPeer(uint16_t ownComponent, uint16_t port) : component(ownComponent) {
        socket.SetPort_u16p(port);
        EXPECT_TRUE(socket.Open(false, "127.0.0.1"));
    }
    void send(const Bytes& m) { socket.SendBuffer("127.0.0.1", 36963, m.data(), static_cast<int32_t>(m.size())); }
    std::optional<Bytes> receive(std::chrono::milliseconds timeout) {
        Bytes got(70000);
        sockaddr_in from{};
        const int32_t n = socket.ReceiveBuffer(got.data(), static_cast<int32_t>(got.size()), from,
                                               static_cast<uint32_t>(timeout.count()));
        if (n <= 0) return std::nullopt;
        got.resize(static_cast<size_t>(n));
        return got;
    }
    // Logs in as its component until the host answers (28 bytes).
    bool login(uint8_t version = kVersionServerAndPlayers) {
        auto bytes = makeHead(kMainSession, 0, component, kComponentHost, 24, version).bytes();
        bytes[8] = 1;  // ACK
        using namespace std::chrono_literals;
        return testsupport::waitFor([&] {
            send(bytes);
            const auto d = receive(300ms);
            return d && d->size() == 28;
        }, 15s);
    }
    // The first datagram of that main and sub type within the time (with
    // that count in Value_n32 when one is given: a login's own push comes too);
    // others are passed over.
    std::optional<Bytes> waitFor(uint8_t mainType, uint16_t subType, std::chrono::milliseconds within,
                                 std::optional<int32_t> count = std::nullopt) {
        using namespace std::chrono_literals;
        std::optional<Bytes> found;
        testsupport::waitFor([&] {
            const auto d = receive(100ms);
            if (!d || d->size() < 24 || (*d)[9] != mainType || ((*d)[10] | (*d)[11] << 8) != subType) return false;
            if (count && RMessageHead_Head::read(*d)->Value_n32 != *count) return false;
            found = d;
            return true;
        }, within);
        return found;
    }

    uint16_t component;
    TServerSocket_UDP socket;
};
