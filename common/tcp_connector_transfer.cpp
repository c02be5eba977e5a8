// The connector's sends, receives and socket options. The locked operations
// serialise with Close; the _NOCS ones are for the serving thread's handlers.
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "common/socket_util.h"
#include "common/tcp_connector.h"
#include "platform/clock.h"

namespace {

bool wouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

// A close pending or events that cannot be read mean the connection is over.
bool connectionOver(int fd) {
    const auto seen = common::net::waitReadable(fd, 0);
    return seen.failed || seen.closed;
}

std::vector<uint8_t> utf16le(std::u16string_view text) {
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() * 2);
    for (const char16_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    return bytes;
}

}  // namespace

int TConnector_TCP::peerGone(int fd) { return connectionOver(fd) ? -1 : 0; }

int TConnector_TCP::SendBuf(const void* buf, int size) {
    std::lock_guard lock(CS_tm);
    return SendBuf_NOCS(buf, size);
}

int TConnector_TCP::SendBuf_NOCS(const void* buf, int size) {
    const int fd = Handle_u32m;
    if (!Active_b8m || fd < 0 || !buf) return -1;
    if (size <= 0) return 0;
    const ssize_t sent = ::send(fd, buf, size, MSG_NOSIGNAL);
    if (sent >= 0) return static_cast<int>(sent);
    return peerGone(fd);  // a full send buffer gives 0
}

bool TConnector_TCP::SendBuf_AppointSize(const void* buf, int size, uint32_t timeoutMs) {
    std::lock_guard lock(CS_tm);
    return SendBuf_AppointSize_NOCS(buf, size, timeoutMs);
}

bool TConnector_TCP::SendBuf_AppointSize_NOCS(const void* buf, int size, uint32_t timeoutMs) {
    if (!buf || size <= 0) return false;
    const auto* next = static_cast<const uint8_t*>(buf);
    int left = size;
    uint64_t progressAt = platform::GetTickCount64();
    while (Active_b8m && Handle_u32m >= 0) {
        const int fd = Handle_u32m;
        const ssize_t sent = ::send(fd, next, left, MSG_NOSIGNAL);
        if (sent > 0) {
            next += sent;
            left -= static_cast<int>(sent);
            if (left == 0) return true;
            progressAt = platform::GetTickCount64();
            continue;
        }
        if (sent < 0 && !wouldBlock(errno)) return false;
        if (connectionOver(fd)) return false;
        if (platform::GetTickCount64() - progressAt >= timeoutMs) return false;
        common::net::waitWritable(fd, 1);
    }
    return false;
}

int TConnector_TCP::SendString(std::u16string_view text) {
    std::lock_guard lock(CS_tm);
    if (!Active_b8m || Handle_u32m < 0) return -1;
    const auto bytes = utf16le(text);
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
    std::u16string text;
    for (ssize_t i = 0; i + 1 < got; i += 2)
        text.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    return text;
}

bool TConnector_TCP::Receive_AppointSizeData(uint8_t* data, int size, uint32_t timeoutMs) {
    std::lock_guard lock(CS_tm);
    return Receive_AppointSizeData_NOCS(data, size, timeoutMs);
}

bool TConnector_TCP::Receive_AppointSizeData_NOCS(uint8_t* data, int size, uint32_t timeoutMs) {
    if (!data || size <= 0) return false;
    int got = 0;
    uint64_t progressAt = platform::GetTickCount64();
    while (Active_b8m && Handle_u32m >= 0) {
        const int fd = Handle_u32m;
        const int waiting = common::net::bytesWaiting(fd);
        if (waiting < 0) return false;
        if (waiting > 0) {
            const ssize_t n = ::recv(fd, data + got, std::min(waiting, size - got), 0);
            if (n > 0) {
                got += static_cast<int>(n);
                if (got == size) return true;
                progressAt = platform::GetTickCount64();
                continue;
            }
            if (n < 0 && !wouldBlock(errno)) return false;
        }
        if (connectionOver(fd)) return false;
        if (platform::GetTickCount64() - progressAt >= timeoutMs) return false;
        common::net::waitReadable(fd, 1);
    }
    return false;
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
