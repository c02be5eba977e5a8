/*
 * Hands out 16-bit keys for object pointers and translates both ways. slots_ leads from key to
 * object, keys_ from object to key, and free_ holds the unused keys. Allocating and freeing change
 * all three under the write lock, so a key is either in free_ or in both of the others.
 */
#include "libs/camera/util/key_allocator.h"

namespace camsdk {

// One extra slot lets a key index slots_ directly, up to 65534.
KeyAllocator::KeyAllocator() : slots_(kKeyCount + 1, nullptr) {
    for (uint32_t key = 1; key <= kKeyCount; ++key) free_.push_back(static_cast<uint16_t>(key));
}

uint16_t KeyAllocator::alloc(void* object) {
    if (!object) return kNone;
    WriteGuard guard(lock_);
    // A registered object gets its present key again. Nothing counts these calls, so a single free
    // ends the registration.
    if (auto it = keys_.find(object); it != keys_.end()) return it->second;
    if (free_.empty()) return kNone;
    const uint16_t key = free_.front();
    free_.pop_front();
    slots_[key] = object;
    keys_.emplace(object, key);
    return key;
}

uint16_t KeyAllocator::freeByObject(void* object) {
    WriteGuard guard(lock_);
    auto it = keys_.find(object);
    if (it == keys_.end()) return kNone;
    const uint16_t key = it->second;
    keys_.erase(it);
    slots_[key] = nullptr;
    free_.push_back(key);
    return key;
}

void* KeyAllocator::freeByKey(uint16_t key) {
    if (!valid(key)) return nullptr;
    WriteGuard guard(lock_);
    void* object = slots_[key];
    if (!object) return nullptr;
    keys_.erase(object);
    slots_[key] = nullptr;
    free_.push_back(key);
    return object;
}

uint16_t KeyAllocator::keyOf(void* object) {
    ReadGuard guard(lock_);
    auto it = keys_.find(object);
    return it == keys_.end() ? kNone : it->second;
}

void* KeyAllocator::lookup(uint16_t key) {
    if (!valid(key)) return nullptr;
    ReadGuard guard(lock_);
    return slots_[key];
}

}  // namespace camsdk
