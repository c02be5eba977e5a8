// FEC unpackers: data units to groups, groups to payloads, payloads to samples.
#include "libs/mirrorsink/fec.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace mirrorsink {
namespace {

// Held by the exported functions while they create, destroy or feed an unpacker. Frame and log
// callbacks can run with it held, and it is not recursive, so they must not call those functions
// again.
std::mutex registryLock;
std::unique_ptr<FecUnpacker> unpackers[kFecUnpackers];
std::atomic<MirrorSinkFecFrame> frameCallback{nullptr};
std::atomic<MirrorSinkFecLog> logCallback{nullptr};
std::atomic<int64_t> lastReportMs{0};  // shared by every unpacker

int64_t clockMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
// The second modulo brings negative differences into range: wrap(-1) is 1023, and from group 1023
// to group 1 is wrap(1 - 1023) = 2.
int wrap(int g) { return ((g % kGroupWrap) + kGroupWrap) % kGroupWrap; }

}  // namespace

// Formats into a fixed buffer, so text beyond 1023 characters is cut. The result is passed as an
// argument to "%s" so that a percent sign in it is not taken as a format.
void fecLog(int level, const char* format, ...) {
    MirrorSinkFecLog callback = logCallback;
    if (callback == nullptr) return;
    char text[1024];
    va_list values;
    va_start(values, format);
    std::vsnprintf(text, sizeof text, format, values);
    va_end(values);
    callback(level, "%s", text);
}

// ---- samples from segments

void FrameReassembler::breakStream() {
    // A run of bad segments counts as one break here, until start() accepts a sample and clears
    // the flag.
    if (!streamBroken_) ++broken_;
    streamBroken_ = true;
    pending_ = false;
}

// Begins a sample from a segment with an 8-byte header: type, counter, 16-bit segment length and
// 32-bit sample length. The checks come before the copy, so the first piece can never exceed the
// sample, nor the sample the buffer.
bool FrameReassembler::start(const uint8_t* s, int length, bool key) {
    pending_ = false;
    if (length < 8) {
        breakStream();
        return false;
    }
    uint32_t sampleLength = le32(s + 4);
    uint32_t dataLength = static_cast<uint32_t>(length - 8);
    if (sampleLength < dataLength) {
        fecLog(1, "ERR:FrameUnPacket::WriteFrame bad err.seglen[%d-%d>%d] too big.\n", length, 8,
               static_cast<int>(sampleLength));
        breakStream();
        return false;
    }
    if (sampleLength >= kMaxSample) {
        fecLog(1, "ERR:FrameUnPacket::WriteFrame:sample len[%d] too big.\n", static_cast<int>(sampleLength));
        breakStream();
        return false;
    }
    // Grows to the next multiple of 256 above the length, so 70000 gives 70144. Old contents may
    // go, since a new sample starts here.
    if (sampleLength > sample_.size()) sample_.assign((sampleLength & ~0xFFu) + 256, 0);
    std::memcpy(sample_.data(), s + 8, dataLength);
    sampleLength_ = sampleLength;
    collected_ = dataLength;
    counter_ = s[1];
    pending_ = true;
    streamBroken_ = false;
    (void)key;
    // A sample that fits in one segment is complete already and is handed on at once.
    finishIfWhole();
    return true;
}

void FrameReassembler::finishIfWhole() {
    if (!pending_ || collected_ != sampleLength_) return;
    // The callback gets a pointer into sample_, which the next sample overwrites, so the bytes
    // must be used or copied before it returns.
    pending_ = false;
    MirrorSinkFecFrame callback = frameCallback;
    if (callback != nullptr) callback(id_, sample_.data(), static_cast<int>(sampleLength_));
}

