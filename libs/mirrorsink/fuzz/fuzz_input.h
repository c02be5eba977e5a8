#pragma once
// Splits a fuzz input into datagrams: each a two-byte little-endian length
// and that many bytes (cut short at the end of the input).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace mirrorsink::fuzz {

inline std::vector<std::vector<uint8_t>> datagrams(const uint8_t* data, size_t size) {
    std::vector<std::vector<uint8_t>> out;
    size_t at = 0;
    while (at + 2 <= size) {
        size_t n = static_cast<size_t>(data[at] | data[at + 1] << 8);
        at += 2;
        n = std::min(n, size - at);
        out.emplace_back(data + at, data + at + n);
        at += n;
    }
    return out;
}

}  // namespace mirrorsink::fuzz
