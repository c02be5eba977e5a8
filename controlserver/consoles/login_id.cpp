/*
 * Draws a random 64-bit value, keeps its low 32 bits and draws again, up to sixteen tries, while
 * they are zero.
 */
#include "controlserver/consoles/login_id.h"

#include "platform/random.h"

namespace csrv {

std::optional<uint64_t> randomLoginId() {
    for (int attempt = 0; attempt < 16; ++attempt) {
        const auto value = platform::randomU64();
        if (!value) return std::nullopt;
        const uint64_t id = *value & 0xFFFFFFFFull;
        if (id != 0) return id;
    }
    return std::nullopt;
}

}  // namespace csrv