void FrameReassembler::write(const uint8_t* payload, int length) {
    int at = 0;
    while (at < length) {
        const uint8_t* s = payload + at;
        int rest = length - at;
        // Type 4 ends the payload; whatever follows it is ignored.
        if (s[0] == 4) return;
        // The segment length includes its own header. Fewer than 4 remaining bytes cannot hold the
        // length field, so they become 0 and fail the check below.
        int segment = rest >= 4 ? le16(s + 2) : 0;
        if (segment < 5 || segment > rest) {
            ++broken_;
            return;
        }
        switch (s[0]) {
            // Type 1 may start a sample in any state, replacing an unfinished one, and is the only
            // type that ends a broken stretch. Type 2 needs an intact stream with nothing pending,
            // otherwise it is dropped and counted.
            case 1: start(s, segment, true); break;
            case 2:
                if (!pending_ && !streamBroken_) {
                    start(s, segment, false);
                } else {
                    ++broken_;
                    streamBroken_ = true;
                    pending_ = false;
                }
                break;
            case 3: {
                uint32_t data = static_cast<uint32_t>(segment - 4);
                // The cast makes the counter wrap from 255 to 0; without it counter_ + 1 would be
                // 256 and never match. The length test keeps the copy inside the sample.
                if (pending_ && s[1] == static_cast<uint8_t>(counter_ + 1) && collected_ + data <= sampleLength_) {
                    std::memcpy(sample_.data() + collected_, s + 4, data);
                    collected_ += data;
                    counter_ = s[1];
                    finishIfWhole();
                } else {
                    if (pending_ && collected_ + data > sampleLength_) {
                        fecLog(1, "ERR:FrameUnPacket::WriteFrame bad err, over len[%d>%d].\n",
                               static_cast<int>(collected_ + data), static_cast<int>(sampleLength_));
                    }
                    if (pending_ || !streamBroken_) breakStream();
                }
                break;
            }
            default: breakStream(); return;
        }
        at += segment;
    }
}

// ---- groups

bool GroupDecoder::setParam(int k, int r, int maxr, int payload) {
    // With k and maxr at most 16 each, packet indices stay within 0 to 31, the range of the 5-bit
    // index in a frame header.
    if (k < 1 || k > 16 || r < 0 || r > 16 || maxr < r || maxr > 16 || payload <= 0) {
        fecLog(1, "ERR:FecDecoder::SetFECParam,invalid param,k = %d,r = %d,maxr = %d,framelen = %d.\n", k, r, maxr,
               payload);
        return false;
    }
    r_ = r;
    // This runs for each accepted data unit, so the usual case must keep the open groups. A change
    // of r alone does not alter the code, which is built for maxr parity packets.
    if (codec_ && k == k_ && maxr == maxr_ && payload == payload_) return true;
    auto codec = std::make_unique<ErasureCode>(k, k + maxr);
    if (!codec->valid()) {
        fecLog(1, "ERR:FecDecoder::SetFECParam,wfec_new failed,k = %d,r = %d.\n", k, r);
        return false;
    }
    fecLog(3, "INF:FecDecoder::SetFECParam,k = %d,r = %d,maxr = %d,framelen = %d.\n", k, r, maxr, payload);
    codec_ = std::move(codec);
    k_ = k;
    maxr_ = maxr;
    payload_ = payload;
    // Packets of the old code cannot be mixed with the new one, so the window is emptied and the
    // next frame's group becomes the expected one. The loss totals carry on.
    expected_ = -1;
    open_[0] = Group{};
    open_[1] = Group{};
    return true;
}

// Keeps the window rule: open_[0] is the expected group and open_[1] the one after it, with ids
// wrapping from 1023 to 0.
void GroupDecoder::reset(int first) {
    expected_ = wrap(first);
    open_[0] = Group{};
    open_[0].id = expected_;
    open_[1] = Group{};
    open_[1].id = wrap(expected_ + 1);
}

// Called once for each group given up or closed. Until the first group has been pushed, losses are
// left out, because reception may have begun in the middle of it; its k packets still count as
// expected.
void GroupDecoder::countLost(int64_t n) {
    expectedSinceQuery_ += k_;
    if (!started_) return;
    lostTotal_ += n;
    lostSinceQuery_ += n;
}

