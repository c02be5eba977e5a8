#include "console/multi/depot/material_depot.h"

#include <algorithm>
#include <system_error>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "common/net/tcp_client.h"
#include "console/multi/host_paths.h"
#include "console/multi/zrpw_manager.h"
#include "platform/text.h"

namespace console {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kDepotFolder = "MaterialFiles";
constexpr const char* kExtFolder = "Ext";

bool validType(uint8_t fileType) { return fileType < depot::kFileTypeCount; }

// Stamps of one host's lists never repeat, so a reader comparing times sees every change.
DepotTime nextStamp(DepotTime previous) {
    const auto now = std::chrono::system_clock::now();
    return now > previous ? now : previous + std::chrono::microseconds(1);
}

// Whether path lies at or below root, both made canonical as far as they exist.
bool under(const fs::path& path, const fs::path& root) {
    std::error_code ec;
    const auto p = fs::weakly_canonical(path, ec);
    if (ec) return false;
    const auto r = fs::weakly_canonical(root, ec);
    if (ec) return false;
    auto pi = p.begin();
    for (auto ri = r.begin(); ri != r.end(); ++ri, ++pi) {
        if (ri->empty()) continue;  // a trailing separator
        if (pi == p.end() || *pi != *ri) return false;
    }
    return true;
}

}  // namespace

struct TMaterialDepotManager::Entry {
    PMaterialDepotInfo record = std::make_shared<RZRPW_MaterialDepotInfo>();
    std::jthread fetcher;
};

TMaterialDepotManager::TMaterialDepotManager(TZRPWManager& hosts, Settings settings)
    : hosts_(hosts), settings_(std::move(settings)) {
    if (!settings_.clock) settings_.clock = std::chrono::steady_clock::now;
    for (const auto& host : hosts_.List_ZRPWInfo_tp()) AddMaterialDepotInfo(host);
    if (settings_.freeTick > 0ms)
        Thread_FreeMaterialDepotInfo_tm = std::jthread([this](std::stop_token stop) {
            std::unique_lock lock(freeLock_);
            while (!freeWake_.wait_for(lock, stop, settings_.freeTick, [] { return false; })) {
                if (stop.stop_requested()) break;
                lock.unlock();
                FreeStep();
                lock.lock();
            }
        });
}

TMaterialDepotManager::~TMaterialDepotManager() {
    Thread_FreeMaterialDepotInfo_tm = {};
    std::vector<std::unique_ptr<Entry>> all;
    {
        std::lock_guard lock(InfoCS_tm);
        all = std::move(List_ZRPWMaterialDepot_tm);
        for (auto& e : freeing_) all.push_back(std::move(e));
        freeing_.clear();
    }
    for (auto& e : all) e->fetcher.request_stop();
    all.clear();  // joins every fetcher
}

// ---- records

void TMaterialDepotManager::AddMaterialDepotInfo(const PZRPWInfo& host) {
    if (!host) return;
    std::lock_guard lock(InfoCS_tm);
    for (const auto& e : List_ZRPWMaterialDepot_tm)
        if (e->record->ZRPWInfo_pr == host) return;
    auto entry = std::make_unique<Entry>();
    entry->record->ZRPWInfo_pr = host;
    startFetcher(*entry);
    List_ZRPWMaterialDepot_tm.push_back(std::move(entry));
}

void TMaterialDepotManager::DeleteMaterialDepotInfo(const PZRPWInfo& host) {
    if (!host) return;
    const uint64_t id = hostIdOf(host);
    std::lock_guard lock(InfoCS_tm);
    const auto it = std::find_if(List_ZRPWMaterialDepot_tm.begin(), List_ZRPWMaterialDepot_tm.end(),
                                 [&](const auto& e) { return e->record->ZRPWInfo_pr == host; });
    if (it == List_ZRPWMaterialDepot_tm.end()) return;
    auto entry = std::move(*it);
    List_ZRPWMaterialDepot_tm.erase(it);
    entry->fetcher.request_stop();
    {
        std::lock_guard lists(CS_tm);
        entry->record->RemovedID_u64 = id;
        entry->record->ZRPWInfo_pr.reset();
        entry->record->Freeing_b8 = true;
        entry->record->RemovedAt = settings_.clock();
    }
    freeing_.push_back(std::move(entry));
}

void TMaterialDepotManager::FreeStep() {
    std::vector<std::unique_ptr<Entry>> due;
    {
        std::lock_guard lock(InfoCS_tm);
        const auto now = settings_.clock();
        for (auto it = freeing_.begin(); it != freeing_.end();) {
            if (now - (*it)->record->RemovedAt >= settings_.keepRemoved) {
                due.push_back(std::move(*it));
                it = freeing_.erase(it);
            } else {
                ++it;
            }
        }
    }
    due.clear();  // outside the lock: a fetcher may be finishing its round
}

