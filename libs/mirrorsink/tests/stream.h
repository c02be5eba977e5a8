#pragma once
// A test stream of H.264-shaped access units and the RTP packetiser of a sender.
#include <cstdint>
#include <random>
#include <vector>

namespace mstest {

using Unit = std::vector<uint8_t>;

// One NAL unit behind a four-byte start code: an SPS first, then a key
// picture and pictures of mixed sizes.
inline std::vector<Unit> makeUnits(int count, size_t largest = 60000, unsigned seed = 7) {
    std::mt19937 random(seed);
    std::vector<Unit> units;
    for (int i = 0; i < count; ++i) {
        uint8_t header = i == 0 ? 0x67 : (i == 1 ? 0x65 : 0x41);
        size_t size = i == 0 ? 12 : (i == 1 ? largest : 20 + random() % (largest / 4));
        Unit u{0, 0, 0, 1, header};
        for (size_t k = 0; k < size; ++k) u.push_back(static_cast<uint8_t>(random()));
        units.push_back(u);
    }
    return units;
}

inline std::vector<uint8_t> rtpHead(uint16_t seq, bool marker) {
    return {0x80, static_cast<uint8_t>(marker ? 0xE0 : 0x60), static_cast<uint8_t>(seq >> 8),
            static_cast<uint8_t>(seq), 0, 0, 0, 0, 0x11, 0x22, 0x33, 0x44};
}

// RTP packets of one unit: a single NAL packet when it fits, else FU-A
// fragments whose first carries the NAL header at byte 14.
inline std::vector<std::vector<uint8_t>> packetise(const Unit& unit, uint16_t& seq, size_t payload = 1400) {
    std::vector<std::vector<uint8_t>> packets;
    const uint8_t* nal = unit.data() + 4;
    size_t size = unit.size() - 4;
    if (size <= payload) {
        std::vector<uint8_t> p = rtpHead(seq++, true);
        p.insert(p.end(), nal, nal + size);
        packets.push_back(p);
        return packets;
    }
    for (size_t at = 0; at < size; at += payload) {
        size_t piece = std::min(payload, size - at);
        bool last = at + piece == size;
        std::vector<uint8_t> p = rtpHead(seq++, last);
        p.push_back(static_cast<uint8_t>((nal[0] & 0x60) | 28));
        p.push_back(static_cast<uint8_t>((at == 0 ? 0x80 : 0) | (last ? 0x40 : 0) | (nal[0] & 0x1F)));
        p.insert(p.end(), nal + at, nal + at + piece);
        packets.push_back(p);
    }
    return packets;
}

}  // namespace mstest
