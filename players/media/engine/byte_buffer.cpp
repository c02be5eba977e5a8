/*
 * Keeps the held bytes contiguous between a start and an end offset: pushes advance the end, while
 * pops and clears advance the start through one shared drop step. Each public method takes the
 * same non-recursive mutex, so that shared step must be called with it already held and must not
 * lock again.
 */
#include "players/media/engine/byte_buffer.h"

#include <cstring>

namespace mediaengine {

TBuffer::TBuffer(uint64_t BufLen_u64i) { SetBufLen(BufLen_u64i); }

uint64_t TBuffer::PushData(const uint8_t* Data, uint64_t Size) {
    std::lock_guard lock(CS_tm);
    if (!Data || Size == 0 || BufLen_u64m - (Size_u64m - Offset_u64m) < Size)
        return 0;
    // The check above also counts room freed at the front, so the tail alone may be too short.
    // With capacity 10, start 6 and end 9, a push of 4 passes (7 free) but 9 + 4 overruns; the 3
    // held bytes move to 0 and the push ends at 7.
    if (Size_u64m + Size > BufLen_u64m) {
        std::memmove(Buf_pu8m.get(), Buf_pu8m.get() + Offset_u64m, Size_u64m - Offset_u64m);
        Size_u64m -= Offset_u64m;
        Offset_u64m = 0;
    }
    std::memcpy(Buf_pu8m.get() + Size_u64m, Data, Size);
    Size_u64m += Size;
    return Size;
}

uint64_t TBuffer::DataSize_u64p() const {
    std::lock_guard lock(CS_tm);
    return Size_u64m - Offset_u64m;
}

uint64_t TBuffer::IdleSize_u64p() const {
    std::lock_guard lock(CS_tm);
    return BufLen_u64m - (Size_u64m - Offset_u64m);
}

uint64_t TBuffer::BufLen_u64p() const {
    std::lock_guard lock(CS_tm);
    return BufLen_u64m;
}

const uint8_t* TBuffer::Data_pu8p() const {
    std::lock_guard lock(CS_tm);
    return Size_u64m > Offset_u64m ? Buf_pu8m.get() + Offset_u64m : nullptr;
}

bool TBuffer::ClearDataSize(int64_t n) {
    std::lock_guard lock(CS_tm);
    const uint64_t held = Size_u64m - Offset_u64m;
    if (n < 0) {
        dropLocked(held);
        return true;
    }
    if (static_cast<uint64_t>(n) > held)
        return false;
    dropLocked(static_cast<uint64_t>(n));
    return true;
}

const uint8_t* TBuffer::PopData(uint64_t Size) {
    std::lock_guard lock(CS_tm);
    if (Size == 0 || Size_u64m - Offset_u64m < Size)
        return nullptr;
    // Taken before the drop, which may reset the start offset to 0.
    const uint8_t* first = Buf_pu8m.get() + Offset_u64m;
    dropLocked(Size);
    return first;
}

bool TBuffer::PopData(uint8_t* Out, uint64_t Size) {
    std::lock_guard lock(CS_tm);
    if (!Out || Size_u64m - Offset_u64m < Size)
        return false;
    if (Size == 0)
        return true;
    std::memcpy(Out, Buf_pu8m.get() + Offset_u64m, Size);
    dropLocked(Size);
    return true;
}

void TBuffer::SetBufLen(uint64_t n) {
    std::lock_guard lock(CS_tm);
    const uint64_t held = Size_u64m - Offset_u64m;
    std::unique_ptr<uint8_t[]> store = n ? std::make_unique<uint8_t[]>(n) : nullptr;
    const bool keep = held <= n;
    if (keep && held)
        std::memcpy(store.get(), Buf_pu8m.get() + Offset_u64m, held);
    Buf_pu8m = std::move(store);
    BufLen_u64m = n;
    Offset_u64m = 0;
    Size_u64m = keep ? held : 0;
}

void TBuffer::dropLocked(uint64_t n) {
    Offset_u64m += n;
    // Rewinding once empty gives the next push the whole block without a move.
    if (Offset_u64m >= Size_u64m)
        Offset_u64m = Size_u64m = 0;
}

}  // namespace mediaengine
