#include "host/core/depot/material_depot_manager.h"

#include <algorithm>
#include <system_error>

#include "common/net/tcp_connector.h"
#include "host/core/depot/depot_scan.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/text.h"

namespace fs = std::filesystem;
using depot::Companion;

namespace {
const platform::Log gLog("depot");
constexpr auto kStopWait = std::chrono::seconds(5);
constexpr uint32_t kFileListTimeoutMs = 30000;
constexpr int64_t kIdleAfterListSeconds = 10;

// The whole-depot order: each kind's companions come before its files.
struct DepotGroupRow {
    uint8_t fileType;
    Companion companion;
};
constexpr DepotGroupRow kDepotSendOrder[] = {
    {0, Companion::Thumbnail}, {0, Companion::Information}, {0, Companion::None},
    {1, Companion::Thumbnail}, {1, Companion::Information}, {1, Companion::None},
    {2, Companion::None},      {3, Companion::None},        {4, Companion::None},
};
// The file-list order: each kind's files come before their companions.
constexpr DepotGroupRow kFileListOrder[] = {
    {0, Companion::None}, {0, Companion::Thumbnail}, {0, Companion::Information},
    {1, Companion::None}, {1, Companion::Thumbnail}, {1, Companion::Information},
    {2, Companion::None}, {3, Companion::None},      {4, Companion::None},
};

// The existing files of one row: the kind's files or their companions.
depot::FileList rowFiles(const DepotGroupRow& row, const depot::FileList& names) {
    if (row.companion == Companion::None) return names;
    const auto suffix = row.companion == Companion::Thumbnail ? depot::kThumbnailSuffix : depot::kInformationSuffix;
    depot::FileList files;
    for (const auto& name : names) {
        auto companion = depot::companionOf(name, suffix);
        if (depot::isPlainFile(companion)) files.push_back(std::move(companion));
    }
    return files;
}
}  // namespace

TMaterialDepotManager::TMaterialDepotManager(Settings settings)
    : settings_(std::move(settings)),
      roster_(std::make_shared<WorkerRoster>()),
      shared_(std::make_shared<TThread_SearchMaterialFiles::Shared>(depot::DepotFolders(settings_.hostDir))) {
    shared_->folders.create();
    if (!startWorker<TThread_SearchMaterialFiles>(roster_, nullptr, shared_, settings_.rescanPeriod))
        gLog.error("depot search thread did not start; the lists stay empty");
}

TMaterialDepotManager::~TMaterialDepotManager() {
    if (!roster_->stopAll(kStopWait)) gLog.error("depot workers did not stop within 5 s");
}

fs::path TMaterialDepotManager::Path_Depot_s16p() const {
    platform::makeFolders(shared_->folders.root());
    return shared_->folders.root();
}

fs::path TMaterialDepotManager::GetMaterialDepotPath(uint8_t FileType_u8i) const {
    if (FileType_u8i >= depot::kFileTypeCount) return {};
    shared_->folders.create();
    return shared_->folders.ofFileType(FileType_u8i);
}

depot::FileListPtr TMaterialDepotManager::GetMaterialFileList(uint8_t FileType_u8i) const {
    return shared_->lists.names(FileType_u8i);
}

std::vector<uint64_t> TMaterialDepotManager::GetFileSizeList(uint8_t FileType_u8i) const {
    return shared_->lists.sizes(FileType_u8i);
}

uint64_t TMaterialDepotManager::GetTotalFileSize() const { return shared_->lists.totalSize(); }

std::chrono::system_clock::time_point TMaterialDepotManager::GetUpdateTime(uint8_t FileType_u8i) const {
    return shared_->lists.updateTime(FileType_u8i);
}

void TMaterialDepotManager::ReplaceMaterialFileList(uint8_t FileType_u8i, depot::FileList List) {
    shared_->lists.replaceNames(FileType_u8i, std::move(List));
}

void TMaterialDepotManager::ReplaceFileSizeList(uint8_t FileType_u8i, std::vector<uint64_t> List) {
    shared_->lists.replaceSizes(FileType_u8i, std::move(List));
}

bool TMaterialDepotManager::IsDepotPath(const fs::path& Path_s16i) const {
    if (Path_s16i.empty() || !Path_s16i.is_absolute()) return false;
    std::error_code ec;
    const auto root = fs::weakly_canonical(shared_->folders.root(), ec);
    const auto path = fs::weakly_canonical(Path_s16i, ec);
    if (ec) return false;
    return std::mismatch(root.begin(), root.end(), path.begin(), path.end()).first == root.end();
}

bool TMaterialDepotManager::DeleteMaterialFile(const fs::path& FileName_s16i, uint8_t FileType_u8i) {
    const auto folder = shared_->folders.ofFileType(FileType_u8i);
    const auto file = folder.empty() ? std::nullopt
                                     : depot::confinedFile(FileName_s16i, folder, depot::Presence::MayBeMissing);
    if (!file) {
        ++refusedPaths_;
        gLog.warnEvery(std::chrono::seconds(30), "depot delete of %s (type %u) refused: not in its depot folder",
                       FileName_s16i.c_str(), FileType_u8i);
        return false;
    }
    platform::removeFile(*file);
    if (depot::kDepotKinds[FileType_u8i].hasCompanions)
        for (const auto suffix : depot::kCompanionSuffixes) platform::removeFile(depot::companionOf(*file, suffix));
    return true;
}

