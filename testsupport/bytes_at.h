#pragma once
// A field of a record as the tests check it: the host-order value of the
// bytes at offset (the machine is little-endian, as the records are).
#include <cstdint>
#include <cstring>
#include <vector>

namespace testsupport {

template <class T>
T at(const std::vector<uint8_t>& b, size_t offset) {
    T v{};
    std::memcpy(&v, b.data() + offset, sizeof v);
    return v;
}

}  // namespace testsupport
