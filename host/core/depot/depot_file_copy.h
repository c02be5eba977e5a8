#pragma once
// Copies one file of this PC into a depot folder: only a regular file outside
// /proc, /sys and /dev is read, and only when the folder's file system has the
// room. The bytes go to "<folder><name>.temp", which takes the depot name only
// when whole; a copy that fails or is stopped leaves no ".temp" behind and
// never a short depot file. An existing depot file is kept unless the caller
// asked to replace it, and then it is replaced by one rename, so a reader sees
// the old file or the new one, never a part.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace depot {

enum class CopyOutcome {
    Done,
    SourceMissing,
    SourceUnreadable,   // not a plain file, a kernel file or no right to read it
    SourceEmpty,
    SourceIsDepotFile,  // the source is the very file it would become
    NoRoom,
    Exists,             // the depot has the name and no replace was asked
    TempNotCreated,
    Incomplete,         // a read or write failed, or the copy was stopped
};

const char* copyOutcomeText(CopyOutcome outcome);

struct CopySteps {
    // Once the size is known and the temporary file is open; false stops the copy.
    std::function<bool(uint64_t size)> started;
    // After each block is written, with the bytes written so far; false stops the copy.
    std::function<bool(uint64_t copied, uint64_t block)> copied;
    std::function<bool()> stopping;
};

struct CopyRequest {
    std::filesystem::path source;
    std::filesystem::path folder;  // the kind's depot folder
    bool replace = false;
};

// The buffer's size is the block size; it is allocated here when empty.
CopyOutcome copyIntoDepot(const CopyRequest& request, std::vector<uint8_t>& buffer, const CopySteps& steps);

}  // namespace depot
