/*
 * Produces parity packets and solves for missing data packets with matrix arithmetic on bytes,
 * where addition is XOR and multiplication goes through log tables built once. The constructor
 * derives a generator matrix whose row i holds the coefficients of packet i. Encoding multiplies
 * one row by the data; decoding inverts the rows of the k packets that arrived and multiplies the
 * inverse by those packets. Both only read the object, which does not change after construction.
 */
#include "libs/mirrorsink/erasure.h"

#include <array>
#include <cstring>

namespace mirrorsink {
namespace {

struct Field {
    // Holds the 255-value cycle twice over, so mul can add two logs, at most 254 + 254 = 508,
    // without a modulo. For example, mul(2, 0x80) adds 1 + 7 and reads exp[8] = 0x1D.
    std::array<uint8_t, 512> exp{};
    // Zero has no logarithm and log[0] just stays 0, so mul, pow and addScaled test for zero
    // first, and inv needs a nonzero argument.
    std::array<int, 256> log{};
    Field() {
        int x = 1;
        for (int i = 0; i < 255; ++i) {
            exp[i] = static_cast<uint8_t>(x);
            log[x] = i;
            x <<= 1;
            if (x & 0x100) x ^= 0x11D;  // x^8 + x^4 + x^3 + x^2 + 1
        }
        for (int i = 255; i < 512; ++i) exp[i] = exp[i - 255];
    }
    uint8_t mul(uint8_t a, uint8_t b) const { return (a == 0 || b == 0) ? 0 : exp[log[a] + log[b]]; }
    uint8_t inv(uint8_t a) const { return exp[255 - log[a]]; }
    uint8_t pow(uint8_t a, int e) const {
        if (e == 0) return 1;
        if (a == 0) return 0;
        return exp[(log[a] * e) % 255];
    }
};

const Field& field() {
    static const Field f;
    return f;
}

// Inverts a k x k matrix in place by Gauss-Jordan elimination.
bool invert(std::vector<uint8_t>& m, int k) {
    const Field& f = field();
    std::vector<uint8_t> inv(static_cast<size_t>(k * k), 0);
    for (int i = 0; i < k; ++i) inv[i * k + i] = 1;
    for (int col = 0; col < k; ++col) {
        // A zero on the diagonal cannot be scaled to 1, so a lower row with a nonzero entry is
        // swapped in. If there is none the matrix is singular, and m is left partly reduced.
        int pivot = col;
        while (pivot < k && m[pivot * k + col] == 0) ++pivot;
        if (pivot == k) return false;
        if (pivot != col) {
            for (int j = 0; j < k; ++j) {
                std::swap(m[pivot * k + j], m[col * k + j]);
                std::swap(inv[pivot * k + j], inv[col * k + j]);
            }
        }
        uint8_t scale = f.inv(m[col * k + col]);
        for (int j = 0; j < k; ++j) {
            m[col * k + j] = f.mul(m[col * k + j], scale);
            inv[col * k + j] = f.mul(inv[col * k + j], scale);
        }
        for (int row = 0; row < k; ++row) {
            uint8_t factor = m[row * k + col];
            if (row == col || factor == 0) continue;
            for (int j = 0; j < k; ++j) {
                m[row * k + j] ^= f.mul(factor, m[col * k + j]);
                inv[row * k + j] ^= f.mul(factor, inv[col * k + j]);
            }
        }
    }
    m = std::move(inv);
    return true;
}

// out ^= c * in over length bytes.
void addScaled(uint8_t* out, const uint8_t* in, uint8_t c, size_t length) {
    if (c == 0) return;
    const Field& f = field();
    if (c == 1) {
        for (size_t i = 0; i < length; ++i) out[i] ^= in[i];
        return;
    }
    int lc = f.log[c];
    for (size_t i = 0; i < length; ++i) {
        if (in[i] != 0) out[i] ^= f.exp[lc + f.log[in[i]]];
    }
}

}  // namespace

ErasureCode::ErasureCode(int k, int n) {
    if (k < 1 || n < k || n > kMaxPackets) return;
    const Field& f = field();
    // Vandermonde rows at the points 0, 1, a, a^2, ...: distinct, so any k rows are independent.
    std::vector<uint8_t> v(static_cast<size_t>(n * k));
    for (int row = 0; row < n; ++row) {
        uint8_t point = row == 0 ? 0 : f.exp[row - 1];
        for (int col = 0; col < k; ++col) v[row * k + col] = f.pow(point, col);
    }
    // Multiplying by the inverse of the top k rows turns those rows into the identity. For k = 2,
    // n = 3 the rows (1,0), (1,1), (1,2) become (1,0), (0,1), (3,2), so a parity byte is 3*d0 ^
    // 2*d1.
    std::vector<uint8_t> top(v.begin(), v.begin() + k * k);
    if (!invert(top, k)) return;
    generator_.assign(static_cast<size_t>(n * k), 0);
    for (int row = 0; row < n; ++row) {
        for (int col = 0; col < k; ++col) {
            uint8_t sum = 0;
            for (int j = 0; j < k; ++j) sum ^= f.mul(v[row * k + j], top[j * k + col]);
            generator_[row * k + col] = sum;
        }
    }
    // Set last: an earlier return leaves k_ at 0, which valid() reports as unusable.
    k_ = k;
    n_ = n;
}

void ErasureCode::encode(const uint8_t* const* data, int index, uint8_t* out, size_t length) const {
    // Cleared first because addScaled accumulates. A refused index therefore yields zeros, and out
    // must not overlap the data packets.
    std::memset(out, 0, length);
    if (!valid() || index < 0 || index >= n_) return;
    for (int j = 0; j < k_; ++j) addScaled(out, data[j], generator_[index * k_ + j], length);
}

bool ErasureCode::decode(const std::vector<int>& indices, const std::vector<const uint8_t*>& packets,
                         std::vector<std::vector<uint8_t>>& data, size_t length) const {
    if (!valid() || indices.size() != static_cast<size_t>(k_) || packets.size() != indices.size()) return false;
    std::vector<uint8_t> m(static_cast<size_t>(k_ * k_));
    std::vector<bool> seen(static_cast<size_t>(n_), false);
    for (int i = 0; i < k_; ++i) {
        int index = indices[i];
        // A repeated index would put two equal rows into m and make it singular.
        if (index < 0 || index >= n_ || seen[index]) return false;
        seen[index] = true;
        std::memcpy(&m[i * k_], &generator_[index * k_], static_cast<size_t>(k_));
    }
    if (!invert(m, k_)) return false;
    data.assign(static_cast<size_t>(k_), std::vector<uint8_t>(length, 0));
    for (int j = 0; j < k_; ++j) {
        for (int i = 0; i < k_; ++i) addScaled(data[j].data(), packets[i], m[j * k_ + i], length);
    }
    return true;
}

}  // namespace mirrorsink
