#pragma once
// A field of a record as the tests check it: the host-order value of the
// bytes at offset (the machine is little-endian, as the records are); and
// byte fixtures written as hex.
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

template <class T>
T at(const std::vector<uint8_t>& b, size_t offset) {
    T v{};
    std::memcpy(&v, b.data() + offset, sizeof v);
    return v;
}

// The bytes of a fixture such as "4B 57 01 00": pairs of hex digits, anything
// else (blanks, line breaks, dashes) ignored.
inline std::vector<uint8_t> hex(std::string_view text) {
    std::vector<uint8_t> out;
    std::string digits;
    for (char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c))) digits.push_back(c);
    for (size_t i = 0; i + 1 < digits.size(); i += 2) out.push_back(uint8_t(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return out;
}

}  // namespace testsupport
