#include "host/core/depot/local_dir_tree_server.h"

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "common/net/tcp_connector.h"
#include "platform/log.h"

namespace {
const platform::Log gLog("dirtree");
constexpr uint32_t kSendTimeoutMs = 30000;
constexpr int64_t kIdleAfterFailureSeconds = 10;
constexpr auto kStopWait = std::chrono::seconds(5);

std::vector<dirtree::RDirTreeNodeInfo> collectLocked(TLocalDirTreeServer::Tree& tree, int32_t index);
}  // namespace

std::vector<uint8_t> encodeDirTreeInfo(int32_t index, const std::vector<dirtree::RDirTreeNodeInfo>& nodes) {
    size_t size = kMessageHeadSize + 16 + 8;
    for (const auto& node : nodes) size += 12 + countedStringSize(node.Name_s16) + countedStringSize(node.Path_s16);
    auto head = makeHead(kMainQuery, kSubTypeDirTreeInfo, kComponentHostDevice, kComponentDirectoryTreeClient,
                         static_cast<uint32_t>(size));
    head.ACK_b8 = 1;
    head.Session_u16 = 0;
    common::ByteWriter w;
    head.writeTo(w);
    w.zeros(16);
    w.i32(index);
    w.i32(static_cast<int32_t>(nodes.size()));
    for (const auto& node : nodes) {
        w.u8(node.HasChildren_b8 ? 1 : 0);
        w.u8(node.Expanded_b8 ? 1 : 0);
        w.u8(node.Level_u8);
        w.u8(0);
        w.i32(node.Count_n32);
        w.i32(node.ImageIndex_n32);
        writeCountedString(w, node.Name_s16);
        writeCountedString(w, node.Path_s16);
    }
    return w.take();
}

TLocalDirTreeServer::TLocalDirTreeServer(Settings settings)
    : tree_(std::make_shared<Tree>(std::move(settings.roots))), roster_(std::make_shared<WorkerRoster>()) {}

TLocalDirTreeServer::~TLocalDirTreeServer() {
    if (!roster_->stopAll(kStopWait)) gLog.error("directory-tree senders did not stop within 5 s");
}

void TLocalDirTreeServer::Do_SendDirTreeInfo(TConnector_TCP& Connector_ti, int32_t Index_n32i) {
    if (!startWorker<TThread_SendLocalDirTreeInfo>(roster_, &Connector_ti, tree_, Connector_ti, Index_n32i))
        gLog.warn("directory-tree send to %s not started", Connector_ti.IP_s8p().c_str());
}

std::vector<dirtree::RDirTreeNodeInfo> TLocalDirTreeServer::CollectNodeInfo(int32_t Index_n32i) {
    return collectLocked(*tree_, Index_n32i);
}

namespace {
std::vector<dirtree::RDirTreeNodeInfo> collectLocked(TLocalDirTreeServer::Tree& tree, int32_t index) {
    std::lock_guard lock(tree.CS_tm);
    return tree.model.collect(index);
}
}  // namespace

TThread_SendLocalDirTreeInfo::TThread_SendLocalDirTreeInfo(std::shared_ptr<WorkerRoster> roster,
                                                           std::shared_ptr<TLocalDirTreeServer::Tree> tree,
                                                           TConnector_TCP& Connector_ti, int32_t Index_n32i,
                                                           bool& started)
    : TThread(16 * 1024, "dirtreesend"),
      roster_(std::move(roster)),
      tree_(std::move(tree)),
      Connector_tm(Connector_ti),
      Index_n32m(Index_n32i) {
    started = Actived_b8p();
    if (started) Resume();
}

void TThread_SendLocalDirTreeInfo::Execute() {
    try {
        if (Connector_tm.CheckActive()) {
            const auto message = encodeDirTreeInfo(Index_n32m, collectLocked(*tree_, Index_n32m));
            Connector_tm.SendBuf_AppointSize(message.data(), static_cast<int>(message.size()), kSendTimeoutMs);
        }
    } catch (const std::exception& e) {
        gLog.error("directory-tree send to %s failed: %s", Connector_tm.IP_s8p().c_str(), e.what());
        Connector_tm.ResetTimeOut(kIdleAfterFailureSeconds);
    }
    roster_->leave(&Connector_tm);
}
