#include "libs/camera/client/search_head.h"

#include <cstring>

namespace camclient {
namespace {

void putU32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t getU32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

std::vector<uint8_t> buildRequest(const char kind[4], const std::string& body) {
    std::vector<uint8_t> out(kHeadBytes, 0);
    std::memcpy(out.data(), "ZNPH", 4);
    std::memcpy(out.data() + 4, kind, 4);
    if (!body.empty()) {
        putU32(out, 12, static_cast<uint32_t>(body.size() + 1));
        out.insert(out.end(), body.begin(), body.end());
        out.push_back(0);
    }
    return out;
}

std::optional<SearchHead> parseAnswer(const uint8_t* data, size_t size) {
    if (size < kHeadBytes || std::memcmp(data, "ZNPH", 4) != 0 || data[8] != 1) return std::nullopt;
    SearchHead head;
    std::memcpy(head.kind, data + 4, 4);
    head.answer = true;
    head.bodyLength = getU32(data + 12);
    head.result = getU32(data + 16);
    return head;
}

std::string answerBody(const uint8_t* data, size_t size) {
    if (size <= kHeadBytes) return {};
    const char* text = reinterpret_cast<const char*>(data + kHeadBytes);
    const size_t room = size - kHeadBytes;
    return std::string(text, strnlen(text, room));
}

}  // namespace camclient
