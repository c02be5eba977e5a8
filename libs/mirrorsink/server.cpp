// The connection server: host sockets, the accept, message, housekeeping and
// receive threads, the sender message protocol, media start and stop and the
// sender operations the host calls.
#include <zlib.h>

#include <chrono>
#include <cstring>

#include "libs/mirrorsink/internal.h"
#include "libs/mirrorsink/msock.h"

namespace mirrorsink {
namespace {

constexpr uint16_t kAudioPort = 39999;
constexpr uint16_t kVideoPortBase = 40000;
constexpr uint16_t kTouchPort = 59999;
constexpr int kSilenceLimitS = 8;
constexpr int kMaxSetupText = 1000;
constexpr int kMaxTouchData = 73;

using Lock = std::lock_guard<std::recursive_mutex>;

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
int64_t nowS() { return nowMs() / 1000; }

void putBe32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}
void putLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void setReply(Reply& r, std::initializer_list<uint8_t> bytes, int length) {
    std::memset(r.bytes, 0, sizeof r.bytes);
    int i = 0;
    for (uint8_t b : bytes) r.bytes[i++] = b;
    r.length = length;
}

void prepareReplies(Connection& c) {
    setReply(c.replies[0], {0x66}, 1);
    setReply(c.replies[1], {0x99}, 13);
    putBe32(c.replies[1].bytes + 4, kVideoPortBase + static_cast<uint32_t>(c.index));
    putBe32(c.replies[1].bytes + 8, 11);
    setReply(c.replies[2], {0x16}, 1);
    setReply(c.replies[3], {0x14}, 1);
    setReply(c.replies[4], {0x19}, 1);
    setReply(c.replies[5], {0x15}, 1);
    setReply(c.replies[6], {0x55}, 1);
    setReply(c.replies[7], {0x13}, 1);
    setReply(c.replies[8], {0x20}, 32);
    setReply(c.replies[9], {0x32}, 1);
}

bool senderType(int type) { return type == kTypeUnknown || type == kTypeAndroid || type == kTypeWindows; }

void post(uint8_t type, int a, int b, int c, const char* e = nullptr) {
    MirrorSinkCmd cmd{};
    cmd.type = type;
    cmd.a = a;
    cmd.b = b;
    cmd.c = c;
    cmd.e = e;
    DispatchCmd(&cmd, sizeof cmd);
}

void reply(Connection& c, int k) { Srv_SndTcp_FUN(c.index, k); }

// Sends all of data within the given number of time-outs and interruptions.
bool sendAll(int fd, const uint8_t* data, int length, int chances) {
    int sent = 0;
    while (sent < length) {
        int w = sock::waitWritable(fd, 500);
        if (w < 0) return false;
        if (w == 0) {
            if (--chances <= 0) return false;
            continue;
        }
        int n = sock::writeSome(fd, data + sent, static_cast<size_t>(length - sent));
        if (n > 0) {
            sent += n;
        } else if (n == sock::kRetry) {
            if (--chances <= 0) return false;
        } else {
            return false;
        }
    }
    return true;
}

void dropConnection(Connection& c);
void mediaStop(Connection& c, bool clearQueues);

// A failed send ends the connection and its share.
void sendFailed(Connection& c, int code) {
    log(1, "%s:snd 0x%x err \n", c.addressText, code);
    bool held = c.videoShare;
    dropConnection(c);
    if (held) mediaStop(c, true);
}

void closeTouch(int slot) {
    Library& g = lib();
    if (g.touchSocket[slot] >= 0) {
        sock::closeFd(g.touchSocket[slot]);
        log(5, "disable_touch_event_passthrough, video_id=%d \n", slot);
    }
}

void dropConnection(Connection& c) {
    Library& g = lib();
    int fd = c.tcp.exchange(-1);
    if (fd >= 0) {
        std::lock_guard<std::mutex> hold(c.sendLock);
        sock::closeFd(fd);
    }
    std::memset(c.addressText, 0, sizeof c.addressText);
    std::memset(c.senderInfo, 0, sizeof c.senderInfo);
    c.peerIp = 0xFFFFFFFFu;
    c.socketIndex = 2;
    c.type = kTypeDropped;
    c.startTime = 0;
    c.lastHeard = 0;
    bool wasInUse = c.inUse.exchange(false);
    if (!wasInUse) return;
    int count = g.connectionCount > 0 ? --g.connectionCount : 0;
    post(11, c.index, 0, count, "");
}

void takeAudio(Connection& c) {
    Library& g = lib();
    g.audioShare = &c;
    c.audioShare = true;
    post(2, c.index, c.videoSlot, 5);
}

void giveAudioBack(Connection& c) {
    if (senderType(c.type)) {
        reply(c, 5);
    } else if (c.type == kTypeAirPlay) {
        log(4, "airplay last audio %s \n", c.addressText);
        takeAudio(c);
    }
}

// Takes a share's video slot away from it; with clearQueues and no share
// left, the queued media go too.
void mediaStop(Connection& c, bool clearQueues) {
    Library& g = lib();
    c.audioShare = false;
    if (g.audioShare == &c) g.audioShare = nullptr;
    if (!c.videoShare) return;
    int slot = c.videoSlot;
    c.videoShare = false;
    g.slotOwner[slot] = -1;
    post(2, c.index, slot, 4);
    {
        std::lock_guard<std::mutex> hold(g.acceptLock);
        if (g.activeShares > 0) --g.activeShares;
    }
    c.startTime = 0;
    post(4, slot, 0, 0);
    if (g.activeShares == 0 && clearQueues) {
        ClearNativeAudioBuff();
        for (int v = 0; v < kVideoSlots; ++v) ClearMediacodecVideoBuff(v);
    }

    Connection* current = g.audioShare;
    bool audioActive = current != nullptr && current->audioShare;
    Connection* last = g.lastAudioShare;
    if (!audioActive && last != nullptr && g.activeShares > 0) {
        g.lastAudioShare = nullptr;
        if (last->inUse && last->videoShare) giveAudioBack(*last);
    } else if (audioActive && last == &c) {
        g.lastAudioShare = nullptr;
    }

    // The touch socket goes whatever the type, also after a drop cleared it.
    closeTouch(slot);
    std::lock_guard<std::mutex> hold(g.slotWork[slot]);
    if (c.transportReady) {
        teardownTransport(c, slot);
        c.transportReady = false;
    }
}

void loseShare(Connection& c) {
    reply(c, 3);
    mediaStop(c, false);
}

void mediaStart(Connection& c, bool fromStartMessage) {
    Library& g = lib();
    if (g.mediaLimit == 1) {
        int owner = g.slotOwner[0];
        if (g.activeShares == 1 && owner >= 0 && owner != c.index && senderType(g.conns[owner].type)) {
            loseShare(g.conns[owner]);
        }
    } else if (g.activeShares >= g.mediaLimit) {
        if (c.type != kTypeAirPlay) reply(c, 4);
        return;
    }
    int slot = -1;
    for (int v = 0; v < g.mediaLimit && slot < 0; ++v) {
        if (g.slotOwner[v] < 0) slot = v;
    }
    if (slot < 0) {
        // Nothing is free below the limit (an AirPlay-side share may hold it).
        if (c.type != kTypeAirPlay) reply(c, 4);
        return;
    }
    {
        std::lock_guard<std::mutex> hold(g.slotWork[slot]);
        resetRtp(slot);
        c.peerUdpKnown = false;
        prepareTransport(c, slot);
        c.transportReady = true;
    }
    c.videoSlot = slot;
    c.mediaCountAtStart = g.activeShares;
    c.startTime = nowUs();
    c.videoShare = true;
    g.slotOwner[slot] = c.index;
    {
        std::lock_guard<std::mutex> hold(g.acceptLock);
        ++g.activeShares;
    }
    if (c.type == kTypeAirPlay) {
        std::memset(c.senderInfo + 12, 0, 30);
        std::memcpy(c.senderInfo + 12, "Apple AirPlay", 13);
        stopAudioShare();
        post(14, c.index, kTypeAirPlay, 0, "Apple AirPlay");
        takeAudio(c);
    }
    if (c.type == kTypeUnknown || c.type == kTypeWindows) {
        g.touchSocket[slot] = sock::udpBind(0);
        log(5, "enable_touch_event_passthrough, video_id=%d, socket=%d \n", slot, g.touchSocket[slot]);
        log(5, "enable_touch_event_passthrough, video_id=%d, dst=%s:%d \n", slot, c.addressText, kTouchPort);
    }
    int width = static_cast<int>(le32(c.senderInfo));
    int height = static_cast<int>(le32(c.senderInfo + 4));
    if (width == 0 || height == 0) {
        width = 1920;
        height = 1080;
    }
    post(3, slot, c.index, 0);
    post(5, slot, width, height);
    post(2, c.index, slot, 3);
    if (fromStartMessage) log(3, "------%s MSG_VSTART_SHARE\n", c.addressText);
}

// Every other share not on the AirPlay side gives its slot up.
void fullScreen(Connection& c) {
    Library& g = lib();
    for (int v = 0; v < kVideoSlots; ++v) {
        int owner = g.slotOwner[v];
        if (owner < 0 || owner == c.index) continue;
        Connection& other = g.conns[owner];
        if (other.type != kTypeAirPlay) loseShare(other);
    }
}

void senderInformation(Connection& c, const uint8_t* info) {
    Library& g = lib();
    if (std::memcmp(info, c.senderInfo, sizeof c.senderInfo) == 0) return;
    uint32_t oldWidth = le32(c.senderInfo), oldHeight = le32(c.senderInfo + 4);
    std::memcpy(c.senderInfo, info, sizeof c.senderInfo);
    int width = static_cast<int>(le32(info)), height = static_cast<int>(le32(info + 4));
    if (c.videoShare && (le32(info) != oldWidth || le32(info + 4) != oldHeight)) {
        post(5, c.videoSlot, width == 0 || height == 0 ? 1920 : width, width == 0 || height == 0 ? 1080 : height);
    }
    char name[31] = {};
    std::memcpy(name, info + 12, 30);
    size_t length = std::strlen(name);
    if (std::strncmp(name, "android", 7) == 0) {
        c.type = kTypeAndroid;
    } else if (length >= 4 && std::strcmp(name + length - 4, "-WIN") == 0) {
        c.type = kTypeWindows;
    }
    log(3, "------encWidth:%d, encHeight:%d, name:%s \n", width, height, name);
    post(14, c.index, c.type, 0, name);
    (void)g;
}

void handleMessage(Connection& c, const uint8_t* body, int length) {
    Library& g = lib();
    c.lastHeard = nowS();
    switch (body[0]) {
        case 0x99: {
            int value = length > 24 ? body[24] : 0;
            int transport = (value == kTransportFec || value == kTransportKcp || value == kTransportFecKcp) ? value
                                                                                                          : 0;
            c.transport = transport;
            log(3, "------dongle %s MSG_GREETING feture_on_flag: 0x%X\n", c.addressText, value);
            c.replies[1].bytes[12] = static_cast<uint8_t>(transport);
            reply(c, 1);
            break;
        }
        case 0x13:
            if (!c.videoShare) mediaStart(c, true);
            break;
        case 0x14:
            if (c.videoShare) mediaStop(c, true);
            break;
        case 0x15:
            if (c.videoShare && !c.audioShare) {
                stopAudioShare();
                takeAudio(c);
            }
            break;
        case 0x16:
            if (c.audioShare) {
                c.audioShare = false;
                post(2, c.index, c.videoSlot, 6);
            }
            break;
        case 0x17:
            dropConnection(c);
            mediaStop(c, true);
            break;
        case 0x18:
            fullScreen(c);
            if (!c.videoShare) mediaStart(c, false);
            break;
        case 0x20: {
            int head = length >= 3 ? (body[1] << 8 | body[2]) : -1;
            int result = head == 0xDEAD ? -1 : (head == 0xABCD ? 0 : -2);
            if (result == -2) log(1, "------recv SND_BUF_ENCODER_RESET:head=0x%x, result=%d\n", head, result);
            log(3, "------recv SND_BUF_ENCODER_RESET:idx=%d, result=%d\n", c.index, result);
            post(15, c.index, result, 0);
            break;
        }
        case 0x30:
            if (length >= 73) senderInformation(c, body + 1);
            break;
        case 0x36:
            if (length >= 5) {
                MirrorSinkSetupAck callback = GetSenderSetupAckCb(le32(body + 1));
                if (callback != nullptr) callback(c.index, body + 5, length - 5);
            }
            break;
        case 0x40:
            if (length >= 2) {
                int r = body[1];
                log(3, "------ MSG_ROTATION: %d\n", r);
                int degrees = (r >= 2 && r <= 4) ? r * 90 - 90 : 0;
                if (c.videoShare) {
                    c.rotation = degrees;
                    post(17, c.videoSlot, degrees, 0);
                }
            }
            break;
        case 0x66: reply(c, 0); break;
        default: log(2, "======%s receive unknown msg :0x%x\n", c.addressText, body[0]); break;
    }
    (void)g;
}

void acceptOne(int listenFd) {
    Library& g = lib();
    uint32_t ip = 0;
    int fd = sock::tcpAccept(listenFd, &ip);
    if (fd < 0) {
        log(1, "====== accept failed\n");
        sleepMs(500);
        return;
    }
    Lock state(g.stateLock);
    Connection* slot = nullptr;
    {
        std::lock_guard<std::mutex> hold(g.acceptLock);
        for (int i = 0; i < g.connectLimit && slot == nullptr; ++i) {
            if (!g.conns[i].inUse) slot = &g.conns[i];
        }
        if (slot != nullptr) {
            slot->inUse = true;
            slot->lastHeard = nowS();
        }
    }
    if (slot == nullptr) {
        log(3, "======max connect is :%d,reject!!!!\n", g.connectLimit);
        sock::closeFd(fd);
        sleepMs(500);
        return;
    }
    slot->socketIndex = 1;
    slot->type = kTypeUnknown;
    std::string text = sock::ipText(ip);
    std::memset(slot->addressText, 0, sizeof slot->addressText);
    std::memcpy(slot->addressText, text.data(), std::min(text.size(), sizeof slot->addressText - 1));
    slot->peerIp = ip;
    slot->transport = kTransportRtp;
    slot->replies[1].bytes[12] = 0;
    slot->rotation = 0;
    slot->tcp = fd;
    int count = ++g.connectionCount;
    post(11, slot->index, 1, count, slot->addressText);
}

void listenThread() {
    Library& g = lib();
    log(5, "listen thread start \n");
    while (g.running) {
        int fd = g.listenFd;
        if (fd < 0) {
            sleepMs(100);
            continue;
        }
        int ready = sock::waitReadable(fd, 500);
        if (ready < 0) {
            log(2, "------listen_thread select failed\n");
            sleepMs(500);
        } else if (ready > 0 && g.running) {
            acceptOne(fd);
        }
    }
}

void mainThread() {
    Library& g = lib();
    std::vector<int> fds, ready;
    std::vector<uint8_t> body(kMaxMessage);
    while (g.running) {
        fds.clear();
        for (int i = 0; i < g.connectLimit; ++i) {
            int fd = g.conns[i].tcp;
            if (g.conns[i].inUse && fd >= 0) fds.push_back(fd);
        }
        if (fds.empty()) {
            sleepMs(20);
            continue;
        }
        if (sock::waitAnyReadable(fds, 500, ready) < 0) {
            log(1, "======main select failed \n");
            sleepMs(200);
            continue;
        }
        for (int fd : ready) {
            Connection* c = nullptr;
            for (int i = 0; i < g.connectLimit && c == nullptr; ++i) {
                if (g.conns[i].tcp == fd) c = &g.conns[i];
            }
            if (c == nullptr) continue;
            int n = TcpRecvPacket_API(fd, c->addressText, body.data());
            Lock state(g.stateLock);
            if (c->tcp != fd) continue;  // dropped meanwhile
            if (n <= 0) {
                log(4, "======MS01_TcpRecv_API ret %d\n", n);
                dropConnection(*c);
                mediaStop(*c, true);
            } else {
                handleMessage(*c, body.data(), n);
            }
        }
    }
}

void housekeepingThread() {
    Library& g = lib();
    int64_t lastRound = 0;
    while (g.running) {
        sleepMs(100);
        int64_t now = nowMs();
        if (now - lastRound < 1000) continue;
        lastRound = now;
        createHostSockets();
        Lock state(g.stateLock);
        for (int i = 0; i < g.connectLimit; ++i) {
            Connection& c = g.conns[i];
            if (!c.inUse || c.type == kTypeAirPlay || nowS() - c.lastHeard <= kSilenceLimitS) continue;
            log(3, "%d-%s:Timeout sock %d...  \n", i, c.addressText, c.tcp.load());
            dropConnection(c);
            mediaStop(c, true);
        }
    }
}

void videoReceiveThread(int slot) {
    Library& g = lib();
    std::vector<uint8_t> datagram(kMaxMessage);
    while (g.running) {
        int owner = g.slotOwner[slot];
        Connection* c = owner >= 0 ? &g.conns[owner] : nullptr;
        int fd = c != nullptr ? c->udp : -1;
        if (c == nullptr || !c->videoShare || c->type == kTypeAirPlay || c->type == kTypeDropped || fd < 0) {
            sleepMs(10);
            continue;
        }
        int ready = sock::waitReadable(fd, 10);
        if (ready < 0) {
            log(1, "------%d:process_v_data select err...\n", slot);
            sleepMs(500);
            continue;
        }
        if (ready == 0) continue;
        uint32_t ip = 0;
        uint16_t port = 0;
        int n = sock::receiveFrom(fd, datagram.data(), datagram.size(), &ip, &port);
        if (n <= 0 || ip != c->peerIp) continue;  // only the sender's own address feeds its share
        if (!c->peerUdpKnown) {
            c->peerUdpIp = ip;
            c->peerUdpPort = port;
            c->peerUdpKnown = true;
        }
        std::lock_guard<std::mutex> hold(g.slotWork[slot]);
        if (g.slotOwner[slot] == owner && c->transportReady) receiveVideo(*c, slot, datagram.data(), n);
    }
}

void audioReceiveThread() {
    Library& g = lib();
    std::vector<uint8_t> datagram(kMaxMessage);
    while (g.running) {
        Connection* a = g.audioShare;
        int fd = g.audioFd;
        if (a == nullptr || !a->audioShare || a->type == kTypeAirPlay || fd < 0) {
            sleepMs(10);
            continue;
        }
        int ready = sock::waitReadable(fd, 10);
        if (ready < 0) {
            sleepMs(500);
            continue;
        }
        if (ready == 0) continue;
        uint32_t ip = 0;
        uint16_t port = 0;
        int n = sock::receiveFrom(fd, datagram.data(), datagram.size(), &ip, &port);
        if (n == sock::kRetry) continue;
        if (n > 12 && ip == a->peerIp) {
            SetAudioFrameBuff(datagram.data() + 12, n - 12);  // without its RTP header
        } else {
            sleepMs(10);
        }
    }
}

Connection* connectionInUse(int index) {
    if (index < 0 || index >= kMaxConnections) return nullptr;
    Connection& c = lib().conns[index];
    return c.inUse ? &c : nullptr;
}

void resetEncoder(Connection& c, const int values[5]) {
    if (!c.inUse || c.type == kTypeAirPlay) return;
    for (int i = 0; i < 5; ++i) putLe32(c.replies[8].bytes + 1 + 4 * i, static_cast<uint32_t>(values[i]));
    reply(c, 8);
}

}  // namespace

