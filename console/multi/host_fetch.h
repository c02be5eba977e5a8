#pragma once
// The short exchanges a console holds with a host's control server on
// connections of their own, beside its control link: the work-area query.
// Both consoles use them, each with its own component number as sender.
#include <cstdint>
#include <optional>
#include <string>

#include "common/base/rect.h"

namespace console {

struct WorkAreaAnswer {
    bool LimitShow_b8 = false;
    common::TRect WorkArea_r;
};

// 471: nullopt when the connection, the send or the 40-byte answer fails.
std::optional<WorkAreaAnswer> queryWorkArea(uint16_t sender, const std::string& address, uint16_t port,
                                            uint64_t loginId);

}  // namespace console
