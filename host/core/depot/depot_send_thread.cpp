#include "host/core/depot/depot_send_thread.h"

#include <algorithm>
#include <fstream>

#include "common/base/bytes.h"
#include "common/net/tcp_connector.h"
#include "host/core/depot/depot_wire.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/text.h"

namespace {
const platform::Log gLog("depot");
constexpr size_t kSendBufferBytes = 256 * 1024;
constexpr uint32_t kTotalTimeoutMs = 1000;
constexpr uint32_t kHeadTimeoutMs = 4000;
constexpr uint32_t kBlockTimeoutMs = 30000;
constexpr uint32_t kEndMarkTimeoutMs = 5000;
constexpr int64_t kIdleAfterSendSeconds = 30;
}  // namespace

TThread_SendMaterialFiles::TThread_SendMaterialFiles(std::shared_ptr<WorkerRoster> roster,
                                                     TConnector_TCP& Connector_ti,
                                                     std::vector<depot::FileGroup> List_FileLists_ti,
                                                     uint64_t TotalSize_n64i, bool& started)
    : TThread(16 * 1024, "depotsend"),
      roster_(std::move(roster)),
      Connector_tm(Connector_ti),
      List_FileLists_tm(std::move(List_FileLists_ti)),
      TotalSize_n64m(TotalSize_n64i) {
    started = Actived_b8p();
    if (started) Resume();
}

void TThread_SendMaterialFiles::Execute() {
    try {
        if (Connector_tm.CheckActive() && !List_FileLists_tm.empty() && !sendAll()) Connector_tm.Close(true);
    } catch (const std::exception& e) {
        gLog.error("depot send to %s ended: %s", Connector_tm.IP_s8p().c_str(), e.what());
        Connector_tm.Close(true);
    }
    roster_->leave(&Connector_tm);
}

bool TThread_SendMaterialFiles::sendAll() {
    SendData_pu8m.assign(kSendBufferBytes, 0);
    if (TotalSize_n64m != 0) {
        common::ByteWriter w;
        w.u64(TotalSize_n64m);
        if (!Connector_tm.SendBuf_AppointSize(w.data().data(), 8, kTotalTimeoutMs)) return false;
    }
    for (const auto& group : List_FileLists_tm) {
        for (const auto& path : group.paths) {
            if (roster_->stopping() || sendFile(path, group.kind) == FileSent::Failed) return false;
            platform::Sleep(1);
        }
    }
    const auto mark = depot::endMark();
    Connector_tm.SendBuf_AppointSize(mark.data(), static_cast<int>(mark.size()), kEndMarkTimeoutMs);
    Connector_tm.ResetTimeOut(kIdleAfterSendSeconds);
    return true;
}

// The size is taken once and exactly that many bytes follow: a file that
// shrinks meanwhile cannot be sent whole, and the peer counts on the head.
TThread_SendMaterialFiles::FileSent TThread_SendMaterialFiles::sendFile(const std::filesystem::path& path,
                                                                         uint8_t kind) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return FileSent::Skipped;
    const auto end = in.tellg();
    if (end < 0) return FileSent::Skipped;
    in.seekg(0);
    const uint64_t size = static_cast<uint64_t>(end);
    const auto head = depot::fileHead(size, kind, platform::fileNameToUtf16(path.filename().native()));
    if (!Connector_tm.SendBuf_AppointSize(head.data(), static_cast<int>(head.size()), kHeadTimeoutMs))
        return FileSent::Failed;
    uint64_t left = size;
    for (int block = 1; left > 0; ++block) {
        const auto want = static_cast<std::streamsize>(std::min<uint64_t>(left, SendData_pu8m.size()));
        in.read(reinterpret_cast<char*>(SendData_pu8m.data()), want);
        if (in.gcount() != want) {
            gLog.warn("depot file %s shrank while sent; connection to %s closed", path.c_str(),
                      Connector_tm.IP_s8p().c_str());
            return FileSent::Failed;
        }
        if (roster_->stopping() ||
            !Connector_tm.SendBuf_AppointSize(SendData_pu8m.data(), static_cast<int>(want), kBlockTimeoutMs))
            return FileSent::Failed;
        left -= static_cast<uint64_t>(want);
        if (block % 10 == 0) platform::Sleep(1);
    }
    return FileSent::Sent;
}