void resetConnections() {
    Library& g = lib();
    Lock state(g.stateLock);
    for (int i = 0; i < kMaxConnections; ++i) {
        Connection& c = g.conns[i];
        int fd = c.tcp.exchange(-1);
        sock::closeFd(fd);
        c.index = i;
        c.inUse = false;
        c.videoShare = false;
        c.audioShare = false;
        c.lastHeard = 0;
        c.videoSlot = 0;
        c.startTime = 0;
        c.socketIndex = 2;
        c.peerUdpKnown = false;
        c.peerIp = 0xFFFFFFFFu;
        std::memset(c.addressText, 0, sizeof c.addressText);
        std::memset(c.senderInfo, 0, sizeof c.senderInfo);
        c.type = kTypeDropped;
        c.rotation = 0;
        c.transport = kTransportRtp;
        c.transportReady = false;
        prepareReplies(c);
    }
    for (auto& owner : g.slotOwner) owner = -1;
    g.activeShares = 0;
    g.connectionCount = 0;
    g.audioShare = nullptr;
    g.lastAudioShare = nullptr;
}

bool createHostSockets() {
    Library& g = lib();
    std::lock_guard<std::mutex> hold(g.socketLock);
    if (!g.running) return false;
    bool all = true;
    if (g.listenFd < 0) {
        int port = g.serverPort;
        if (port != 10000 && port != 35000) {
            log(1, "======invalid srv_port:%d \n", port);
            port = 10000;
            g.serverPort = port;
        }
        g.listenFd = sock::tcpListen(static_cast<uint16_t>(port), 100);
        if (g.listenFd < 0) log(1, "======%s error: %s\n", "tcp listen", sock::lastError().c_str());
        all = all && g.listenFd >= 0;
    }
    if (g.audioFd < 0) {
        g.audioFd = sock::udpBind(kAudioPort);
        all = all && g.audioFd >= 0;
    }
    for (int i = 0; i < g.connectLimit; ++i) {
        if (g.conns[i].udp < 0) g.conns[i].udp = sock::udpBind(static_cast<uint16_t>(kVideoPortBase + i));
        all = all && g.conns[i].udp >= 0;
    }
    return all;
}

