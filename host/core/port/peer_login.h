#pragma once
// The login of one local peer (control server or sub-controller). The listener
// thread writes it and the clip-cursor thread reads it; single atomics are
// enough, a stale read only delays a time-out by one round.
#include <atomic>
#include <cstdint>

// More than timeoutMs since the peer's last sign of life. A sign stamped after
// now (a heartbeat that came while the check ran) is fresh, not 49 days old.
constexpr bool loginExpired(uint64_t lastSignMs, uint64_t nowMs, uint32_t timeoutMs) {
    return nowMs > lastSignMs && nowMs - lastSignMs > timeoutMs;
}

struct PeerLogin {
    std::atomic<bool> Logined_b8{false};
    std::atomic<uint64_t> LoginTime_u64{0};

    void login(uint64_t nowMs) {
        LoginTime_u64 = nowMs;
        Logined_b8 = true;
    }
    void reset() {
        Logined_b8 = false;
        LoginTime_u64 = 0;
    }
    // Logs the peer out when it has been silent too long; true when it did.
    bool expireAt(uint64_t nowMs, uint32_t timeoutMs) {
        if (!Logined_b8 || !loginExpired(LoginTime_u64, nowMs, timeoutMs)) return false;
        reset();
        return true;
    }
};
