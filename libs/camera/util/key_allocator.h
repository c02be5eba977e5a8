#pragma once
// 16-bit keys for live objects: 65534 of them, reused first-in first-out so a
// stale key is unlikely to name a new object soon. 0 and 0xFFFF are never keys.
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "libs/camera/util/locks.h"

namespace camsdk {

class KeyAllocator {
public:
    static constexpr uint16_t kNone = 0;
    static constexpr uint32_t kKeyCount = 65534;

    KeyAllocator();
    // The object's key, a new one when it has none; 0 for null or when none is free.
    uint16_t alloc(void* object);
    uint16_t freeByObject(void* object);
    void* freeByKey(uint16_t key);
    uint16_t keyOf(void* object);
    void* lookup(uint16_t key);

private:
    static bool valid(uint16_t key) { return key != 0 && key != 0xFFFF; }

    RWLock lock_;
    std::vector<void*> slots_;  // by key; slot 0 unused
    std::unordered_map<void*, uint16_t> keys_;
    std::deque<uint16_t> free_;
};

}  // namespace camsdk
