#pragma once
// The retrying allocator of the 64-bit programs: a short memory shortage (a
// large frame buffer while another is being freed) is waited out rather than
// failing the frame.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace sharing {

constexpr int kGetMemTries = 20;
constexpr std::chrono::milliseconds kGetMemRetryDelay{25};

// Gives a block of the size or nullptr; may throw (counted as a failed try).
using TAllocator = std::function<void*(size_t)>;

// Size bytes (not cleared), to be released with FreeMem; nullptr when all 20
// tries failed, 25 ms apart, or for a size of 0 or below. Never throws.
void* GetMem_Retry(int32_t Size);
void* GetMem_Retry(int32_t Size, const TAllocator& allocate);
void FreeMem(void* block);

}  // namespace sharing
