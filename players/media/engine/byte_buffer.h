#pragma once
// TBuffer: the locked byte FIFO that holds decoded sound until the device
// pulls it. Data sit between Offset and Size of one block; a push that would
// run past the end first moves them to the front, so there is no wrap-around.
#include <cstdint>
#include <memory>
#include <mutex>

namespace mediaengine {

class TBuffer {
public:
    explicit TBuffer(uint64_t BufLen_u64i = 0);
    TBuffer(const TBuffer&) = delete;
    TBuffer& operator=(const TBuffer&) = delete;

    // Bytes stored: Size, or 0 (nothing stored) for no data, Size 0 or too
    // little free room.
    uint64_t PushData(const uint8_t* Data, uint64_t Size);
    uint64_t DataSize_u64p() const;
    uint64_t IdleSize_u64p() const;
    uint64_t BufLen_u64p() const;
    // Start of the held data, nullptr when empty. Valid until the next change.
    const uint8_t* Data_pu8p() const;
    // Drops n bytes from the front; a negative n drops everything. More than
    // held fails and drops nothing.
    bool ClearDataSize(int64_t n);
    // A pointer to the first Size bytes, dropped from the buffer (the bytes
    // stay readable until the next push); nullptr when fewer are held.
    const uint8_t* PopData(uint64_t Size);
    // Copies and drops Size bytes; false (nothing dropped) when fewer are held.
    bool PopData(uint8_t* Out, uint64_t Size);
    // New capacity; the held data are kept when they fit, else dropped.
    void SetBufLen(uint64_t n);

private:
    void dropLocked(uint64_t n);

    mutable std::mutex CS_tm;  // guards every field below
    std::unique_ptr<uint8_t[]> Buf_pu8m;
    uint64_t BufLen_u64m = 0;
    uint64_t Size_u64m = 0;    // end of data
    uint64_t Offset_u64m = 0;  // start of data
};

}  // namespace mediaengine
