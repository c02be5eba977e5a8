/*
 * Takes one read's worth of stream bytes into a caller-owned buffer and cuts them into messages.
 * The buffer carries the state between calls: a message split over two reads is finished on the
 * next one.
 */
#include "sharing/sender/control_stream.h"

#include <cstring>

#include "common/base/message.h"

namespace sender {
namespace {

uint32_t u32At(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;  // the wire is little-endian, as is every machine this runs on
}

bool signAt(const uint8_t* p) { return p[0] == (kMessageSign & 0xFF) && p[1] == (kMessageSign >> 8); }

}  // namespace

void ReadControlStream(sharing::TDataBuffer& buffer, const FStreamRead& read, const FStreamMessage& onMessage) {
    if (buffer.BufferLength_u64p() == 0) return;
    buffer.ResetPosition();
    // An empty buffer reports no idle room; all of it is free then.
    const uint64_t unread = buffer.DataSize_u64p();
    const uint64_t room = unread == 0 ? buffer.BufferLength_u64p() : buffer.IdleBufferSize_u64p();
    if (room > 0) {
        const int32_t got = read(buffer.IdleBuffer_pu8p(), static_cast<int32_t>(room));
        if (got > 0) buffer.IncDataSize(static_cast<uint64_t>(got));
    }
    const uint64_t limit = buffer.BufferLength_u64p();
    while (buffer.DataSize_u64p() >= kMessageHeadSize) {
        const uint8_t* data = buffer.Data_pu8p();
        if (!signAt(data)) {
            buffer.DecDataSize(1);
            continue;
        }
        const uint32_t size = u32At(data + 4);
        // A size below 24, such as 0, would consume nothing and loop forever; one above the
        // buffer's length could never be completed and would stall the stream.
        if (size < kMessageHeadSize || size > limit) {
            buffer.DecDataSize(1);
            continue;
        }
        if (buffer.DataSize_u64p() < size) break;
        // The span points into the buffer, so it is good only until the handler returns.
        onMessage(std::span<const uint8_t>(data, size));
        buffer.DecDataSize(size);
    }
    buffer.ResetPosition();
}

}  // namespace sender
