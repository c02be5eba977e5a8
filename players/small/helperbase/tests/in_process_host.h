#pragma once
// The host as a helper's in-process tests see it: a plain socket on a free
// port the helper's link sends to. It learns the link's address from what
// arrives and sends the host's commands back there.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/base/message.h"
#include "testsupport/loopback.h"
#include "testsupport/wait.h"

namespace helper::testing {

class InProcessHost {
public:
    using Bytes = std::vector<uint8_t>;

    uint16_t port() const { return socket_.port(); }

    // Turns the event loop until the next report of that sub-type comes.
    std::optional<Bytes> nextReport(uint16_t subType, std::chrono::milliseconds timeout) {
        std::optional<Bytes> got;
        testsupport::waitFor([&] {
            QCoreApplication::processEvents();
            sockaddr_in from{};
            auto d = socket_.receive(std::chrono::milliseconds(20), &from);
            if (!d) return false;
            link_ = from;
            const auto head = RMessageHead_Head::read(*d);
            if (!head || head->SubType_e16 != subType) return false;
            got = std::move(d);
            return true;
        }, timeout);
        return got;
    }

    // A host command to the helper (component), at the link's address.
    void send(uint16_t component, uint16_t subType, int16_t v16, int32_t v32 = 0, const Bytes& body = {}) {
        auto head = makeHead(kMainCommand, subType, kComponentHost, component, uint32_t(kMessageHeadSize + body.size()));
        head.Value_n16 = v16;
        head.Value_n32 = v32;
        auto bytes = head.bytes();
        bytes.insert(bytes.end(), body.begin(), body.end());
        ASSERT_TRUE(socket_.sendTo(link_, bytes));
    }

    testsupport::PlainDatagramSocket& socket() { return socket_; }

private:
    testsupport::PlainDatagramSocket socket_;
    sockaddr_in link_{};
};

}  // namespace helper::testing