void closeHostSockets() {
    Library& g = lib();
    std::lock_guard<std::mutex> hold(g.socketLock);
    int fd = g.listenFd.exchange(-1);
    sock::closeFd(fd);
    log(4, "======stop avsock \n");
    fd = g.audioFd.exchange(-1);
    sock::closeFd(fd);
    for (Connection& c : g.conns) {
        sock::closeFd(c.udp);
        int tcp = c.tcp.exchange(-1);
        sock::closeFd(tcp);
    }
    for (int v = 0; v < kVideoSlots; ++v) sock::closeFd(g.touchSocket[v]);
}

bool startServerThreads() {
    if (!startThread("======listen_thread create failed\n", listenThread)) return false;
    for (int v = 0; v < kVideoSlots; ++v) {
        if (!startThread("======process_v_data create failed\n", videoReceiveThread, v)) return false;
    }
    return startThread("======process_audio_data create failed\n", audioReceiveThread) &&
           startThread("======misc_thread create failed\n", housekeepingThread) &&
           startThread("======main_thread create failed\n", mainThread);
}

void stopAudioShare() {
    Library& g = lib();
    Connection* current = g.audioShare;
    if (current == nullptr || !current->audioShare) return;
    current->audioShare = false;
    if (senderType(current->type)) reply(*current, 2);
    g.lastAudioShare = current;
    g.audioShare = nullptr;
}

}  // namespace mirrorsink