void TMaterialDepotManager::SendMaterialDepot(TConnector_TCP& Connector_ti) {
    uint64_t total = 0;
    std::vector<depot::FileGroup> groups;
    shared_->lists.withAll([&](const auto& all, uint64_t sum) {
        total = sum;
        if (total != 0) groups = depotGroups(all);
    });
    if (total == 0) {
        Connector_ti.Close(true);
        return;
    }
    startSend(Connector_ti, std::move(groups), total);
}

std::vector<depot::FileGroup> TMaterialDepotManager::depotGroups(
    const std::array<depot::FileListPtr, depot::kFileTypeCount>& all) const {
    std::vector<depot::FileGroup> groups;
    for (const auto& row : kDepotSendOrder) {
        auto files = rowFiles(row, *all[row.fileType]);
        std::erase_if(files, [](const fs::path& p) { return !depot::isPlainFile(p); });
        if (!files.empty()) groups.push_back({depot::transferKindOf(row.fileType, row.companion), std::move(files)});
    }
    return groups;
}

void TMaterialDepotManager::SendMaterialFiles(TConnector_TCP& Connector_ti, std::span<const uint8_t> MsgHead_pr) {
    if (!Connector_ti.CheckActive()) {
        Connector_ti.Close(true);
        return;
    }
    const auto request = depot::parseFileRequest(MsgHead_pr);
    if (request.outcome != depot::FileRequest::Outcome::Entries) {
        ++refusedRequests_;
        gLog.warnEvery(std::chrono::seconds(30), "depot file request from %s refused (%zu bytes)",
                       Connector_ti.IP_s8p().c_str(), MsgHead_pr.size());
        if (request.outcome != depot::FileRequest::Outcome::BadEntry) Connector_ti.Close(true);
        return;
    }
    auto groups = requestedGroups(request.entries);
    if (!groups.empty()) startSend(Connector_ti, std::move(groups), 0);
}

std::vector<depot::FileGroup> TMaterialDepotManager::requestedGroups(const std::vector<depot::NamedEntry>& entries) {
    std::array<depot::FileList, depot::kTransferKindCount> byKind;
    for (const auto& entry : entries) {
        const fs::path asked = platform::fileNameFromUtf16(entry.name);
        auto file = depot::confinedFile(asked, shared_->folders.ofTransferKind(entry.kind), depot::Presence::MustExist);
        if (!file) {
            ++refusedPaths_;
            gLog.warnEvery(std::chrono::seconds(30), "depot request for %s (kind %u) refused: not in its depot folder",
                           asked.c_str(), entry.kind);
            continue;
        }
        byKind[entry.kind].push_back(std::move(*file));
    }
    std::vector<depot::FileGroup> groups;
    for (uint8_t kind = 0; kind < depot::kTransferKindCount; ++kind)
        if (!byKind[kind].empty()) groups.push_back({kind, std::move(byKind[kind])});
    return groups;
}

void TMaterialDepotManager::startSend(TConnector_TCP& connector, std::vector<depot::FileGroup> groups,
                                      uint64_t total) {
    if (!startWorker<TThread_SendMaterialFiles>(roster_, &connector, connector, std::move(groups), total))
        gLog.warn("depot send to %s not started", connector.IP_s8p().c_str());
}

void TMaterialDepotManager::SendMaterialFileList(TConnector_TCP& Connector_ti) {
    if (!Connector_ti.Active_b8p()) return;
    std::vector<depot::NamedEntry> entries;
    shared_->lists.withAll([&](const auto& all, uint64_t) {
        for (const auto& row : kFileListOrder) {
            const uint8_t kind = depot::transferKindOf(row.fileType, row.companion);
            for (const auto& file : rowFiles(row, *all[row.fileType]))
                entries.push_back({kind, platform::fileNameToUtf16(file.native())});
        }
    });
    const auto list = depot::fileList(entries);
    if (Connector_ti.SendBuf_AppointSize(list.data(), static_cast<int>(list.size()), kFileListTimeoutMs))
        Connector_ti.ResetTimeOut(kIdleAfterListSeconds);
    else
        Connector_ti.Close(true);
}

void TMaterialDepotManager::InDepot_MaterialFile(const fs::path& FileName_s16i, uint8_t FileType_u8i,
                                                 FDeliverMaterialFileEvent DeliverMaterialFileEvent_fi,
                                                 TConnector_TCP& Connector_ti, void* UserData_pi) {
    if (!startWorker<TTHread_InDepotMaterialFile>(roster_, &Connector_ti, FileName_s16i,
                                                  GetMaterialDepotPath(FileType_u8i),
                                                  std::move(DeliverMaterialFileEvent_fi), Connector_ti, UserData_pi))
        gLog.warn("depot copy of %s not started", FileName_s16i.c_str());
}
