// The connector's sends, receives and socket options. The locked operations
// serialise with Close; the _NOCS ones are for the serving thread's handlers.
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/net/socket_util.h"
#include "common/net/stream_transfer.h"
#include "common/net/tcp_connector.h"

using common::net::connectionOver;

int TConnector_TCP::liveFd() const { return Active_b8m ? Handle_u32m.load() : -1; }

int TConnector_TCP::SendBuf(const void* buf, int size) {
    std::lock_guard lock(CS_tm);
    return SendBuf_NOCS(buf, size);
}

int TConnector_TCP::SendBuf_NOCS(const void* buf, int size) {
    const int fd = liveFd();
    if (fd < 0 || !buf) return -1;  // unlike the client's, -1 also for no buffer
    if (size <= 0) return 0;
    return common::net::sendOnce(fd, buf, size);
}

bool TConnector_TCP::SendBuf_AppointSize(const void* buf, int size, uint32_t timeoutMs) {
    std::lock_guard lock(CS_tm);
    return SendBuf_AppointSize_NOCS(buf, size, timeoutMs);
}

bool TConnector_TCP::SendBuf_AppointSize_NOCS(const void* buf, int size, uint32_t timeoutMs) {
    if (!buf || size <= 0) return false;
    return common::net::sendExactly([this] { return liveFd(); }, static_cast<const uint8_t*>(buf), size, timeoutMs);
}

int TConnector_TCP::SendString(std::u16string_view text) {
    std::lock_guard lock(CS_tm);
    if (!Active_b8m || Handle_u32m < 0) return -1;
    const auto bytes = common::net::utf16leBytes(text);
    if (bytes.empty()) return 0;
    return SendBuf_NOCS(bytes.data(), static_cast<int>(bytes.size()));
}

int TConnector_TCP::ReceiveLength() {
    std::lock_guard lock(CS_tm);
    return ReceiveLength_NOCS();
}

int TConnector_TCP::ReceiveLength_NOCS() {
    if (!Active_b8m || Handle_u32m < 0) return 0;
    return std::max(0, common::net::bytesWaiting(Handle_u32m));
}

int TConnector_TCP::ReceiveBuf(void* buf, int size) {
    std::lock_guard lock(CS_tm);
    if (!Active_b8m || Handle_u32m < 0 || !buf || size <= 0) return 0;
    return static_cast<int>(::recv(Handle_u32m, buf, size, 0));
}

std::u16string TConnector_TCP::ReceiveString() {
    std::lock_guard lock(CS_tm);
    const int waiting = ReceiveLength_NOCS();
    if (waiting <= 0) return {};
    std::vector<uint8_t> bytes(waiting);
    const ssize_t got = ::recv(Handle_u32m, bytes.data(), bytes.size(), 0);
    return common::net::utf16leText(bytes.data(), got);
}

bool TConnector_TCP::Receive_AppointSizeData(uint8_t* data, int size, uint32_t timeoutMs) {
    std::lock_guard lock(CS_tm);
    return Receive_AppointSizeData_NOCS(data, size, timeoutMs);
}

bool TConnector_TCP::Receive_AppointSizeData_NOCS(uint8_t* data, int size, uint32_t timeoutMs) {
    if (!data || size <= 0) return false;  // no negative-size mode here
    return common::net::receiveExactly([this] { return liveFd(); }, data, size, timeoutMs,
                                       common::net::ReadUntil::AllBytes) == size;
}

bool TConnector_TCP::CheckActive() {
    std::lock_guard lock(CS_tm);
    return Active_b8m && Handle_u32m >= 0 && !connectionOver(Handle_u32m);
}

bool TConnector_TCP::SetRecvBufSize(int size) {
    std::lock_guard lock(CS_tm);
    return Active_b8m && Handle_u32m >= 0 && common::net::setIntOption(Handle_u32m, SOL_SOCKET, SO_RCVBUF, size);
}

bool TConnector_TCP::SetSendBufSize(int size) {
    std::lock_guard lock(CS_tm);
    return Active_b8m && Handle_u32m >= 0 && common::net::setIntOption(Handle_u32m, SOL_SOCKET, SO_SNDBUF, size);
}

int TConnector_TCP::GetRecvBufSize() {
    std::lock_guard lock(CS_tm);
    if (!Active_b8m || Handle_u32m < 0) return 0;
    return std::max(0, common::net::getIntOption(Handle_u32m, SOL_SOCKET, SO_RCVBUF));
}

int TConnector_TCP::GetSendBufSize() {
    std::lock_guard lock(CS_tm);
    if (!Active_b8m || Handle_u32m < 0) return 0;
    return std::max(0, common::net::getIntOption(Handle_u32m, SOL_SOCKET, SO_SNDBUF));
}

// Unread bytes move to the start of the new block; a block too small for them
// is refused, since shrinking below them would lose data.
bool TConnector_TCP::ResetRecBuf(uint32_t NewSize_u32i) {
    if (NewSize_u32i == 0) return false;
    std::lock_guard lock(CS_tm);
    if (!RecBuf_prm) RecBuf_prm = std::make_unique<RSockRecBuffer>();
    auto& buffer = *RecBuf_prm;
    const uint32_t unread = buffer.Size_u32 > buffer.Offset_u32 ? buffer.Size_u32 - buffer.Offset_u32 : 0;
    const bool hadBlock = buffer.Data_pu8 != nullptr;
    if (hadBlock && unread > NewSize_u32i) return false;
    auto block = std::make_unique<uint8_t[]>(NewSize_u32i);
    if (hadBlock && unread > 0) std::memcpy(block.get(), buffer.Data_pu8.get() + buffer.Offset_u32, unread);
    buffer.Data_pu8 = std::move(block);
    buffer.PoolLen_u32 = NewSize_u32i;
    buffer.Size_u32 = hadBlock ? unread : 0;
    buffer.Offset_u32 = 0;
    return true;
}