PMaterialDepotInfo TMaterialDepotManager::MaterialDepotInfo(const PZRPWInfo& host) const {
    std::lock_guard lock(InfoCS_tm);
    for (const auto& e : List_ZRPWMaterialDepot_tm)
        if (e->record->ZRPWInfo_pr == host) return e->record;
    return nullptr;
}

DepotList TMaterialDepotManager::CopyList(const RZRPW_MaterialDepotInfo& record, uint8_t fileType) const {
    if (!validType(fileType)) return {};
    std::lock_guard lock(CS_tm);
    return record.Lists[fileType];
}

uint64_t TMaterialDepotManager::hostIdOf(const PZRPWInfo& host) const {
    if (!host) return 0;
    auto lock = hosts_.LockRecords();
    return host->Head_r.ID_u64;
}

PMaterialDepotInfo TMaterialDepotManager::recordOf(uint64_t hostId) const {
    if (hostId == 0 && settings_.hostFolders) return nullptr;
    std::vector<std::pair<PMaterialDepotInfo, PZRPWInfo>> records;
    {
        std::lock_guard lock(InfoCS_tm);
        for (const auto& e : List_ZRPWMaterialDepot_tm) records.emplace_back(e->record, e->record->ZRPWInfo_pr);
    }
    for (const auto& [record, host] : records)
        if (hostIdOf(host) == hostId) return record;
    return nullptr;
}

// ---- paths

fs::path TMaterialDepotManager::GetMaterialDepotPath(uint64_t hostId, uint8_t fileType) const {
    if (!validType(fileType) || (settings_.hostFolders && hostId == 0)) return {};
    auto folder = settings_.programDir / kDepotFolder;
    if (settings_.hostFolders) folder /= std::to_string(hostId);
    return folder / depot::kDepotKinds[fileType].folder / "";
}

fs::path TMaterialDepotManager::GetMaterialDepotPath_Logined(uint64_t loginId, uint8_t fileType) const {
    if (loginId == 0) return {};
    const auto host = hosts_.GetLoginedZRPW(loginId);
    if (!host) return {};
    return GetMaterialDepotPath(hostIdOf(host), fileType);
}

fs::path TMaterialDepotManager::LocalFolderOfKind(uint64_t hostId, uint8_t kind) const {
    if (kind >= depot::kTransferKindCount) return {};
    const auto& k = depot::kTransferKinds[kind];
    auto folder = GetMaterialDepotPath(hostId, k.fileType);
    if (folder.empty() || k.companion == depot::Companion::None) return folder;
    return folder / kExtFolder / "";
}

std::u16string TMaterialDepotManager::GetZRPWMaterialDepotPath(uint64_t hostId, uint8_t fileType) const {
    if (!validType(fileType)) return {};
    const auto host = hosts_.GetZRPW(hostId);
    if (!host || !host->Logined_b8) return {};
    std::u16string base;
    {
        auto lock = hosts_.LockRecords();
        base = host->QDMX_DepotPath_pc16;
    }
    if (base.empty()) return {};
    const std::string_view folder = depot::kDepotKinds[fileType].folder;
    return hostDepotFolder(base, std::u16string(folder.begin(), folder.end()));
}

bool TMaterialDepotManager::IsDepotPath(const fs::path& path) const {
    if (path.empty()) return false;
    return under(path, settings_.programDir / kDepotFolder);
}

std::vector<fs::path> TMaterialDepotManager::GetAllExtFile(uint64_t hostId) const {
    std::vector<fs::path> files;
    for (const uint8_t kind : {uint8_t{5}, uint8_t{7}}) {
        const auto folder = LocalFolderOfKind(hostId, kind);
        std::error_code ec;
        if (folder.empty() || !fs::is_directory(folder, ec)) continue;
        for (const auto& f : fs::directory_iterator(folder, ec))
            if (f.is_regular_file(ec)) files.push_back(f.path());
    }
    return files;
}

// ---- lists

std::optional<DepotList> TMaterialDepotManager::GetMaterialFileList(uint64_t hostId, uint8_t fileType) const {
    if (!validType(fileType)) return std::nullopt;
    const auto record = recordOf(hostId);
    if (!record) return std::nullopt;
    std::lock_guard lock(CS_tm);
    return record->Lists[fileType];
}

