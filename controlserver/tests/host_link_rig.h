#pragma once
// The host link against a fake host on loopback: a plain datagram socket
// stands for the host's command port, the link's own port is a free one, and
// the links to the other objects record what they were given.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <mutex>
#include <vector>

#include "controlserver/wall/qdmx_message_manager.h"
#include "testsupport/loopback.h"
#include "testsupport/wait.h"

namespace csrvtest {

using namespace std::chrono_literals;
using csrv::Bytes;

inline RHostLoginFacts sampleFacts() {
    RHostLoginFacts f;
    f.HostId = 0x1122334455667788ull;
    f.AppKind = 7;
    f.DktKind = 5;
    f.RegDevKind = 3;
    f.HideSplitLine = true;
    f.LanguageKind = 4;
    f.CurrentLanguageID = 2052;
    f.CaseCycling = true;
    f.CaseCycleKind = 2;
    f.ViewerColor = 0x00112233;
    f.WallColor = -2;
    f.Version = u"2.4.1.7";
    f.EXEFile = u"/wall/wallhost";
    f.SystemPath = u"/wall/System/";
    f.DepotPath = u"/wall/MaterialFiles/";
    f.WEBListFile = u"/wall/Bin/HApp/Web.ifm";
    f.CaseListFile = u"/wall/VPCase/CaseInfo.ifm";
    f.ViewerCycleTeamsPath = u"/wall/VCI/";
    return f;
}

// A message of the host or a player: head, then body.
inline Bytes message(uint8_t mainType, uint16_t subType, uint16_t sender, const Bytes& body = {},
                     int32_t value32 = 0, uint8_t kind = 0, uint8_t ack = 0) {
    common::ByteWriter w;
    auto head = makeHead(mainType, subType, sender, kComponentControlServer,
                         static_cast<uint32_t>(kMessageHeadSize + body.size()));
    head.Value_n32 = value32;
    head.Head_r.Kind_u8 = kind;
    head.ACK_b8 = ack;
    head.writeTo(w);
    w.bytes(body);
    return w.take();
}

class HostLinkRig {
public:
    HostLinkRig() {
        settings.ownPort = testsupport::freeUdpPort();
        settings.hostPort = host.port();
        settings.loginReplyTimeoutMs = 1000;
        settings.hostSilenceMs = 1500;
        settings.watchdogPeriodMs = 100;
        settings.restartPauseMs = 10;
    }
    csrv::TQDMX_MessageManager::Links links() {
        csrv::TQDMX_MessageManager::Links l;
        l.hostWindowPresent = [this] { return hostWindow.load(); };
        l.hostMutexPresent = [this] { return hostMutex.load(); };
        l.playerWindowAlive = [this](uint64_t w) {
            std::lock_guard lock(mutex);
            return !closedWindows.count(w);
        };
        l.relayToConsoles = [this](std::span<const uint8_t> m) {
            std::lock_guard lock(mutex);
            relayed.emplace_back(m.begin(), m.end());
        };
        l.keepList = [this](uint16_t sub, std::span<const uint8_t> m) {
            std::lock_guard lock(mutex);
            kept[sub] = Bytes(m.begin(), m.end());
        };
        l.closeAllConsoles = [this] { ++consolesClosed; };
        l.restartServer = [this] { ++restarts; };
        l.terminateServer = [this] { ++terminations; };
        return l;
    }
    // Starts the link and logs it in as the host would answer.
    std::unique_ptr<csrv::TQDMX_MessageManager> loggedIn() {
        auto link = std::make_unique<csrv::TQDMX_MessageManager>(links(), settings);
        EXPECT_TRUE(link->Start());
        answerLogin(encodeHostLoginBody(sampleFacts(), true));
        EXPECT_TRUE(testsupport::waitFor([&] { return link->Logined_b8p(); }, 3s));
        return link;
    }
    // Waits for the link's login and answers it with announce and body.
    bool answerLogin(const Bytes& body, uint16_t subType = 1, std::optional<uint32_t> announced = {}) {
        sockaddr_in from{};
        std::optional<Bytes> login;
        do login = host.receive(3s, &from);  // heartbeats may come first
        while (login && login->size() == 24 && RMessageHead_Head::read(*login)->SubType_e16 != 0);
        if (!login || login->size() != 24) return false;
        auto head = makeReply(*RMessageHead_Head::read(*login), subType, kComponentHost, 28);
        common::ByteWriter w;
        head.writeTo(w);
        w.u32(announced.value_or(static_cast<uint32_t>(body.size())));
        return host.sendTo(from, w.data()) && host.sendTo(from, body);
    }
    // From a player's or the host's socket to the link's own port.
    bool toLink(const testsupport::PlainDatagramSocket& from, const Bytes& m) {
        return from.sendTo(testsupport::loopbackAddress(settings.ownPort), m);
    }
    std::vector<Bytes> relayedNow() {
        std::lock_guard lock(mutex);
        return relayed;
    }
    bool waitRelayed(size_t count) {
        return testsupport::waitFor([&] { return relayedNow().size() >= count; }, 3s);
    }

    testsupport::PlainDatagramSocket host;
    testsupport::PlainDatagramSocket player;
    csrv::QdmxSettings settings;
    std::atomic<bool> hostWindow{true};
    std::atomic<bool> hostMutex{true};
    std::atomic<int> consolesClosed{0}, restarts{0}, terminations{0};
    std::mutex mutex;  // guards the three below
    std::vector<Bytes> relayed;
    std::map<uint16_t, Bytes> kept;
    std::set<uint64_t> closedWindows;
};

}  // namespace csrvtest