void GroupDecoder::insert(Group& g, int index, bool last, const uint8_t* payload) {
    g.received = true;
    g.last = g.last || last;
    // Any k packets are enough to rebuild the group, so further ones are not stored.
    if (static_cast<int>(g.packets.size()) >= k_) return;
    auto at = std::lower_bound(g.packets.begin(), g.packets.end(), index,
                               [](const auto& p, int i) { return p.first < i; });
    if (at != g.packets.end() && at->first == index) {
        fecLog(1, "ERR:FecDecoder::InsertGroup repeat subseqnum[%d].\n", index);
        return;
    }
    g.packets.insert(at, {index, std::vector<uint8_t>(payload, payload + payload_)});
}

// Hands on data packets in index order as far as they are held, then rebuilds the rest once k
// packets are there. With k = 4, packets 0 and 1 go out on arrival, 3 waits for the gap at 2, and
// parity packet 5 makes the fourth, so 2 and 3 go out from the decoded data.
void GroupDecoder::deliver(Group& g, FrameReassembler& out) {
    auto held = [&](int index) -> const std::vector<uint8_t>* {
        for (const auto& p : g.packets) {
            if (p.first == index) return &p.second;
        }
        return nullptr;
    };
    while (g.nextData < k_) {
        const std::vector<uint8_t>* p = held(g.nextData);
        if (p == nullptr) break;
        out.write(p->data(), payload_);
        ++g.nextData;
        ++g.delivered;
    }
    if (g.nextData >= k_ || static_cast<int>(g.packets.size()) < k_) return;
    std::vector<int> indices;
    std::vector<const uint8_t*> packets;
    for (const auto& p : g.packets) {
        indices.push_back(p.first);
        packets.push_back(p.second.data());
    }
    std::vector<std::vector<uint8_t>> data;
    if (!codec_->decode(indices, packets, data, static_cast<size_t>(payload_))) return;
    for (; g.nextData < k_; ++g.nextData, ++g.delivered) out.write(data[g.nextData].data(), payload_);
}

// Closes the older group and moves the window on by one. With k = 4 and packets 0, 1 and 3 held, 0
// and 1 went out earlier, 3 goes out here, and one packet counts as lost.
void GroupDecoder::push(FrameReassembler& out) {
    Group& g = open_[0];
    if (!g.received) {
        fecLog(1, "ERR:FecDecoder::PushGroup,group lost!\n");
        countLost(k_);
    } else {
        // What is held beyond a gap still goes on; the reassembler notices the break.
        for (const auto& p : g.packets) {
            if (p.first < g.nextData || p.first >= k_) continue;
            out.write(p.second.data(), payload_);
            ++g.delivered;
        }
        countLost(k_ - g.delivered);
    }
    // Set after countLost, so that the first group's missing packets stay out of the loss figures.
    started_ = true;
    open_[0] = std::move(open_[1]);
    open_[1] = Group{};
    expected_ = wrap(expected_ + 1);
    open_[1].id = wrap(expected_ + 1);
}

