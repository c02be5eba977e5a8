#pragma once
// A systematic erasure code over GF(2^8): k data packets and up to n - k
// parity packets of equal length, any k of which rebuild the data. The
// generator is a Vandermonde matrix made systematic (its top k rows the
// identity), so every k rows stay independent.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace mirrorsink {

class ErasureCode {
public:
    static constexpr int kMaxPackets = 255;
    // Valid for 1 <= k <= n <= kMaxPackets.
    ErasureCode(int k, int n);
    bool valid() const { return k_ > 0; }
    int k() const { return k_; }
    int n() const { return n_; }
    // Packet index (k..n-1) made from the k data packets.
    void encode(const uint8_t* const* data, int index, uint8_t* out, size_t length) const;
    // Rebuilds every data packet from k packets (indices distinct, below n);
    // data[i] receives data packet i. False when the input is unusable.
    bool decode(const std::vector<int>& indices, const std::vector<const uint8_t*>& packets,
                std::vector<std::vector<uint8_t>>& data, size_t length) const;

private:
    int k_ = 0, n_ = 0;
    std::vector<uint8_t> generator_;  // n rows of k
};

}  // namespace mirrorsink