void TMaterialDepotManager::SetMaterialFileList(uint64_t hostId, uint8_t fileType, DepotList list) {
    if (!validType(fileType)) return;
    const auto record = recordOf(hostId);
    if (!record) return;
    {
        std::lock_guard lock(CS_tm);
        std::swap(record->Lists[fileType], list);
        record->UpdateTimes[fileType] = nextStamp(record->UpdateTimes[fileType]);
    }
    // The old list goes here, outside the lock.
}

DepotTime TMaterialDepotManager::GetUpdateTime(uint64_t hostId, uint8_t fileType) const {
    if (!validType(fileType)) return {};
    const auto record = recordOf(hostId);
    if (!record) return {};
    std::lock_guard lock(CS_tm);
    return record->UpdateTimes[fileType];
}

void TMaterialDepotManager::Clear_MaterialDepot_Local(uint64_t hostId) {
    const auto record = recordOf(hostId);
    if (!record) return;
    std::array<DepotList, depot::kFileTypeCount> old;
    std::lock_guard lock(CS_tm);
    for (uint8_t t = 0; t < depot::kFileTypeCount; ++t) {
        std::swap(old[t], record->Lists[t]);
        record->UpdateTimes[t] = nextStamp(record->UpdateTimes[t]);
    }
}

void TMaterialDepotManager::DecodeFileListData(uint64_t loginId, uint8_t fileType, uint32_t count,
                                               std::span<const uint8_t> data) {
    if (!validType(fileType) || loginId == 0) return;
    const auto host = hosts_.GetLoginedZRPW(loginId);
    if (!host) return;
    DepotList list;
    for (auto& entry : decodeDepotEntries(data, count))
        if (entry.Kind_u8 == fileType && !entry.Path_s16.empty()) list.push_back(std::move(entry.Path_s16));
    SetMaterialFileList(hostIdOf(host), fileType, std::move(list));
}

void TMaterialDepotManager::OnPushedFileList(const PZRPWInfo& host, std::span<const uint8_t> message) {
    const auto head = RMessageHead_Head::read(message);
    if (!host || !head || head->SubType_e16 != kSubDepotListReply || head->Value_n32 < 0) return;
    const size_t size = std::min<size_t>(head->Head_r.Size_u32, message.size());
    if (size < kMessageHeadSize) return;
    DecodeFileListData(host->LoginID_u64, head->Head_r.Kind_u8, static_cast<uint32_t>(head->Value_n32),
                       message.subspan(kMessageHeadSize, size - kMessageHeadSize));
}

// ---- the file service

std::optional<DepotLink> TMaterialDepotManager::linkOf(const PZRPWInfo& host) const {
    if (!host || !host->Logined_b8) return std::nullopt;
    auto* control = host->ClientSocket_t.load();
    if (!control || !control->Active_b8p()) return std::nullopt;
    DepotLink link;
    {
        auto lock = hosts_.LockRecords();
        link.address = platform::toUtf8(host->Addr_pc16);
        link.port = host->Head_r.Port_u16;
    }
    link.loginId = host->LoginID_u64;
    link.sender = settings_.sender;
    link.idleTimeout = settings_.idleTimeout;
    return link;
}

bool TMaterialDepotManager::GetZRPWMaterialList(const PZRPWInfo& host, std::vector<DepotEntry>& out) const {
    const auto link = linkOf(host);
    if (!link) return false;
    auto list = fetchDepotList(*link);
    if (!list || list->empty()) return false;
    out = std::move(*list);
    return true;
}

DownloadResult TMaterialDepotManager::Download_ZRPWMaterialDepotFiles(const PZRPWInfo& host,
                                                                      std::span<const DepotEntry> entries,
                                                                      const std::function<void()>& progress) const {
    const auto link = linkOf(host);
    if (!link || entries.empty()) return {};
    const uint64_t id = hostIdOf(host);
    return downloadDepotFiles(
        *link, entries, [&](uint8_t kind) { return LocalFolderOfKind(id, kind); }, progress);
}

bool TMaterialDepotManager::InDepot_ClientMaterialFile(const PZRPWInfo& host, const fs::path& file, uint8_t fileType,
                                                       const FDeliverMaterialFileEvent& event, void* userData) const {
    const auto link = linkOf(host);
    if (!link || !validType(fileType)) {
        if (event) event(fileType, 0, 0, kDeliverFailed, userData);
        return false;
    }
    return uploadDepotFile(*link, file, fileType, event, userData);
}

bool TMaterialDepotManager::InDepot_ZRPWMaterialFile(const PZRPWInfo& host, std::u16string_view hostPath,
                                                     uint8_t fileType, const FDeliverMaterialFileEvent& event,
                                                     void* userData) const {
    const auto link = linkOf(host);
    if (!link || !validType(fileType)) {
        if (event) event(fileType, 0, 0, kDeliverFailed, userData);
        return false;
    }
    return copyIntoHostDepot(*link, hostPath, fileType, event, userData);
}