void GroupDecoder::write(const uint8_t* frame, int length, FrameReassembler& out) {
    if (length != payload_ + 2) {
        fecLog(3, "INF:FecDecoder::Write Args[%p %p %d %d] error!\n", static_cast<const void*>(this),
               static_cast<const void*>(frame), length, payload_);
        return;
    }
    // The header holds the group in bits 0 to 9, the last flag in bit 10 and the packet index
    // above: 0x1C05 is group 5, last set, index 3.
    uint16_t head = le16(frame);
    int group = head & 0x3FF;
    bool last = (head >> 10) & 1;
    int index = head >> 11;
    if (index >= k_ + maxr_) {
        fecLog(1, "ERR:FecDecoder::IsValidFrame Invalid subseqnum[%d>%d].\n", index, k_ + maxr_);
        return;
    }
    if (expected_ < 0) reset(group);
    int distance = wrap(group - expected_);
    // Distances 1021 to 1023 are groups one to three behind the expected one, whose packets come
    // too late. With group 10 expected, group 9 gives 1023.
    if (distance >= kGroupWrap - 1 - 2) return;  // behind, or too far ahead
    // Each push lowers the distance by one, and two pushes empty the window. From expected group
    // 10, a frame of group 13 pushes 10 and 11 and lands in open_[1]; one of group 14 still has
    // distance 2, so 12 and 13 count as lost and the window restarts at 14.
    for (int pushes = 0; distance >= 2 && pushes < 2; ++pushes, --distance) push(out);
    if (distance >= 2) {
        // The whole window was skipped: each group between counts as lost.
        fecLog(1, "ERR:FecDecoder::Write group lost, k[%d] count[%d]!\n", k_, distance);
        for (int i = 0; i < distance; ++i) countLost(k_);
        reset(group);
        distance = 0;
    }
    Group& g = open_[distance];
    insert(g, index, last, frame + 2);
    deliver(g, out);
}

int GroupDecoder::takeLossRate() {
    int rate = expectedSinceQuery_ > 0 ? static_cast<int>(lostSinceQuery_ * 100 / expectedSinceQuery_) : 0;
    lostSinceQuery_ = 0;
    expectedSinceQuery_ = 0;
    return rate;
}

// ---- unit statistics

void LossStats::onUnit(uint16_t seq, uint32_t bytes) {
    bytes_ += bytes;
    ++units_;
    // Zero means the clock has not started, so the bitrate interval runs from the first unit.
    if (since_ == 0) since_ = clockMs();
    if (!started_) {
        started_ = true;
        last_ = seq;
        counted_ = 1;
        return;
    }
    // The signed 16-bit difference carries over the sequence wrap: from 65535 to 2 is 3, which
    // means two lost units.
    int diff = static_cast<int16_t>(static_cast<uint16_t>(seq - last_));
    if (diff == 0) {
        fecLog(1, "ERR:id=%d, PacketLostState::OnReceivePacket  repeat packet[%d]\n", id_, seq);
    } else if (diff >= 256 || diff <= -256) {
        fecLog(2, "WAR:id=%d, PacketLostState::OnReceivePacket reset packet[pre:%d cur:%d]\n", id_, last_, seq);
        last_ = seq;
        counted_ += 1;
    } else if (diff > 0) {
        counted_ += diff;
        if (diff > 1) {
            lost_ += diff - 1;
            maxBurst_ = std::max<int64_t>(maxBurst_, diff - 1);
            fecLog(1, "ERR:id=%d, PacketLostState::OnReceivePacket lost packet[pre:%d cur:%d diff:%d]\n", id_, last_,
                   seq, diff);
        }
        last_ = seq;
    } else {
        // A late unit neither moves last_ back nor reduces the loss already counted for it.
        fecLog(1, "ERR:id=%d,PacketLostState::OnReceivePacket  crisscross packet[pre:%d cur:%d]\n", id_, last_, seq);
    }
}

void LossStats::report(int fecLossRate) {
    // At least 1 ms, to avoid dividing by zero. Bits per millisecond are kbit/s: 10000 bytes in 20
    // ms give 4000.
    int64_t elapsed = std::max<int64_t>(1, clockMs() - since_);
    unsigned bitrate = static_cast<unsigned>(bytes_ * 8 / elapsed);
    int rate = counted_ > 0 ? static_cast<int>(std::min<int64_t>(100, lost_ * 100 / counted_)) : 0;
    fecLog(3, "fec recv: Bitrate[%u] PacketLostRate[%d] MaxLostDuaration[%d] LostPackets[%d] FECPacketLostRate[%d].\n",
           bitrate, rate, static_cast<int>(maxBurst_), static_cast<int>(lost_), fecLossRate);
    // last_ and started_ are kept, so a gap that spans two reports is still seen.
    counted_ = lost_ = maxBurst_ = bytes_ = 0;
    units_ = 0;
    since_ = clockMs();
}

