#pragma once
// Whole messages out of a receiver's control stream. The stream is read into
// a fixed buffer; a message is a 24-byte head (sign first) and its body, all
// Size_u32 bytes. Bytes before a sign are dropped one at a time, and a head
// whose size cannot be a message that fits the buffer is taken for a sign that
// happened to appear in other data.
#include <cstdint>
#include <functional>
#include <span>

#include "sharing/base/data_buffer.h"

namespace sender {

constexpr uint32_t kControlBufferSize = 256 * 1024;

// Reads at most `room` bytes into `into`; the count read, 0 or less for none.
using FStreamRead = std::function<int32_t(uint8_t* into, int32_t room)>;
using FStreamMessage = std::function<void(std::span<const uint8_t> message)>;

// One read handler pass: the unread bytes move to the front, one read fills at
// most the free space, and every whole message is handed on once, in order;
// an incomplete one stays for the next pass.
void ReadControlStream(sharing::TDataBuffer& buffer, const FStreamRead& read, const FStreamMessage& onMessage);

}  // namespace sender
