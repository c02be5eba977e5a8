#include "platform/random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace platform {

// getrandom blocks only before the kernel's pool is first seeded, long before
// any of the system's programs start.
bool randomBytes(std::span<uint8_t> out) {
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::getrandom(out.data() + done, out.size() - done, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

std::optional<uint64_t> randomU64() {
    uint8_t bytes[8];
    if (!randomBytes(bytes)) return std::nullopt;
    uint64_t v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
}

}  // namespace platform
