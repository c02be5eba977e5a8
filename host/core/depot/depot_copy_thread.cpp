#include "host/core/depot/depot_copy_thread.h"

#include <algorithm>

#include <string>
#include <system_error>

#include "common/base/bytes.h"
#include "common/net/tcp_connector.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/plain_file.h"

namespace fs = std::filesystem;

namespace {
const platform::Log gLog("depot");
constexpr size_t kCopyBufferBytes = 512 * 1024;
constexpr uint32_t kSizeTimeoutMs = 2000;
constexpr uint32_t kBlockLengthTimeoutMs = 1000;
constexpr int64_t kIdleAfterCopySeconds = 10;

bool samePath(const fs::path& a, const fs::path& b) {
    std::error_code ecA, ecB;
    const auto canonicalA = fs::weakly_canonical(a, ecA);
    const auto canonicalB = fs::weakly_canonical(b, ecB);
    return !ecA && !ecB && canonicalA == canonicalB;
}

const char* refusalText(platform::PlainFileRefusal why) {
    switch (why) {
        case platform::PlainFileRefusal::NotPlain: return "not a regular file";
        case platform::PlainFileRefusal::KernelTree: return "a file of the kernel";
        default: return "it cannot be read";
    }
}
}  // namespace

TTHread_InDepotMaterialFile::TTHread_InDepotMaterialFile(std::shared_ptr<WorkerRoster> roster, fs::path FileName_s16i,
                                                         fs::path DepotFolder_i,
                                                         FDeliverMaterialFileEvent DeliverMaterialFileEvent_fi,
                                                         TConnector_TCP& Connector_ti, void* UserData_pi,
                                                         bool& started)
    : TThread(16 * 1024, "depotcopy"),
      roster_(std::move(roster)),
      FileName_s16m(std::move(FileName_s16i)),
      DepotFolder_m(std::move(DepotFolder_i)),
      DeliverMaterialFileEvent_fm(std::move(DeliverMaterialFileEvent_fi)),
      Connector_tm(Connector_ti),
      UserData_pm(UserData_pi) {
    started = Actived_b8p();
    if (started) Resume();
}

void TTHread_InDepotMaterialFile::Execute() {
    try {
        if (const auto failure = copy()) report(-1, *failure);
    } catch (const std::exception& e) {
        gLog.error("depot copy of %s ended: %s", FileName_s16m.c_str(), e.what());
    }
    if (Connector_tm.ActiveEx_b8p()) Connector_tm.ResetTimeOut(kIdleAfterCopySeconds);
    roster_->leave(&Connector_tm);
}

void TTHread_InDepotMaterialFile::report(int64_t total, int64_t delivered) {
    if (DeliverMaterialFileEvent_fm) DeliverMaterialFileEvent_fm(total, delivered, UserData_pm);
}

// Each failure is returned as its code; success reports itself.
std::optional<int64_t> TTHread_InDepotMaterialFile::copy() {
    std::error_code ec;
    if (!Connector_tm.CheckActive() || fs::symlink_status(FileName_s16m, ec).type() == fs::file_type::not_found)
        return std::nullopt;
    if (DepotFolder_m.empty()) return kCopyNoDepotFolder;
    // The copy runs with this program's rights for a peer that names any
    // path: only a plain file is read, never a device, FIFO or kernel file.
    auto why = platform::PlainFileRefusal::Unreadable;
    auto source = platform::PlainFileReader::open(FileName_s16m, why);
    if (!source) {
        if (why == platform::PlainFileRefusal::Missing) return std::nullopt;
        gLog.warnEvery(std::chrono::seconds(30), "depot copy of %s refused: %s", FileName_s16m.c_str(),
                       refusalText(why));
        return kCopySourceUnreadable;
    }
    const auto destination = DepotFolder_m / FileName_s16m.filename();
    if (samePath(FileName_s16m, destination)) return kCopySourceIsDepotFile;
    const uint64_t size = source->size();
    if (size == 0) return kCopySourceEmpty;
    if (const auto room = platform::freeBytes(DepotFolder_m); !room || *room < size) {
        gLog.warnEvery(std::chrono::seconds(30), "depot copy of %s refused: %llu bytes, %s free in %s",
                       FileName_s16m.c_str(), static_cast<unsigned long long>(size),
                       room ? std::to_string(*room).c_str() : "unknown", DepotFolder_m.c_str());
        return kCopyTempNotCreated;
    }
    if (fs::symlink_status(destination, ec).type() != fs::file_type::not_found) return kCopyIncomplete;
    auto temp = destination;
    temp += ".temp";
    std::ofstream target(temp, std::ios::binary | std::ios::trunc);
    if (!target) return kCopyTempNotCreated;
    common::ByteWriter w;
    w.u64(size);
    uint64_t copied = 0;
    if (Connector_tm.SendBuf_AppointSize(w.data().data(), 8, kSizeTimeoutMs)) copyBlocks(*source, target, size, copied);
    target.close();
    if (copied < size || !target) {
        platform::removeFile(temp);
        return kCopyIncomplete;
    }
    return finish(temp, destination, size);
}

bool TTHread_InDepotMaterialFile::copyBlocks(platform::PlainFileReader& source, std::ofstream& target, uint64_t size,
                                             uint64_t& copied) {
    DataBuf_pu8m.assign(kCopyBufferBytes, 0);
    // No more than the size announced: a source that grows meanwhile would
    // report increments past the total the console was given.
    while (copied < size && !roster_->stopping() && Connector_tm.CheckActive()) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(DataBuf_pu8m.size(), size - copied));
        const auto got = source.read(std::span<uint8_t>(DataBuf_pu8m.data(), want));
        if (got < 0) return false;
        if (got == 0) return true;
        if (!target.write(reinterpret_cast<const char*>(DataBuf_pu8m.data()), got)) return false;
        common::ByteWriter w;
        w.u32(static_cast<uint32_t>(got));
        if (!Connector_tm.SendBuf_AppointSize(w.data().data(), 4, kBlockLengthTimeoutMs)) return false;
        report(static_cast<int64_t>(size), got);
        platform::Sleep(1);
        copied += static_cast<uint64_t>(got);
    }
    return copied == size;
}

// A hard link takes the name only when nothing has it, so an existing depot
// file is never replaced; where the file system has no hard links, a rename
// after a look is the next best. The ".temp" goes either way.
std::optional<int64_t> TTHread_InDepotMaterialFile::finish(const fs::path& temp, const fs::path& destination,
                                                           uint64_t size) {
    std::error_code ec;
    fs::create_hard_link(temp, destination, ec);
    std::error_code look;
    if (ec && ec != std::errc::file_exists && !fs::exists(destination, look) && !look)
        fs::rename(temp, destination, ec);
    platform::removeFile(temp);
    if (ec) {
        gLog.warn("depot copy of %s could not become %s: %s", FileName_s16m.c_str(), destination.c_str(),
                  ec.message().c_str());
        return kCopyIncomplete;
    }
    report(static_cast<int64_t>(size), 0);
    return std::nullopt;
}
