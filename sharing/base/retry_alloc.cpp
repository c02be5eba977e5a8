#include "sharing/base/retry_alloc.h"

#include <cstdlib>
#include <thread>

namespace sharing {

void* GetMem_Retry(int32_t Size) {
    return GetMem_Retry(Size, [](size_t bytes) { return std::malloc(bytes); });
}

void* GetMem_Retry(int32_t Size, const TAllocator& allocate) {
    if (Size <= 0 || !allocate) return nullptr;
    for (int attempt = 0; attempt < kGetMemTries; ++attempt) {
        try {
            if (void* block = allocate(static_cast<size_t>(Size))) return block;
        } catch (...) {
            // an allocator that reports a shortage by throwing: one failed try
        }
        std::this_thread::sleep_for(kGetMemRetryDelay);
    }
    return nullptr;
}

void FreeMem(void* block) { std::free(block); }

}  // namespace sharing
