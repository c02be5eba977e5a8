#include "sharing/base/data_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace sharing {
namespace {

std::unique_ptr<uint8_t[]> allocateBlock(uint64_t length) {
    if (length == 0 || length > SIZE_MAX) return nullptr;
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[length]);
}

}  // namespace

TDataBuffer::TDataBuffer(uint64_t BufferLength_u64i) {
    Buffer_pu8m = allocateBlock(BufferLength_u64i);
    if (Buffer_pu8m) BufferLength_u64m = BufferLength_u64i;
}

bool TDataBuffer::hasUnreadLocked() {
    if (DataOffset_u64m < DataSize_u64m) return true;
    DataOffset_u64m = 0;
    DataSize_u64m = 0;
    return false;
}

void TDataBuffer::compactLocked() {
    const uint64_t unread = DataSize_u64m - DataOffset_u64m;
    if (unread > 0 && DataOffset_u64m > 0)
        std::memmove(Buffer_pu8m.get(), Buffer_pu8m.get() + DataOffset_u64m, unread);
    DataSize_u64m = unread;
    DataOffset_u64m = 0;
}

void TDataBuffer::ZeroBuffer() {
    std::lock_guard lock(CS_tm);
    if (!Buffer_pu8m) return;
    std::memset(Buffer_pu8m.get(), 0, BufferLength_u64m);
    DataSize_u64m = 0;
    DataOffset_u64m = 0;
}

bool TDataBuffer::Resize(uint64_t BufferLength_u64i) {
    std::lock_guard lock(CS_tm);
    if (BufferLength_u64i == BufferLength_u64m) return true;
    auto block = allocateBlock(BufferLength_u64i);
    if (BufferLength_u64i != 0 && !block) return false;
    const uint64_t kept = std::min(DataSize_u64m - DataOffset_u64m, BufferLength_u64i);
    if (kept > 0) std::memcpy(block.get(), Buffer_pu8m.get() + DataOffset_u64m, kept);
    Buffer_pu8m = std::move(block);
    BufferLength_u64m = BufferLength_u64i;
    DataSize_u64m = kept;
    DataOffset_u64m = 0;
    return true;
}

void TDataBuffer::ResetPosition() {
    std::lock_guard lock(CS_tm);
    if (!Buffer_pu8m || DataOffset_u64m == 0) return;
    if (hasUnreadLocked()) compactLocked();
}

bool TDataBuffer::IncDataSize(uint64_t Size_u64i) {
    std::lock_guard lock(CS_tm);
    if (Size_u64i > BufferLength_u64m - DataSize_u64m) return false;
    DataSize_u64m += Size_u64i;
    return true;
}

void TDataBuffer::DecDataSize(int64_t Size_n64i) {
    std::lock_guard lock(CS_tm);
    const uint64_t unread = DataSize_u64m - DataOffset_u64m;
    if (Size_n64i < 0 || static_cast<uint64_t>(Size_n64i) >= unread) {
        DataOffset_u64m = 0;
        DataSize_u64m = 0;
        return;
    }
    DataOffset_u64m += static_cast<uint64_t>(Size_n64i);
}

void TDataBuffer::ClearData() {
    std::lock_guard lock(CS_tm);
    DataOffset_u64m = 0;
    DataSize_u64m = 0;
}

uint64_t TDataBuffer::PushData(const uint8_t* Data_pu8i, uint64_t Size_u64i) {
    std::lock_guard lock(CS_tm);
    hasUnreadLocked();
    if (!Data_pu8i || Size_u64i == 0) return 0;
    if (BufferLength_u64m - (DataSize_u64m - DataOffset_u64m) < Size_u64i) return 0;
    if (Size_u64i > BufferLength_u64m - DataSize_u64m) compactLocked();
    std::memcpy(Buffer_pu8m.get() + DataSize_u64m, Data_pu8i, Size_u64i);
    DataSize_u64m += Size_u64i;
    return Size_u64i;
}

uint64_t TDataBuffer::BufferLength_u64p() const {
    std::lock_guard lock(CS_tm);
    return BufferLength_u64m;
}

uint64_t TDataBuffer::BeginPosition_u64p() const {
    std::lock_guard lock(CS_tm);
    return DataOffset_u64m;
}

uint64_t TDataBuffer::EndPosition_u64p() const {
    std::lock_guard lock(CS_tm);
    return DataSize_u64m;
}

uint64_t TDataBuffer::DataSize_u64p() {
    std::lock_guard lock(CS_tm);
    return hasUnreadLocked() ? DataSize_u64m - DataOffset_u64m : 0;
}

uint8_t* TDataBuffer::Data_pu8p() {
    std::lock_guard lock(CS_tm);
    return hasUnreadLocked() ? Buffer_pu8m.get() + DataOffset_u64m : nullptr;
}

std::unique_ptr<uint8_t[]> TDataBuffer::Data_Copy_pu8p() {
    std::lock_guard lock(CS_tm);
    if (!hasUnreadLocked()) return nullptr;
    const uint64_t unread = DataSize_u64m - DataOffset_u64m;
    auto copy = allocateBlock(unread);
    if (copy) std::memcpy(copy.get(), Buffer_pu8m.get() + DataOffset_u64m, unread);
    return copy;
}

uint8_t* TDataBuffer::IdleBuffer_pu8p() {
    std::lock_guard lock(CS_tm);
    if (!Buffer_pu8m) return nullptr;
    hasUnreadLocked();
    return Buffer_pu8m.get() + DataSize_u64m;
}

uint64_t TDataBuffer::IdleBufferSize_u64p() {
    std::lock_guard lock(CS_tm);
    return hasUnreadLocked() ? BufferLength_u64m - DataSize_u64m : 0;
}

}  // namespace sharing
