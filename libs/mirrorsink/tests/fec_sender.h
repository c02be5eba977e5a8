/*
 * Samples are written as segments into one open payload, and each full payload moves to a pending
 * list. Calling flush pads that list to whole groups, adds parity and returns the frames; unit
 * then joins chosen frames behind a four-byte header. The segment counter, group number and unit
 * sequence carry on across flushes, so one sender models one continuous stream.
 */
#pragma once
// The test side of the FEC chain: samples cut into segments, segments packed
// into payloads, payloads grouped k at a time with r parity packets of our
// erasure code, frames packed into data units.
#include <cstdint>
#include <cstring>
#include <vector>

#include "libs/mirrorsink/erasure.h"

namespace mstest {

using Bytes = std::vector<uint8_t>;

struct FecFrame {
    int group = 0;
    int index = 0;
    bool last = false;
    Bytes bytes;  // the two-byte head, then the payload
};

class FecSender {
public:
    FecSender(int k, int r, int payload) : k_(k), r_(r), payload_(payload), code_(k, 2 * k) {}

    // Cuts one sample into segments (type 1 key / 2 other, then 3) appended to the payloads.
    void addSample(const Bytes& sample, bool key) {
        size_t at = 0;
        bool first = true;
        // The test on first lets an empty sample through once, giving an 8-byte segment with
        // length zero.
        while (first || at < sample.size()) {
            size_t head = first ? 8 : 4;
            // Leaves space for at least one sample byte after the head, so payload must be at
            // least 9. With payload 20, a 30-byte sample becomes segments of 8+12, 4+16 and 4+2
            // bytes.
            if (room() < static_cast<int>(head) + 1) closePayload();
            size_t piece = std::min(sample.size() - at, static_cast<size_t>(room()) - head);
            Bytes& p = current();
            size_t segment = head + piece;
            p.push_back(first ? (key ? 1 : 2) : 3);
            p.push_back(counter_++);
            // The length counts the head too, low byte first.
            p.push_back(static_cast<uint8_t>(segment));
            p.push_back(static_cast<uint8_t>(segment >> 8));
            if (first) {
                uint32_t n = static_cast<uint32_t>(sample.size());
                for (int i = 0; i < 4; ++i) p.push_back(static_cast<uint8_t>(n >> (8 * i)));
            }
            p.insert(p.end(), sample.begin() + static_cast<long>(at), sample.begin() + static_cast<long>(at + piece));
            at += piece;
            first = false;
        }
    }

    // Ends the open payload and group; the frames of every group so far.
    std::vector<FecFrame> flush() {
        if (!open_.empty()) closePayload();
        while (!data_.empty() && data_.size() % static_cast<size_t>(k_) != 0) data_.push_back(endPayload());
        std::vector<FecFrame> frames;
        for (size_t g = 0; g < data_.size() / static_cast<size_t>(k_); ++g) {
            // These pointers borrow the buffers in data_, which must stay unchanged until the
            // parity is encoded.
            std::vector<const uint8_t*> in;
            for (int i = 0; i < k_; ++i) in.push_back(data_[g * static_cast<size_t>(k_) + static_cast<size_t>(i)].data());
            for (int i = 0; i < k_ + r_; ++i) {
                Bytes payload(static_cast<size_t>(payload_));
                if (i < k_) {
                    payload = data_[g * static_cast<size_t>(k_) + static_cast<size_t>(i)];
                } else {
                    code_.encode(in.data(), i, payload.data(), payload.size());
                }
                FecFrame f{group_, i, i == k_ + r_ - 1, {}};
                // Group takes bits 0 to 9, the last flag bit 10 and the index bits 11 to 15, so k
                // + r may not exceed 32. Group 5, index 3, last gives 0x1C05, sent as 05 1C.
                uint16_t head = static_cast<uint16_t>(group_ | (f.last ? 1 << 10 : 0) | i << 11);
                f.bytes = {static_cast<uint8_t>(head), static_cast<uint8_t>(head >> 8)};
                f.bytes.insert(f.bytes.end(), payload.begin(), payload.end());
                frames.push_back(std::move(f));
            }
            group_ = (group_ + 1) % 1024;
        }
        data_.clear();
        return frames;
    }

    // A data unit of the given frames.
    Bytes unit(const std::vector<const FecFrame*>& frames) {
        // The count and k - 1 sit in high nibbles: two frames with k 4 and r 2 start 21 31 in hex.
        // More than 15 frames would overflow the count.
        Bytes u{static_cast<uint8_t>(frames.size() << 4 | 1), static_cast<uint8_t>((k_ - 1) << 4 | (r_ - 1)),
                static_cast<uint8_t>(seq_), static_cast<uint8_t>(seq_ >> 8)};
        ++seq_;
        for (const FecFrame* f : frames) u.insert(u.end(), f->bytes.begin(), f->bytes.end());
        return u;
    }
    // Takes 0 to 1023; a larger value would spill into the last flag.
    void setGroup(int g) { group_ = g; }

private:
    int room() { return payload_ - static_cast<int>(current().size()); }
    Bytes& current() { return open_; }
    Bytes endPayload() {
        Bytes p(static_cast<size_t>(payload_), 0);
        p[0] = 4;
        return p;
    }
    void closePayload() {
        Bytes p = open_;
        // An exactly full payload gets no type 4 marker.
        if (p.size() < static_cast<size_t>(payload_)) {
            size_t used = p.size();
            p.resize(static_cast<size_t>(payload_), 0);
            p[used] = 4;
        }
        data_.push_back(p);
        open_.clear();
    }
    int k_, r_, payload_;
    mirrorsink::ErasureCode code_;
    Bytes open_;
    std::vector<Bytes> data_;
    uint8_t counter_ = 0;
    int group_ = 0;
    uint16_t seq_ = 0;
};

}  // namespace mstest
