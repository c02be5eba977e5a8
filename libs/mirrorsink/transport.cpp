// The media transports of a video share: plain RTP with FU-A fragments, KCP,
// FEC and FEC over KCP, each ending in complete access units on the slot's queue.
#include <cstring>

#include "libs/mirrorsink/fec.h"
#include "libs/mirrorsink/internal.h"
#include "libs/mirrorsink/kcp.h"
#include "libs/mirrorsink/msock.h"

namespace mirrorsink {



void RtpAssembler::take(int slot, uint8_t* packet, int length) {
    if (length < 13) {
        broken_ = true;
        return;
    }
    uint16_t seq = static_cast<uint16_t>(packet[2] << 8 | packet[3]);
    if (started_ && seq != static_cast<uint16_t>(lastSeq_ + 1)) {
        int level = (seq == 0 || lastSeq_ == 0xFFFF) ? 4 : 1;
        log(level, "video_id=%d,expect seq_no=%d, recv seq_no=%d \n", slot, (lastSeq_ + 1) & 0xFFFF, seq);
    }
    started_ = true;
    lastSeq_ = seq;
    bool marker = (packet[1] & 0x80) != 0;
    int nalType = packet[12] & 0x1F;
    if (nalType != 28) {
        static const uint8_t code[4] = {0, 0, 0, 1};
        std::memcpy(packet + 8, code, 4);
        SetVideoFrameBuff(slot, packet + 8, length - 8, 2);
        return;
    }
    if (length < 14) {
        broken_ = true;
    } else {
        size_t piece = static_cast<size_t>(length - 14);
        if ((packet[13] & 0x80) != 0) {
            fill_ = 0;
            broken_ = false;
            buffer_[0] = buffer_[1] = buffer_[2] = 0;
            buffer_[3] = 1;
            fill_ = 4;
        } else if (fill_ == 0) {
            broken_ = true;  // a continuation without its start
        }
        if (!broken_ && fill_ + piece > buffer_.size()) broken_ = true;
        if (!broken_) {
            std::memcpy(buffer_.data() + fill_, packet + 14, piece);
            fill_ += piece;
        }
    }
    if (marker) {
        if (!broken_ && fill_ > 4) SetVideoFrameBuff(slot, buffer_.data(), static_cast<int>(fill_), 2);
        fill_ = 0;
        broken_ = false;
    }
}

void resetRtp(int slot) {
    Library& g = lib();
    if (!g.rtp[slot]) g.rtp[slot] = std::make_unique<RtpAssembler>();
    g.rtp[slot]->reset();
}

void prepareTransport(Connection& c, int slot) {
    int t = c.transport;
    if ((t == kTransportKcp || t == kTransportFecKcp) && !c.kcp) {
        c.kcp = std::make_unique<KcpLink>(c.index, [&c](const uint8_t* data, int length) {
            if (!c.peerUdpKnown || c.udp < 0) return;
            if (sock::sendTo(c.udp, c.peerUdpIp, c.peerUdpPort, data, static_cast<size_t>(length)) != length) {
                log(1, "----udp_output fail");
            }
        });
        log(4, "kcp_init sndwnd %d, rx_minrto %d\n", 1024, 10);
    }
    if (t == kTransportFec || t == kTransportFecKcp) FecReceiverInit(slot);
}

void teardownTransport(Connection& c, int slot) {
    int t = c.transport;
    if (t == kTransportKcp || t == kTransportFecKcp) c.kcp.reset();
    if (t == kTransportFec || t == kTransportFecKcp) FecReceiverUninit(slot);
}

void receiveVideo(Connection& c, int slot, uint8_t* datagram, int length) {
    int t = c.transport;
    if (t == kTransportFec) {
        FecReceiverWriteSlice(slot, datagram, length);
        return;
    }
    if ((t == kTransportKcp || t == kTransportFecKcp) && c.kcp) {
        KcpLink& k = *c.kcp;
        uint32_t now = static_cast<uint32_t>(nowMs());
        k.input(datagram, length);
        k.update(now);
        size_t limit = t == kTransportKcp ? kUnitBuffer : 2048;
        // Every message made whole goes on: one taken per datagram would leave
        // the last ones of a burst waiting for datagrams that never come.
        std::vector<uint8_t> message;
        for (int got; (got = k.receive(message, limit)) != 0;) {
            if (got < 0) continue;
            if (t == kTransportKcp) {
                SetVideoFrameBuff(slot, message.data(), static_cast<int>(message.size()), 2);
            } else {
                FecReceiverWriteSlice(slot, message.data(), static_cast<int>(message.size()));
            }
        }
        k.update(now);
        return;
    }
    lib().rtp[slot]->take(slot, datagram, length);
}

void freeTransports() {
    Library& g = lib();
    for (Connection& c : g.conns) c.kcp.reset();
    for (int v = 0; v < kVideoSlots; ++v) {
        FecReceiverUninit(v);
        g.rtp[v].reset();
    }
}

}  // namespace mirrorsink
