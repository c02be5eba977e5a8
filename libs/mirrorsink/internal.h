#pragma once
// State shared by the parts of the library: settings, frame queues, the
// connection table and the threads.
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "libs/mirrorsink/kcp.h"
#include "libs/mirrorsink/mirrorsink.h"
#include "libs/mirrorsink/rtp.h"

namespace mirrorsink {

constexpr int kMaxConnections = 16;
constexpr int kVideoSlots = 4;
constexpr int kMaxMessage = 4096;
constexpr int kReplyCount = 10;
#ifndef MIRRORSINK_SETUP_SCRAMBLE
#define MIRRORSINK_SETUP_SCRAMBLE 0x5C
#endif
// Combined with every byte of a setup message from offset 8 on; the sender
// side knows the same value.
constexpr uint8_t kSetupScramble = MIRRORSINK_SETUP_SCRAMBLE;

// Connection types.
constexpr int kTypeUnknown = 0;
constexpr int kTypeAndroid = 1;
constexpr int kTypeAirPlay = 2;
constexpr int kTypeWindows = 4;
constexpr int kTypeDropped = -1;

// Transports taken from the greeting.
constexpr int kTransportRtp = 0;
constexpr int kTransportFec = 254;
constexpr int kTransportKcp = 252;
constexpr int kTransportFecKcp = 206;

struct Block {
    uint8_t* data = nullptr;
    int length = 0;
};

struct Reply {
    uint8_t bytes[256] = {};
    int length = 0;
};

struct Connection {
    std::atomic<bool> inUse{false};
    int index = 0;
    std::atomic<int> tcp{-1};
    int udp = -1;  // video socket, UDP 40000 + index
    std::atomic<bool> videoShare{false};
    std::atomic<bool> audioShare{false};
    std::atomic<int64_t> lastHeard{0};
    int mediaCountAtStart = 0;
    std::atomic<int> videoSlot{0};
    int64_t startTime = 0;
    int socketIndex = 2;
    // Where this sender's video comes from; learned from the first datagram
    // of its TCP peer's address after a share starts.
    std::atomic<bool> peerUdpKnown{false};
    std::atomic<uint32_t> peerUdpIp{0};
    std::atomic<uint16_t> peerUdpPort{0};
    std::atomic<uint32_t> peerIp{0xFFFFFFFFu};
    char addressText[16] = {};
    std::atomic<int> type{kTypeDropped};
    uint8_t senderInfo[72] = {};
    Reply replies[kReplyCount];
    int rotation = 0;
    std::atomic<int> transport{kTransportRtp};
    bool transportReady = false;
    std::unique_ptr<KcpLink> kcp;
    std::mutex sendLock;
};

struct VideoQueue {
    std::mutex lock;
    std::deque<Block> frames;
    bool overflow = false;
    // Frame-rate window.
    int64_t windowStartUs = 0;
    int frameCount = 0;
};

struct YuvQueue {
    std::mutex lock;
    std::deque<Block> pictures;
};

struct QueuedCmd {
    MirrorSinkCmd cmd{};
    std::string text;
    bool hasText = false;
};

struct Library {
    // Settings copied at init.
    int mediaLimit = 1;
    int connectLimit = kMaxConnections;
    int serverPort = 10000;
    MirrorSinkParam param{};

    std::atomic<bool> running{false};
    std::atomic<bool> videoReady[kVideoSlots]{};
    std::atomic<bool> audioReady{false};

    VideoQueue video[kVideoSlots];
    YuvQueue yuv[kVideoSlots];
    std::mutex audioLock;
    std::deque<Block> audio;
    std::mutex cmdLock;
    std::deque<QueuedCmd> commands;
    std::mutex ackLock;
    std::map<uint32_t, MirrorSinkSetupAck> acks;
    std::atomic<int64_t> videoBytes{0};

    // Connection server. The table lock guards share bookkeeping; the
    // accept lock slot choice. Work that changes a connection's shares runs
    // under the state lock, taken by the main, housekeeping and host threads.
    std::recursive_mutex stateLock;
    std::mutex acceptLock;
    Connection conns[kMaxConnections];
    std::atomic<int> slotOwner[kVideoSlots]{-1, -1, -1, -1};
    std::mutex slotWork[kVideoSlots];  // held while a slot's datagram is worked on
    std::unique_ptr<RtpAssembler> rtp[kVideoSlots];
    int touchSocket[kVideoSlots]{-1, -1, -1, -1};
    std::atomic<int> activeShares{0};
    std::atomic<int> connectionCount{0};
    std::atomic<Connection*> audioShare{nullptr};
    std::atomic<Connection*> lastAudioShare{nullptr};
    std::atomic<int> listenFd{-1};
    std::atomic<int> audioFd{-1};
    std::mutex socketLock;  // creation and closing of the host sockets

    std::vector<std::thread> threads;
};

Library& lib();
// Starts one of the library's threads; false (with failLine logged) when the
// system refuses.
template <typename F, typename... A>
bool startThread(const char* failLine, F&& f, A&&... a);

void log(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
int64_t nowUs();
int64_t nowMs();

// Connection server (server.cpp).
bool createHostSockets();
void closeHostSockets();
bool startServerThreads();
void resetConnections();
void stopAudioShare();

// Transports (transport.cpp).
void prepareTransport(Connection& c, int slot);
void teardownTransport(Connection& c, int slot);
void resetRtp(int slot);
void receiveVideo(Connection& c, int slot, uint8_t* datagram, int length);
void freeTransports();

template <typename F, typename... A>
bool startThread(const char* failLine, F&& f, A&&... a) {
    try {
        lib().threads.emplace_back(std::forward<F>(f), std::forward<A>(a)...);
        return true;
    } catch (const std::exception&) {
        log(1, "%s", failLine);
        return false;
    }
}

}  // namespace mirrorsink
