#include "sharing/base/client_socket_tcp.h"

#include <mutex>

namespace sharing {

bool TClientSocket_TCP::SendPairBuf_AppointSize(const void* SendBuf1_i, int32_t SendSize1_n32i,
                                                const void* SendBuf2_i, int32_t SendSize2_n32i,
                                                uint32_t Timeout_u32i) {
    std::lock_guard lock(sendLock());
    return SendPairBuf_AppointSize_NOCS(SendBuf1_i, SendSize1_n32i, SendBuf2_i, SendSize2_n32i, Timeout_u32i);
}

bool TClientSocket_TCP::SendPairBuf_AppointSize_NOCS(const void* SendBuf1_i, int32_t SendSize1_n32i,
                                                     const void* SendBuf2_i, int32_t SendSize2_n32i,
                                                     uint32_t Timeout_u32i) {
    return SendBuf_AppointSize_NOCS(SendBuf1_i, SendSize1_n32i, Timeout_u32i) &&
           SendBuf_AppointSize_NOCS(SendBuf2_i, SendSize2_n32i, Timeout_u32i);
}

}  // namespace sharing
