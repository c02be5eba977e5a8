#pragma once
// What one window message between the system's programs looks like on the local
// socket: a fixed 32-byte little-endian head, then the copy-data bytes.
//
//   0 u32 magic 0x4D504C57     4 u16 kind    6 u16 zero
//   8 i32 message             12 u32 payload size
//  16 i64 wParam (copy-data: dwData)   24 i64 lParam (copy-data: 0 or the answer's token)
//
// Kinds: 1 post, 2 copy-data, 3 copy-data whose sender waits for an answer
// (from a socket name of its own), 4 that answer, with the token and no payload.
//
// Only programs of this system on the same PC speak it, so there is no version:
// both ends are built together.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform::presence_wire {

constexpr uint32_t kMagic = 0x4D504C57;
constexpr size_t kHeadBytes = 32;
// A datagram must fit the send buffer an unprivileged process may ask for under
// the kernel's default cap (2 x 212992 bytes); the system's copy-data records
// are far smaller.
constexpr size_t kMaxPayloadBytes = 256 * 1024;

enum class Kind : uint16_t { Post = 1, CopyData = 2, CopyDataAnswered = 3, Answer = 4 };

struct Datagram {
    Kind kind = Kind::Post;
    int32_t message = 0;
    int64_t wParam = 0;
    int64_t lParam = 0;
    std::span<const uint8_t> payload;  // into the buffer that was decoded
};

enum class Fault { None, Short, Magic, Kind, Message, Size };
const char* faultText(Fault fault);

// nullopt when the message does not fit its kind or the payload is too big.
std::optional<std::vector<uint8_t>> encode(Kind kind, int32_t message, int64_t wParam,
                                           int64_t lParam, std::span<const uint8_t> payload);
std::optional<std::vector<uint8_t>> encodePost(int32_t message, int64_t wParam, int64_t lParam);
std::optional<std::vector<uint8_t>> encodeCopyData(uint64_t dwData, std::span<const uint8_t> bytes);
std::optional<std::vector<uint8_t>> encodeCopyDataAnswered(uint64_t dwData, uint64_t token,
                                                           std::span<const uint8_t> bytes);
std::vector<uint8_t> encodeAnswer(uint64_t token);

// Fault::None and the datagram, or the first fault found.
Fault decode(std::span<const uint8_t> bytes, Datagram& out);

}  // namespace platform::presence_wire
