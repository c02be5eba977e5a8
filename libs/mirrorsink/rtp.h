#pragma once
// Reassembly of H.264 access units from RTP packets (single NAL units and FU-A).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace mirrorsink {

constexpr size_t kUnitBuffer = 2 * 1024 * 1024;

class RtpAssembler {
public:
    RtpAssembler() : buffer_(kUnitBuffer) {}
    void reset() {
        started_ = false;
        fill_ = 0;
        broken_ = false;
    }
    void take(int slot, uint8_t* packet, int length);

private:
    std::vector<uint8_t> buffer_;
    size_t fill_ = 0;
    bool broken_ = false;  // the unit lost a piece: drop it up to the marker
    bool started_ = false;
    uint16_t lastSeq_ = 0;
};

}  // namespace mirrorsink