using namespace mirrorsink;

extern "C" {

int Srv_SndTcp_FUN(int connection, int k) {
    Library& g = lib();
    if (connection < 0 || connection >= kMaxConnections || k < 0 || k >= kReplyCount) return -1;
    Lock state(g.stateLock);
    Connection& c = g.conns[connection];
    int fd = c.tcp;
    if (!c.inUse || fd < 0) return -1;
    const Reply& r = c.replies[k];
    int result;
    {
        std::lock_guard<std::mutex> hold(c.sendLock);
        result = TcpSendPacket_API(fd, r.bytes, r.length);
    }
    if (result < 0) {
        sendFailed(c, r.bytes[0]);
        return -1;
    }
    if (k != 0) log(3, "------> %s:snd 0x%x \n", c.addressText, r.bytes[0]);
    return result;
}

int TcpRecvPacket_API(int fd, const char* address, uint8_t* buffer) {
    uint8_t head[4];
    int got = 0, tries = 0;
    while (got < 4) {
        int n = sock::readSome(fd, head + got, static_cast<size_t>(4 - got));
        if (n > 0) {
            got += n;
        } else if (n == sock::kClosed) {
            return 0;
        } else if (n == sock::kRetry && ++tries < 300) {
            sleepMs(10);
        } else {
            if (n == sock::kRetry) log(1, "%s:MS01_TcpRecv_API0 err\n", address);
            return -1;
        }
    }
    uint32_t length = static_cast<uint32_t>(head[0]) << 24 | static_cast<uint32_t>(head[1]) << 16 |
                      static_cast<uint32_t>(head[2]) << 8 | head[3];
    if (length == 0 || length > kMaxMessage) {
        log(4, "%s:MS01_TcpRecv_API err recv_len %d\n", address, static_cast<int>(length));
        return 0;
    }
    int total = static_cast<int>(length);
    got = 0;
    int misses = 0;
    while (got < total) {
        int ready = sock::waitReadable(fd, 500);
        if (ready < 0) return -1;
        int n = ready == 0 ? sock::kRetry : sock::readSome(fd, buffer + got, static_cast<size_t>(total - got));
        if (n > 0) {
            got += n;
        } else if (n == sock::kClosed) {
            return 0;
        } else if (n == sock::kRetry) {
            if (++misses > 6) return -1;
        } else {
            return -1;
        }
    }
    return total;
}

int TcpSendPacket_API(int fd, const uint8_t* data, int length) {
    if (fd < 0 || data == nullptr || length <= 0) return -1;
    uint8_t head[4];
    putBe32(head, static_cast<uint32_t>(length));
    if (!sendAll(fd, head, 4, 2)) {
        log(4, "MS01_TcpSend_API timeout return\n");
        return -1;
    }
    if (!sendAll(fd, data, length, 5)) {
        log(4, "MS01_TcpSend_API body err return\n");
        return -1;
    }
    return length;
}

int MAINInterface_ConnectOperation(int connection, int operation) {
    if (connection < 0 || connection > 15) return -1;
    Library& g = lib();
    Lock state(g.stateLock);
    Connection& c = g.conns[connection];
    switch (operation) {
        case 3:
            log(3, "------main_connect_operation: STATUS_SHARE_V \n");
            reply(c, 7);
            break;
        case 4:
            log(3, "------main_connect_operation: STATUS_CLOSE_V \n");
            if (c.inUse && c.type != kTypeAirPlay) {
                if (c.videoShare) reply(c, 3);
                mediaStop(c, true);
            }
            break;
        case 5:
            log(3, "------main_connect_operation: STATUS_SHARE_A \n");
            if (c.audioShare) log(4, "connect_operation: STATUS_SHARE_A ready \n");
            if (c.type == kTypeAirPlay) {
                stopAudioShare();
                takeAudio(c);
            } else {
                reply(c, 5);
            }
            break;
        case 6:
            log(3, "------main_connect_operation: STATUS_CLOSE_A \n");
            reply(c, 2);
            break;
        case 10:
            log(3, "------main_connect_operation: STATUS_FULL_SCREEN \n");
            if (c.videoShare) fullScreen(c);
            break;
        default: break;
    }
    return 0;
}

int MAINInterface_ResetConnectEncoder(int connection, int v0, int v1, int v2, int v3, int v4) {
    Library& g = lib();
    if (connection < 0 || connection >= g.connectLimit) return 0;
    Lock state(g.stateLock);
    const int values[5] = {v0, v1, v2, v3, v4};
    resetEncoder(g.conns[connection], values);
    return 0;
}

int MAINInterface_ResetAllEncoder(int v0, int v1, int v2, int v3, int v4) {
    Library& g = lib();
    Lock state(g.stateLock);
    const int values[5] = {v0, v1, v2, v3, v4};
    for (int i = 0; i < g.connectLimit; ++i) resetEncoder(g.conns[i], values);
    return 0;
}

int MAINInterface_SenderSetup(int connection, uint32_t crc, const char* text, int length,
                              MirrorSinkSetupAck callback) {
    if (connection < 0 || connection > 15 || text == nullptr || length < 0) return -1;
    if (length > kMaxSetupText) {
        log(1, "------> json_len:%d(must <= 1000) err \n", length);
        return -1;
    }
    uint32_t calc = static_cast<uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(text), static_cast<uInt>(length)));
    if (calc != crc) {
        log(1, "------> crc32lsb:0x%x,calc:0x%x \n", crc, calc);
        return -1;
    }
    Library& g = lib();
    Lock state(g.stateLock);
    Connection& c = g.conns[connection];
    if (!c.inUse) return -1;
    if (c.type == kTypeAirPlay) return 0;
    std::vector<uint8_t> message(static_cast<size_t>(length) + 24, 0);
    message[0] = 0x35;
    putLe32(&message[4], static_cast<uint32_t>(length) + 16);
    putLe32(&message[8], 0xDEADBEEFu);
    putLe32(&message[12], static_cast<uint32_t>(length));
    putLe32(&message[16], crc);
    std::memcpy(&message[24], text, static_cast<size_t>(length));
    for (size_t i = 8; i < message.size(); ++i) message[i] ^= kSetupScramble;
    int fd = c.tcp;
    int result;
    {
        std::lock_guard<std::mutex> hold(c.sendLock);
        result = TcpSendPacket_API(fd, message.data(), static_cast<int>(message.size()));
    }
    if (result < 0) {
        sendFailed(c, 0x35);
        return 0;
    }
    log(3, "------> %s:snd 0x%x \n", c.addressText, 0x35);
    PutSenderSetupAckCb(crc, callback);
    return 0;
}

