#pragma once
// The TCP client of the 64-bit programs: the system's client, freed 30 s after
// its owner lets go (their event threads and late callers hold sockets longer
// than the 32-bit programs' do), with a send of a head and a body as one message.
#include <cstdint>

#include "common/net/tcp_client.h"

namespace sharing {

constexpr uint32_t kSharingFreeDelayMs = 30000;

class TClientSocket_TCP : public ::TClientSocket_TCP {
public:
    TClientSocket_TCP() : ::TClientSocket_TCP(kSharingFreeDelayMs) {}

    // The first buffer whole, then the second whole, each timed from its own
    // last progress; false when either fails, and the second is not tried
    // when the first failed. The locked form lets no other locked send of
    // this socket come between the two parts.
    bool SendPairBuf_AppointSize(const void* SendBuf1_i, int32_t SendSize1_n32i, const void* SendBuf2_i,
                                 int32_t SendSize2_n32i, uint32_t Timeout_u32i);
    bool SendPairBuf_AppointSize_NOCS(const void* SendBuf1_i, int32_t SendSize1_n32i, const void* SendBuf2_i,
                                      int32_t SendSize2_n32i, uint32_t Timeout_u32i);
};

}  // namespace sharing
