#include "host/core/depot/depot_copy_thread.h"

#include <algorithm>

#include <string>
#include <system_error>

#include "common/base/bytes.h"
#include "common/net/tcp_connector.h"
#include "host/core/depot/depot_file_copy.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/log.h"

namespace fs = std::filesystem;

namespace {
const platform::Log gLog("depot");
constexpr size_t kCopyBufferBytes = 512 * 1024;
constexpr uint32_t kSizeTimeoutMs = 2000;
constexpr uint32_t kBlockLengthTimeoutMs = 1000;
constexpr int64_t kIdleAfterCopySeconds = 10;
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
    uint64_t total = 0;
    depot::CopySteps steps;
    steps.started = [&](uint64_t size) {
        total = size;
        common::ByteWriter w;
        w.u64(size);
        return Connector_tm.SendBuf_AppointSize(w.data().data(), 8, kSizeTimeoutMs);
    };
    steps.copied = [&](uint64_t, uint64_t block) {
        common::ByteWriter w;
        w.u32(static_cast<uint32_t>(block));
        if (!Connector_tm.SendBuf_AppointSize(w.data().data(), 4, kBlockLengthTimeoutMs)) return false;
        report(static_cast<int64_t>(total), static_cast<int64_t>(block));
        platform::Sleep(1);
        return true;
    };
    steps.stopping = [&] { return roster_->stopping() || !Connector_tm.CheckActive(); };
    DataBuf_pu8m.assign(kCopyBufferBytes, 0);
    const auto outcome = depot::copyIntoDepot({FileName_s16m, DepotFolder_m, false}, DataBuf_pu8m, steps);
    if (outcome == depot::CopyOutcome::SourceUnreadable)
        gLog.warnEvery(std::chrono::seconds(30), "depot copy of %s refused: %s", FileName_s16m.c_str(),
                       depot::copyOutcomeText(outcome));
    using depot::CopyOutcome;
    switch (outcome) {
        case CopyOutcome::Done: report(static_cast<int64_t>(total), 0); return std::nullopt;
        case CopyOutcome::SourceMissing: return std::nullopt;
        case CopyOutcome::SourceUnreadable: return kCopySourceUnreadable;
        case CopyOutcome::SourceEmpty: return kCopySourceEmpty;
        case CopyOutcome::SourceIsDepotFile: return kCopySourceIsDepotFile;
        case CopyOutcome::NoRoom:
        case CopyOutcome::TempNotCreated: return kCopyTempNotCreated;
        case CopyOutcome::Exists:
        case CopyOutcome::Incomplete: return kCopyIncomplete;
    }
    return kCopyIncomplete;
}
