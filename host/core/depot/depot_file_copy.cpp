#include "host/core/depot/depot_file_copy.h"

#include <algorithm>
#include <fstream>
#include <span>
#include <system_error>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/plain_file.h"

namespace fs = std::filesystem;

namespace depot {
namespace {
const platform::Log gLog("depot");
constexpr size_t kDefaultBlockBytes = 512 * 1024;

bool samePath(const fs::path& a, const fs::path& b) {
    std::error_code ecA, ecB;
    const auto canonicalA = fs::weakly_canonical(a, ecA);
    const auto canonicalB = fs::weakly_canonical(b, ecB);
    return !ecA && !ecB && canonicalA == canonicalB;
}

bool copyBlocks(platform::PlainFileReader& source, std::ofstream& target, uint64_t size, std::vector<uint8_t>& buffer,
                const CopySteps& steps) {
    // No more than the size first seen: a source that grows meanwhile would
    // carry progress past the total already announced.
    uint64_t copied = 0;
    while (copied < size) {
        if (steps.stopping && steps.stopping()) return false;
        const size_t want = static_cast<size_t>(std::min<uint64_t>(buffer.size(), size - copied));
        const auto got = source.read(std::span<uint8_t>(buffer.data(), want));
        if (got <= 0) return false;  // a file that shrank is as short as a failed read
        if (!target.write(reinterpret_cast<const char*>(buffer.data()), got)) return false;
        copied += static_cast<uint64_t>(got);
        if (steps.copied && !steps.copied(copied, static_cast<uint64_t>(got))) return false;
    }
    return true;
}

// Without replace a hard link takes the name only when nothing has it; where
// the file system has no hard links, a rename after a look is the next best.
bool takeName(const fs::path& temp, const fs::path& destination, bool replace, std::error_code& ec) {
    if (replace) {
        fs::rename(temp, destination, ec);
        return !ec;
    }
    fs::create_hard_link(temp, destination, ec);
    std::error_code look;
    if (ec && ec != std::errc::file_exists && !fs::exists(destination, look) && !look)
        fs::rename(temp, destination, ec);
    return !ec;
}
}  // namespace

const char* copyOutcomeText(CopyOutcome outcome) {
    switch (outcome) {
        case CopyOutcome::Done: return "done";
        case CopyOutcome::SourceMissing: return "the source is gone";
        case CopyOutcome::SourceUnreadable: return "the source cannot be read";
        case CopyOutcome::SourceEmpty: return "the source is empty";
        case CopyOutcome::SourceIsDepotFile: return "the source is the depot file";
        case CopyOutcome::NoRoom: return "no room in the depot";
        case CopyOutcome::Exists: return "the depot has that name";
        case CopyOutcome::TempNotCreated: return "the temporary file cannot be made";
        case CopyOutcome::Incomplete: return "the copy broke off";
    }
    return "unknown";
}

CopyOutcome copyIntoDepot(const CopyRequest& request, std::vector<uint8_t>& buffer, const CopySteps& steps) {
    std::error_code ec;
    if (request.folder.empty()) return CopyOutcome::TempNotCreated;
    // The copy runs with this program's rights on a path that others name:
    // only a plain file is read, never a device, FIFO or kernel file.
    auto why = platform::PlainFileRefusal::Unreadable;
    auto source = platform::PlainFileReader::open(request.source, why);
    if (!source)
        return why == platform::PlainFileRefusal::Missing ? CopyOutcome::SourceMissing : CopyOutcome::SourceUnreadable;
    const auto destination = request.folder / request.source.filename();
    if (samePath(request.source, destination)) return CopyOutcome::SourceIsDepotFile;
    const uint64_t size = source->size();
    if (size == 0) return CopyOutcome::SourceEmpty;
    if (const auto room = platform::freeBytes(request.folder); !room || *room < size) {
        gLog.warnEvery(std::chrono::seconds(30), "depot copy of %s refused: %llu bytes, not that much free in %s",
                       request.source.c_str(), static_cast<unsigned long long>(size), request.folder.c_str());
        return CopyOutcome::NoRoom;
    }
    if (!request.replace && fs::symlink_status(destination, ec).type() != fs::file_type::not_found)
        return CopyOutcome::Exists;
    auto temp = destination;
    temp += ".temp";
    std::ofstream target(temp, std::ios::binary | std::ios::trunc);
    if (!target) return CopyOutcome::TempNotCreated;
    if (buffer.empty()) buffer.assign(kDefaultBlockBytes, 0);
    bool whole = !steps.started || steps.started(size);
    whole = whole && copyBlocks(*source, target, size, buffer, steps);
    target.close();
    if (!whole || !target) {
        platform::removeFile(temp);
        return CopyOutcome::Incomplete;
    }
    const bool named = takeName(temp, destination, request.replace, ec);
    platform::removeFile(temp);
    if (!named) {
        gLog.warn("depot copy of %s could not become %s: %s", request.source.c_str(), destination.c_str(),
                  ec.message().c_str());
        return CopyOutcome::Incomplete;
    }
    return CopyOutcome::Done;
}

}  // namespace depot
