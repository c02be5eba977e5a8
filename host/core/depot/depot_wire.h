#pragma once
// What the depot's transfers put on the connection (no message head): the
// file head before each file's bytes, the end mark, the file list, and the
// file request that names the files wanted.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace depot {

constexpr size_t kFileHeadSize = 16;
constexpr uint8_t kEndMarkKind = 255;
// Names travel with a u16 byte length: 2 x characters + 2.
constexpr size_t kMaxNameCharacters = (0xFFFF - 2) / 2;

// The 16-byte head and the name (UTF-16LE with its NUL) of one file.
std::vector<uint8_t> fileHead(uint64_t size, uint8_t kind, std::u16string_view name);
std::array<uint8_t, kFileHeadSize> endMark();

struct NamedEntry {
    uint8_t kind;  // transfer kind 0..8
    std::u16string name;
};
// u32 count, then per entry u32 (kind | name length << 16) and the name.
// Names longer than the length field can carry are left out.
std::vector<uint8_t> fileList(const std::vector<NamedEntry>& entries);

// A file request: the 24-byte head, 16 bytes, an i32 count at 40 and the
// entries (file-list layout) from 44; the consoles' requests to the control
// server carry the count at 32 and the entries from 36. The head's size
// bounds everything read.
struct FileRequest {
    enum class Outcome {
        Entries,     // entries holds what was asked, in request order
        Refused,     // no head, a wrong sign, no entries or a count the message cannot hold
        BadEntry,    // a kind above 8 or a name that does not fit: nothing is sent
    };
    Outcome outcome = Outcome::Refused;
    std::vector<NamedEntry> entries;
};
constexpr size_t kHostRequestCountOffset = 40;
constexpr size_t kConsoleRequestCountOffset = 32;
FileRequest parseFileRequest(std::span<const uint8_t> message, size_t countOffset = kHostRequestCountOffset);

}  // namespace depot
