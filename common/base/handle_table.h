#pragma once
// Objects handed across a library boundary or between threads live behind
// handles that callers keep as plain signed 64-bit numbers. A handle is a slot
// number with the slot's generation, never an address: a stale, closed or
// made-up handle finds nothing and the call answers with its failure result
// instead of touching freed memory.
//
//   HandleTable<Encoder> encoders;
//   int64_t h = encoders.add(std::make_shared<Encoder>());
//   if (auto e = encoders.find(h)) e->encode(...);
//   encoders.remove(h);  // the object ends when the last finder lets go
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace common {

template <class T>
class HandleTable {
public:
    // A positive handle for the object; 0 when the table is full.
    int64_t add(std::shared_ptr<T> object) {
        std::lock_guard lock(mutex_);
        size_t slot = free_.empty() ? slots_.size() : free_.back();
        if (slot >= kMaxSlots) return 0;
        if (free_.empty()) slots_.push_back({});
        else free_.pop_back();
        Slot& s = slots_[slot];
        s.generation = (s.generation % kMaxGeneration) + 1;
        s.object = std::move(object);
        return (static_cast<int64_t>(s.generation) << 32) | static_cast<int64_t>(slot + 1);
    }

    // The live object of the handle, or null for 0, a stale or a forged one.
    std::shared_ptr<T> find(int64_t handle) const {
        std::lock_guard lock(mutex_);
        const Slot* s = slotOf(handle);
        return s ? s->object : nullptr;
    }

    // Takes the object out of the table; the caller ends it (a call still
    // running on another thread keeps its own reference until it returns).
    std::shared_ptr<T> remove(int64_t handle) {
        std::lock_guard lock(mutex_);
        Slot* s = const_cast<Slot*>(slotOf(handle));
        if (!s) return nullptr;
        auto object = std::move(s->object);
        s->object.reset();
        free_.push_back(static_cast<size_t>((handle & 0xFFFFFFFF) - 1));
        return object;
    }

    size_t size() const {
        std::lock_guard lock(mutex_);
        return slots_.size() - free_.size();
    }

private:
    static constexpr size_t kMaxSlots = 1u << 20;
    static constexpr uint32_t kMaxGeneration = 0x7FFFFFFF;  // keeps the handle positive

    struct Slot {
        uint32_t generation = 0;
        std::shared_ptr<T> object;
    };

    const Slot* slotOf(int64_t handle) const {
        if (handle <= 0) return nullptr;
        const uint64_t slot = static_cast<uint64_t>(handle & 0xFFFFFFFF);
        const uint32_t generation = static_cast<uint32_t>(static_cast<uint64_t>(handle) >> 32);
        if (slot == 0 || slot > slots_.size()) return nullptr;
        const Slot& s = slots_[slot - 1];
        if (!s.object || s.generation != generation) return nullptr;
        return &s;
    }

    mutable std::mutex mutex_;  // guards slots_ and free_
    std::vector<Slot> slots_;
    std::vector<size_t> free_;
};

}  // namespace common