bool TMaterialDepotManager::Delete_ZRPWMaterialFile(const PZRPWInfo& host, std::u16string_view name,
                                                    uint8_t fileType) const {
    const auto link = linkOf(host);
    return link && deleteDepotFile(*link, name, fileType);
}

// ---- fetches

std::vector<DepotEntry> TMaterialDepotManager::missingThumbnails(uint64_t hostId,
                                                                 const RZRPW_MaterialDepotInfo& record,
                                                                 const PZRPWInfo& host) const {
    std::vector<DepotEntry> wanted;
    for (const uint8_t fileType : {uint8_t{0}, uint8_t{1}}) {
        const auto hostFolder = GetZRPWMaterialDepotPath(hostId, fileType);
        const auto localExt = LocalFolderOfKind(hostId, depot::transferKindOf(fileType, depot::Companion::Thumbnail));
        if (hostFolder.empty() || localExt.empty()) continue;
        DepotList names = CopyList(record, fileType);
        for (const auto& path : names) {
            const auto name = localFileName(path);
            if (!name) continue;
            const std::u16string hostName = bareFileName(path);
            for (const auto companion : {depot::Companion::Thumbnail, depot::Companion::Information}) {
                const auto suffix = companion == depot::Companion::Thumbnail ? depot::kThumbnailSuffix
                                                                              : depot::kInformationSuffix;
                auto local = localExt / *name;
                local += std::string(suffix);
                std::error_code ec;
                if (fs::exists(local, ec)) continue;
                std::u16string asked = hostJoin(hostFolder + u"Ext", hostName);
                asked.append(suffix.begin(), suffix.end());
                wanted.push_back({depot::transferKindOf(fileType, companion), std::move(asked)});
            }
        }
    }
    (void)host;
    return wanted;
}

std::vector<DepotEntry> TMaterialDepotManager::MissingThumbnails(const PZRPWInfo& host) const {
    const auto record = MaterialDepotInfo(host);
    if (!record) return {};
    return missingThumbnails(hostIdOf(host), *record, host);
}

void TMaterialDepotManager::FetchThumbnails(const PZRPWInfo& host, const FetchProgress& progress) const {
    const auto record = MaterialDepotInfo(host);
    if (!record || !linkOf(host)) return;
    std::lock_guard fetching(record->FetchLock);
    const auto wanted = missingThumbnails(hostIdOf(host), *record, host);
    if (wanted.empty()) return;
    size_t done = 0;
    if (progress) progress(done, wanted.size());
    Download_ZRPWMaterialDepotFiles(host, wanted,
                                    progress ? std::function<void()>([&] { progress(++done, wanted.size()); })
                                             : std::function<void()>());
}

bool TMaterialDepotManager::Download_MaterialDepotInfo(const PZRPWInfo& host, const FetchProgress& progress) {
    const uint64_t id = hostIdOf(host);
    const auto link = linkOf(host);
    auto entries = link ? fetchDepotList(*link) : std::nullopt;
    if (!entries) return false;
    if (entries->empty()) {
        Clear_MaterialDepot_Local(id);
        return false;
    }
    std::array<DepotList, depot::kFileTypeCount> lists;
    for (auto& e : *entries)
        if (validType(e.Kind_u8) && !e.Path_s16.empty()) lists[e.Kind_u8].push_back(std::move(e.Path_s16));
    for (uint8_t t = 0; t < depot::kFileTypeCount; ++t) SetMaterialFileList(id, t, std::move(lists[t]));
    FetchThumbnails(host, progress);
    return true;
}

void TMaterialDepotManager::startFetcher(Entry& entry) {
    if (settings_.fetchPeriod <= 0ms) return;
    std::weak_ptr<RZRPW_MaterialDepotInfo> weak = entry.record;
    entry.fetcher = std::jthread([this, weak](std::stop_token stop) {
        std::mutex m;
        std::condition_variable_any wake;
        std::unique_lock lock(m);
        while (!wake.wait_for(lock, stop, settings_.fetchPeriod, [] { return false; })) {
            if (stop.stop_requested()) break;
            PZRPWInfo host;
            {
                const auto record = weak.lock();
                if (!record) break;
                std::lock_guard lists(CS_tm);
                if (record->Freeing_b8) break;
                host = record->ZRPWInfo_pr;
            }
            try {
                FetchThumbnails(host);
            } catch (const std::exception& e) {
                log_.warn("thumbnail fetch: %s", e.what());
            }
        }
    });
}

}  // namespace console
