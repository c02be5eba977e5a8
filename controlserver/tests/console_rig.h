#pragma once
// Console connections for the loginer tests: a TCP server of the system's own
// on a free loopback port whose accepted connectors the cases hand to the
// loginer manager, and the plain client stream of each as the console's end.
#include <gtest/gtest.h>

#include <mutex>
#include <utility>
#include <vector>

#include "common/base/message.h"
#include "common/net/tcp_server.h"
#include "testsupport/loopback.h"
#include "testsupport/wait.h"

namespace csrvtest {

using namespace std::chrono_literals;

struct Console {
    testsupport::PlainStream stream;
    TConnector_TCP* connector = nullptr;
};

class ConsoleRig {
public:
    ConsoleRig() {
        port_ = testsupport::freeTcpPort();
        server_.SetPort_u16p(port_);
        server_.OnConnect = [this](TConnector_TCP& c) {
            std::lock_guard lock(mutex_);
            accepted_.push_back(&c);
        };
        // The console server's rule: a read event with nothing waiting is the peer's close.
        server_.OnRead = [](TConnector_TCP& c) {
            uint8_t scratch[4096];
            if (c.ReceiveLength() <= 0) c.Close();
            else c.ReceiveBuf(scratch, sizeof scratch);
        };
        opened_ = server_.Open(2);
    }
    bool opened() const { return opened_; }

    Console connect() {
        size_t before;
        {
            std::lock_guard lock(mutex_);
            before = accepted_.size();
        }
        Console console{testsupport::PlainStream::connectTo(port_), nullptr};
        testsupport::waitFor(
            [&] {
                std::lock_guard lock(mutex_);
                return accepted_.size() > before;
            },
            5s);
        std::lock_guard lock(mutex_);
        if (accepted_.size() > before) console.connector = accepted_.back();
        return console;
    }

private:
    TServerSocket_TCP server_;
    uint16_t port_ = 0;
    bool opened_ = false;
    std::mutex mutex_;  // guards accepted_
    std::vector<TConnector_TCP*> accepted_;
};

// One whole message from a console's stream (head, then the rest of its Size).
inline std::optional<std::vector<uint8_t>> readMessage(testsupport::PlainStream& s,
                                                       std::chrono::milliseconds timeout) {
    auto head = s.readExactly(kMessageHeadSize, timeout);
    if (!head) return std::nullopt;
    const auto h = RMessageHead_Head::read(*head);
    if (!h || h->Head_r.Size_u32 < kMessageHeadSize) return std::nullopt;
    if (h->Head_r.Size_u32 == kMessageHeadSize) return head;
    auto rest = s.readExactly(h->Head_r.Size_u32 - kMessageHeadSize, timeout);
    if (!rest) return std::nullopt;
    head->insert(head->end(), rest->begin(), rest->end());
    return head;
}

// A pushed list as the host sends it: its sub type and a body that tells one copy from the next.
inline std::vector<uint8_t> hostList(uint16_t subType, uint8_t mark, size_t bodyBytes = 40) {
    common::ByteWriter w;
    auto head = makeHead(kMainQuery, subType, kComponentHost, kComponentControlServer,
                         static_cast<uint32_t>(kMessageHeadSize + bodyBytes));
    head.Value_n32 = mark;
    head.writeTo(w);
    for (size_t i = 0; i < bodyBytes; ++i) w.u8(static_cast<uint8_t>(mark + i));
    return w.take();
}

}  // namespace csrvtest
