#pragma once
// The 20-byte head of every search and network-setting datagram.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace camclient {

constexpr size_t kHeadBytes = 20;
constexpr size_t kBufferBytes = 5120;

struct SearchHead {
    char kind[4];      // "GBSI" search, "SBSI" set network settings
    bool answer = false;
    uint32_t bodyLength = 0;  // the XML that follows, with its NUL
    uint32_t result = 0;      // answers: 0 success
};

// A request of kind with body (sent with its NUL when not empty).
std::vector<uint8_t> buildRequest(const char kind[4], const std::string& body);

// The head of an answer: at least 20 bytes, "ZNPH", byte 8 = 1; else nullopt.
std::optional<SearchHead> parseAnswer(const uint8_t* data, size_t size);
// The XML text after the head, up to its NUL or the end of the datagram.
std::string answerBody(const uint8_t* data, size_t size);

}  // namespace camclient
