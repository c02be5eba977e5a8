#pragma once
// A file of this PC opened to be read on behalf of a peer: only a regular
// file outside the kernel's own trees. A device, FIFO or socket can block a
// reader or never end, and /proc, /sys and /dev hold the system's state, not
// anything a peer may be handed.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

namespace platform {

enum class PlainFileRefusal {
    Missing,     // nothing of that name
    NotPlain,    // a folder, device, FIFO or socket
    KernelTree,  // under /proc, /sys or /dev, or on their file systems
    Unreadable,  // no right to read it, or it changed while it was looked at
};

class PlainFileReader {
public:
    // The file behind the path (links followed), checked on the opened file
    // itself so that a swap after the look is refused too.
    static std::optional<PlainFileReader> open(const std::filesystem::path& path, PlainFileRefusal& why);
    ~PlainFileReader();
    PlainFileReader(PlainFileReader&& other) noexcept;
    PlainFileReader& operator=(PlainFileReader&& other) noexcept;
    PlainFileReader(const PlainFileReader&) = delete;
    PlainFileReader& operator=(const PlainFileReader&) = delete;

    uint64_t size() const { return size_; }
    // Up to buffer.size() bytes; 0 at the end, -1 when the read failed.
    int64_t read(std::span<uint8_t> buffer);
    // Exactly buffer.size() bytes from offset on, leaving the position as it
    // was; false when they are not all there or the read failed.
    bool readAt(uint64_t offset, std::span<uint8_t> buffer);

private:
    PlainFileReader(int fd, uint64_t size) : fd_(fd), size_(size) {}
    int fd_ = -1;
    uint64_t size_ = 0;
};

// The bytes that this process may still write on the file system of the
// folder; nullopt when that cannot be learnt.
std::optional<uint64_t> freeBytes(const std::filesystem::path& folder);

}  // namespace platform
