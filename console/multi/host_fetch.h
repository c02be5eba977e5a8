#pragma once
// The short exchanges a console holds with a host's control server on
// connections of their own, beside its control link: the work-area query.
// Both consoles use them, each with its own component number as sender.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "common/base/rect.h"

class TClientSocket_TCP;

namespace console {

struct WorkAreaAnswer {
    bool LimitShow_b8 = false;
    common::TRect WorkArea_r;
};

enum class FetchOutcome {
    Written,  // the whole file is at the target
    NoFile,   // the server has none (or sent an empty one); nothing written
    Failed,   // no connection, no head, or the transfer broke off; nothing written
};

// One file the control server sends for a 32-byte request with the login id
// at 24 (MainType 3, the SubType given): a 24-byte head whose Size alone
// counts, then the body. The body goes to a temporary file beside the
// target, renamed over it when whole and removed otherwise. The u32
// 0xFFFFFFFF in place of a head is the server's "no such file".
FetchOutcome fetchFile(uint16_t sender, const std::string& address, uint16_t port, uint64_t loginId,
                       uint16_t subType, const std::filesystem::path& target);

// A connection of its own to a control server (4000 ms to open), closed
// with the object (Free defers the delete).
struct OwnConnection {
    OwnConnection();
    ~OwnConnection();
    OwnConnection(const OwnConnection&) = delete;
    OwnConnection& operator=(const OwnConnection&) = delete;
    bool open(const std::string& address, uint16_t port, int32_t receiveBuffer);
    TClientSocket_TCP* socket;
};

// The next `bytes` bytes of an open connection into a temporary file beside
// the target, renamed over it when whole and removed otherwise (about ten
// seconds without data, or a closed connection, breaks it off).
FetchOutcome receiveFileBody(TClientSocket_TCP& socket, uint64_t bytes, const std::filesystem::path& target);

// 471: nullopt when the connection, the send or the 40-byte answer fails,
// or the answer is not the server's 219 of 40 bytes.
std::optional<WorkAreaAnswer> queryWorkArea(uint16_t sender, const std::string& address, uint16_t port,
                                            uint64_t loginId);

// 470: the host's language id, or -1 (all bits) on any failure.
uint32_t queryServerLanguage(uint16_t sender, const std::string& address, uint16_t port, uint64_t loginId);

}  // namespace console
