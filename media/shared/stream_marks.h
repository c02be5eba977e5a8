#pragma once
// What both encoders of the system add to the H.264 and HEVC streams they make
// for live pictures, kept free of FFmpeg so the media library (linked to it)
// and the sender (bound at run time) use one copy.
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

namespace mediashared {

// An access unit delimiter after each packet. A decoder's parser ends an
// access unit only where the next one starts, so a receiver that gets one
// packet a message would see every picture one message late, and the last
// never; the delimiter starts the next unit at once. Both codecs allow a
// delimiter as the first unit of an access unit, so the stream stays valid
// for any decoder, and one cut at arbitrary bytes still parses as before.
inline constexpr uint8_t kH264UnitEnd[] = {0, 0, 0, 1, 0x09, 0xF0};
inline constexpr uint8_t kHevcUnitEnd[] = {0, 0, 0, 1, 0x46, 0x01, 0x50};

inline std::span<const uint8_t> unitEnd(bool hevc) {
    return hevc ? std::span<const uint8_t>(kHevcUnitEnd) : std::span<const uint8_t>(kH264UnitEnd);
}

// Appends the delimiter to an FFmpeg packet; grow is av_grow_packet (linked or
// bound). Returns 0 or grow's negative code (the packet is then as it was).
template <class Packet, class Grow>
int markUnitEnd(Packet* packet, bool hevc, Grow grow) {
    const auto mark = unitEnd(hevc);
    const int size = packet->size;
    if (const int status = grow(packet, int(mark.size())); status < 0) return status;
    std::memcpy(packet->data + size, mark.data(), mark.size());
    return 0;
}

// libx265's options beyond the preset and tune. A receiver joins the stream at
// a forced key frame, which x265 makes an IDR picture only with FFmpeg's
// forced-idr option and a closed GOP (else a CRA). x265 keeps frame threads
// under its zero-latency tune and then holds three pictures back: one frame
// thread gives a packet per picture.
inline constexpr const char* kX265ForcedIdrOption = "forced-idr";
inline constexpr const char* kX265ForcedIdrValue = "1";

// The "x265-params" text; quantiser: a fixed one ("qp=20"), or empty for the
// rate control of the codec context (bit rate and its ceiling).
inline std::string x265Params(bool zeroLatency, std::string_view quantiser) {
    std::string params = "open-gop=0";
    if (!zeroLatency) return params;
    if (!quantiser.empty()) params.append(":").append(quantiser);
    return params + ":frame-threads=1";
}

}  // namespace mediashared