int MAINInterface_ReqPFU(int connection) {
    Library& g = lib();
    Lock state(g.stateLock);
    if (connection < 0 || connection >= g.mediaLimit) return 0;
    Connection* c = connectionInUse(connection);
    if (c != nullptr && (c->type == kTypeUnknown || c->type == kTypeWindows)) reply(*c, 9);
    return 0;
}

int MAIN_GetConnectType(int connection) {
    if (connection < 0 || connection > 15) {
        log(1, "main_getConnectType: connect_id=%d invalid \n", connection);
        return -1;
    }
    return lib().conns[connection].type;
}

int MAINInterface_GetSndTranFeature(int connection) {
    if (connection < 0 || connection > 15) {
        log(1, "main_getSndTranFeature: connect_id=%d invalid \n", connection);
        return -1;
    }
    switch (lib().conns[connection].transport) {
        case kTransportFec: return 1;
        case kTransportKcp: return 2;
        case kTransportFecKcp: return 4;
        default: return 0;
    }
}

int MAINInterface_StopAllMedia(void) {
    Library& g = lib();
    Lock state(g.stateLock);
    stopAudioShare();
    for (int i = 0; i < g.connectLimit; ++i) {
        Connection& c = g.conns[i];
        if (!c.inUse || c.type == kTypeAirPlay) continue;
        if (c.videoShare) reply(c, 3);
        dropConnection(c);
        mediaStop(c, true);
    }
    return 0;
}

int MAINInterface_WriteTouchData(int slot, const uint8_t* data, int length) {
    if (slot < 0 || slot > 3 || data == nullptr || length < 1 || length > kMaxTouchData) return -1;
    Library& g = lib();
    Lock state(g.stateLock);
    int fd = g.touchSocket[slot];
    int owner = g.slotOwner[slot];
    if (fd < 0 || owner < 0) {
        log(4, "------video_id=%d, send_touchdata sock -1\n", slot);
        return -1;
    }
    Connection& c = g.conns[owner];
    uint8_t packet[8 + kMaxTouchData] = {0xAA, 0x07, 0x01, 0xF2, 0x00, 0, 0, 0};
    int n = length - 1;
    packet[7] = static_cast<uint8_t>(n);
    std::memcpy(packet + 8, data + 1, static_cast<size_t>(n));
    int sent = sock::sendTo(fd, c.peerIp, kTouchPort, packet, static_cast<size_t>(n + 8));
    if (sent != n + 8) {
        log(2, "[%s]------send failed. nRet = %d, report_len = %d\n", c.addressText, sent, n + 8);
        return -1;
    }
    return 0;
}

}  // extern "C"
