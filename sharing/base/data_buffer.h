#pragma once
// A locked byte buffer with a read position, for reassembling messages from a
// stream: a receive writes behind the data (IdleBuffer_pu8p, at most
// BufferLength_u64p() - EndPosition_u64p() bytes) and IncDataSize marks it
// written; the reader takes whole messages from the front with DecDataSize.
// Every operation takes the buffer's own lock, but the pointers it gives out
// stay valid only while no other thread changes the buffer: callers that share
// one serialise their own sequences.
//
// Wherever an operation finds nothing unread it resets both positions to 0.
#include <cstdint>
#include <memory>
#include <mutex>

namespace sharing {

class TDataBuffer {
public:
    // No storage for a length of 0 (nor when the allocation fails).
    explicit TDataBuffer(uint64_t BufferLength_u64i);
    TDataBuffer(const TDataBuffer&) = delete;
    TDataBuffer& operator=(const TDataBuffer&) = delete;

    void ZeroBuffer();
    // A new length (0 frees the storage); the unread bytes move to the start,
    // cut to the new length. False, with the buffer unchanged, when the new
    // block cannot be had.
    bool Resize(uint64_t BufferLength_u64i);
    // Moves the unread bytes to the start.
    void ResetPosition();
    // Marks bytes behind the data as written; false (nothing changed) when they
    // would pass the length.
    bool IncDataSize(uint64_t Size_u64i);
    // Consumes from the front; a negative size, or reaching the end, empties it.
    void DecDataSize(int64_t Size_n64i);
    void ClearData();
    // Appends a copy (compacting first when it does not fit behind the data):
    // Size, or 0 with nothing stored when the room left after compacting is
    // smaller or there is nothing to push.
    uint64_t PushData(const uint8_t* Data_pu8i, uint64_t Size_u64i);

    uint64_t BufferLength_u64p() const;
    uint64_t BeginPosition_u64p() const;
    uint64_t EndPosition_u64p() const;
    // Unread bytes.
    uint64_t DataSize_u64p();
    // First unread byte; nullptr when nothing is unread.
    uint8_t* Data_pu8p();
    // A copy of the unread bytes; nullptr when nothing is unread.
    std::unique_ptr<uint8_t[]> Data_Copy_pu8p();
    // Where the next receive may write: nullptr without storage.
    uint8_t* IdleBuffer_pu8p();
    // Length minus the end of the data while something is unread, 0 otherwise
    // (an empty buffer reports no room here: size receives by the length).
    uint64_t IdleBufferSize_u64p();

    // Free for the owner; the buffer never reads them.
    int64_t Tag_n64c = 0;
    void* Context_pc = nullptr;

private:
    bool hasUnreadLocked();  // resets both positions when nothing is unread
    void compactLocked();

    mutable std::mutex CS_tm;  // guards everything below
    std::unique_ptr<uint8_t[]> Buffer_pu8m;
    uint64_t BufferLength_u64m = 0;
    uint64_t DataSize_u64m = 0;
    uint64_t DataOffset_u64m = 0;
};

}  // namespace sharing