// ---- units

void FecUnpacker::writeUnit(const uint8_t* data, int length) {
    if (data == nullptr || length <= 0) {
        fecLog(1, "ERR:FecUnpacker::Parse Args[%p %d ] Error.\n", static_cast<const void*>(data), length);
        return;
    }
    int type = data[0] & 0x0F;
    int count = data[0] >> 4;
    if (type != 1 || length <= 4) {
        fecLog(1, "ERR:FecUnpacker::Parse type[%d] data len[%d] err.\n", type, length);
        return;
    }
    // Must come before the division below.
    if (count == 0) return;
    int frameLength = (length - 4) / count;
    if (frameLength < 2 || frameLength > kMaxFecFrame) {
        fecLog(1, "ERR:FecUnpacker::OnDataUnit  Recieved Invalid FrameLen = %d,Frames = %d,\n", frameLength, count);
        return;
    }
    // Both nibbles are stored less one: 0x93 means k = 10 and r = 4.
    int k = (data[1] >> 4) + 1;
    int r = (data[1] & 0x0F) + 1;
    stats_.onUnit(le16(data + 2), static_cast<uint32_t>(count * frameLength));
    int64_t now = clockMs();
    // lastReportMs is common to all unpackers, so one unpacker's report also delays the others'.
    if (stats_.units() > 10 && now - lastReportMs >= 5) {
        lastReportMs = now;
        stats_.report(decoder_.takeLossRate());
    }
    // k is passed as maxr, so a unit whose r exceeds its k is refused, though the statistics have
    // already counted it.
    if (!decoder_.setParam(k, r, k, frameLength - 2)) return;
    for (int i = 0; i < count; ++i) {
        decoder_.write(data + 4 + i * frameLength, frameLength, frames_);
        ++framesWritten_;
    }
}

// The registry keeps ownership; the pointer is void once FecReceiverInit or FecReceiverUninit runs
// for that index.
FecUnpacker* fecUnpacker(int index) {
    if (index < 0 || index >= kFecUnpackers) return nullptr;
    return unpackers[index].get();
}

}  // namespace mirrorsink

using namespace mirrorsink;

extern "C" {

int FecReceiverInit(int index) {
    if (index < 0 || index >= kFecUnpackers) {
        fecLog(1, "FecReceiverInit:%d \n", index);
        return -1;
    }
    std::lock_guard<std::mutex> hold(registryLock);
    // Initialising an index again discards its old unpacker with all its state.
    unpackers[index].reset();
    unpackers[index] = std::make_unique<FecUnpacker>(index);
    fecLog(3, "INF:FecUnpacker Create,type[%d] \n", 2);
    return 0;
}

int FecReceiverUninit(int index) {
    if (index < 0 || index >= kFecUnpackers) return -1;
    std::lock_guard<std::mutex> hold(registryLock);
    if (!unpackers[index]) return -1;
    unpackers[index].reset();
    fecLog(3, "INF:FecUnpacker Destroy,type[%d].\n", 2);
    return 0;
}

int FecReceiverWriteSlice(int index, const uint8_t* data, int length) {
    if (index < 0 || index >= kFecUnpackers) return 0;
    // Held for the whole unit, so that the unpacker cannot be destroyed while it is working.
    std::lock_guard<std::mutex> hold(registryLock);
    if (unpackers[index]) unpackers[index]->writeUnit(data, length);
    return 0;
}

void FecSetOnFrameCallback(MirrorSinkFecFrame callback) { frameCallback = callback; }

MirrorSinkFecLog FecReceiverSetLogCallback(MirrorSinkFecLog callback) {
    MirrorSinkFecLog none = nullptr;
    // Installs the callback only if none is set. Later calls, even with null, change nothing and
    // return the one in place.
    logCallback.compare_exchange_strong(none, callback);
    return logCallback;
}

}  // extern "C"
