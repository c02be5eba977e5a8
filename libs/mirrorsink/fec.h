#pragma once
// The FEC receive chain behind the Fec* exports: a data unit carries frames
// of one group code; the group decoder delivers data payloads in order,
// rebuilding lost ones once k packets of a group are held; the reassembler
// joins the payloads' segments into samples.
#include <cstdint>
#include <memory>
#include <vector>

#include "libs/mirrorsink/erasure.h"
#include "libs/mirrorsink/mirrorsink.h"

namespace mirrorsink {

constexpr int kFecUnpackers = 32;
constexpr int kMaxFecFrame = 1002;
constexpr int kGroupWrap = 1024;

class FrameReassembler {
public:
    explicit FrameReassembler(int id) : id_(id), sample_(kInitialBuffer) {}
    void write(const uint8_t* payload, int length);
    int brokenSamples() const { return broken_; }

private:
    static constexpr size_t kInitialBuffer = 65792;
    static constexpr uint32_t kMaxSample = 0x200000;
    bool start(const uint8_t* segment, int length, bool key);
    void finishIfWhole();
    void breakStream();
    int id_;
    std::vector<uint8_t> sample_;
    uint32_t sampleLength_ = 0;
    uint32_t collected_ = 0;
    uint8_t counter_ = 0;
    bool pending_ = false;
    bool streamBroken_ = false;
    int broken_ = 0;
};

class GroupDecoder {
public:
    // False (logged) for an invalid combination; unchanged k, maxr and
    // payload keep the state.
    bool setParam(int k, int r, int maxr, int payload);
    void write(const uint8_t* frame, int length, FrameReassembler& out);
    // Lost x 100 / expected data packets since the last query.
    int takeLossRate();
    int k() const { return k_; }
    int r() const { return r_; }
    int payload() const { return payload_; }
    int expectedGroup() const { return expected_; }
    int64_t lost() const { return lostTotal_; }

private:
    struct Group {
        int id = -1;
        std::vector<std::pair<int, std::vector<uint8_t>>> packets;  // sorted by index, at most k
        int nextData = 0;
        int delivered = 0;  // data packets handed on, held or rebuilt
        bool last = false;
        bool received = false;
    };
    void reset(int first);
    void insert(Group& g, int index, bool last, const uint8_t* payload);
    void deliver(Group& g, FrameReassembler& out);
    void push(FrameReassembler& out);
    void countLost(int64_t n);
    int k_ = 0, r_ = 0, maxr_ = 0, payload_ = 0;
    std::unique_ptr<ErasureCode> codec_;
    Group open_[2];
    int expected_ = -1;
    bool started_ = false;
    int64_t lostTotal_ = 0, lostSinceQuery_ = 0, expectedSinceQuery_ = 0;
};

class LossStats {
public:
    explicit LossStats(int id) : id_(id) {}
    void onUnit(uint16_t seq, uint32_t bytes);
    int64_t lost() const { return lost_; }
    int64_t counted() const { return counted_; }
    int units() const { return units_; }
    // Logs the report line and restarts the counts.
    void report(int fecLossRate);

private:
    int id_;
    bool started_ = false;
    uint16_t last_ = 0;
    int64_t counted_ = 0, lost_ = 0, maxBurst_ = 0, bytes_ = 0;
    int units_ = 0;
    int64_t since_ = 0;
};

class FecUnpacker {
public:
    explicit FecUnpacker(int id) : id_(id), frames_(id), stats_(id) {}
    void writeUnit(const uint8_t* data, int length);
    const GroupDecoder& decoder() const { return decoder_; }
    const FrameReassembler& frames() const { return frames_; }
    const LossStats& stats() const { return stats_; }
    int framesWritten() const { return framesWritten_; }

private:
    int id_;
    GroupDecoder decoder_;
    FrameReassembler frames_;
    LossStats stats_;
    int framesWritten_ = 0;
};

// The unpacker of an index while it exists (for the receive path and tests).
FecUnpacker* fecUnpacker(int index);
void fecLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace mirrorsink
