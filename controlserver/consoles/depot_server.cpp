/*
 * Serves the consoles' depot requests by putting path checks, refusal counts and wire messages in
 * front of the host's depot manager, which keeps the folders, lists and copies. A file request is
 * parsed, has its names confined to their kinds' folders, is answered with a head giving the
 * number of files, and is then left to a worker that sends them. List messages for one type or for
 * all types go through the same encoder. Workers start through one shared roster, which the
 * destructor stops before the members go.
 */
#include "controlserver/consoles/depot_server.h"

#include <array>
#include <system_error>

#include "common/base/bytes.h"
#include "common/base/folder_reader.h"
#include "common/base/message.h"
#include "common/net/tcp_connector.h"
#include "host/core/depot/depot_kinds.h"
#include "host/core/depot/depot_send_thread.h"
#include "host/core/depot/depot_wire.h"
#include "platform/log.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace controlserver {
namespace {

// Built on first use; the language runs this initialization once even when several threads log at
// the same moment.
const platform::Log& depotLog() {
    static const platform::Log instance{"depot"};
    return instance;
}

constexpr uint16_t kSubFileList = 210;
constexpr uint16_t kSubFileDownload = 221;
constexpr uint32_t kHeadTimeoutMs = 1000;
constexpr uint32_t kListTimeoutMs = 5000;
// The destructor's error text repeats this figure, so the two change together.
constexpr auto kStopWait = std::chrono::seconds(5);

}  // namespace

// Splits the host's encoding in two: for three entries it begins with the u32 3, which is read
// back into Value_n32, while the bytes after it become the body. Count and entries thus come from
// one encoding and cannot disagree. No entries gives a head alone, with a count of 0.
std::vector<uint8_t> fileListMessage(const std::vector<depot::NamedEntry>& entries, uint8_t kind) {
    // The host's list encoding starts with a u32 count, which here travels in the head.
    const auto list = depot::fileList(entries);
    // A view into list, not a copy, so list has to live until the bytes are written below.
    const auto body = std::span<const uint8_t>(list).subspan(4);
    auto head = makeHead(kMainQuery, kSubFileList, kComponentControlServer, kComponentTouchConsole,
                         static_cast<uint32_t>(kMessageHeadSize + body.size()), kVersionServerAndPlayers);
    head.Head_r.Kind_u8 = kind;
    common::ByteReader count(list);
    head.Value_n32 = static_cast<int32_t>(count.u32());
    common::ByteWriter w;
    head.writeTo(w);
    w.bytes(body);
    return w.take();
}

// folders_ and host_ must be built from the same directory: requestedGroups checks names against
// folders_, while lists and deletes use the host's folders.
TMaterialDepotManager::TMaterialDepotManager(Settings settings)
    : folders_(settings.hostDir),
      host_(::TMaterialDepotManager::Settings{settings.hostDir, settings.rescanPeriod}),
      roster_(std::make_shared<WorkerRoster>()) {}

TMaterialDepotManager::~TMaterialDepotManager() {
    if (!roster_->stopAll(kStopWait)) depotLog().error("depot transfers did not stop within 5 s");
}

fs::path TMaterialDepotManager::GetMaterialDepotPath(uint8_t t) const { return host_.GetMaterialDepotPath(t); }
depot::FileListPtr TMaterialDepotManager::GetMaterialFileList(uint8_t t) const { return host_.GetMaterialFileList(t); }
std::chrono::system_clock::time_point TMaterialDepotManager::GetUpdateTime(uint8_t t) const {
    return host_.GetUpdateTime(t);
}
uint64_t TMaterialDepotManager::GetTotalFileSize() const { return host_.GetTotalFileSize(); }
bool TMaterialDepotManager::IsDepotPath(const fs::path& p) const { return host_.IsDepotPath(p); }

// Returns true only after three steps: the name resolves to an existing file in its type's folder,
// the host accepts the delete, and the file is then seen to be gone. The type is checked first
// because the folder lookup depends on it.
bool TMaterialDepotManager::DeleteMaterialFile(const fs::path& FileName_s16i, uint8_t FileType_u8i) {
    if (FileType_u8i >= depot::kFileTypeCount) {
        ++refusedRequests_;
        return false;
    }
    // The host's delete counts a missing file as done; a console is told of
    // a delete only when the file was there and is gone.
    const auto file = depot::confinedFile(FileName_s16i, host_.GetMaterialDepotPath(FileType_u8i),
                                          depot::Presence::MustExist);
    if (!file) {
        ++refusedPaths_;
        depotLog().warnEvery(std::chrono::seconds(30), "delete of %s (type %u) refused: no such file in its folder",
                             FileName_s16i.c_str(), FileType_u8i);
        return false;
    }
    if (!host_.DeleteMaterialFile(*file, FileType_u8i)) {
        ++refusedPaths_;
        return false;
    }
    // symlink_status looks at the entry itself, so a link whose target is gone still counts as
    // there. With the error_code form a status that cannot be read does not throw; it gives a type
    // other than not_found and so ends as a failed delete.
    std::error_code ec;
    if (fs::symlink_status(*file, ec).type() == fs::file_type::not_found) return true;
    depotLog().warnEvery(std::chrono::seconds(30), "delete of %s failed: it is still there", file->c_str());
    return false;
}

void TMaterialDepotManager::SendMaterialDepot(TConnector_TCP& Connector_ti) { host_.SendMaterialDepot(Connector_ti); }

// The type check must stay first, since the refusal message below indexes kDepotKinds with it.
// What goes to the host is the path consoleCopySource returned, not the console's own spelling.
void TMaterialDepotManager::InDepot_MaterialFile(const fs::path& FileName_s16i, uint8_t FileType_u8i,
                                                 TConnector_TCP& Connector_ti) {
    if (FileType_u8i >= depot::kFileTypeCount) {
        ++refusedRequests_;
        Connector_ti.Close(true);
        return;
    }
    // Consoles may have copied what the wall PC's folder tree shows them, and
    // only files of the kind they name: never a system file under a media name.
    const auto roots = dirtree::defaultRoots();
    const auto source = depot::consoleCopySource(FileName_s16i, FileType_u8i, roots);
    if (!source) {
        ++refusedRequests_;
        depotLog().warnEvery(std::chrono::seconds(10),
                             "copy of %s into the depot (kind %u) from %s refused: not a %s file under the folders "
                             "consoles browse",
                             FileName_s16i.c_str(), FileType_u8i, Connector_ti.IP_s8p().c_str(),
                             depot::kDepotKinds[FileType_u8i].folder);
        Connector_ti.Close(true);
        return;
    }
    // The name is captured by value, so the callback does not depend on the caller's path staying
    // alive. Only a negative total is logged; other reports pass silently.
    const auto report = [name = FileName_s16i](int64_t total, int64_t code, void*) {
        if (total < 0)
            depotLog().warnEvery(std::chrono::seconds(30), "copy of %s into the depot failed (%lld)", name.c_str(),
                                 static_cast<long long>(code));
    };
    host_.InDepot_MaterialFile(*source, FileType_u8i, report, Connector_ti, nullptr);
}

// Adds the refusals counted here to the host's own. The counters are loaded one after another, so
// a refusal arriving in between may show in one figure and not yet in the other.
TMaterialDepotManager::Stats TMaterialDepotManager::stats() const {
    const auto host = host_.stats();
    return {refusedPaths_.load() + host.refusedPaths, refusedRequests_.load() + host.refusedRequests};
}

// The names are resolved before the head is built because the head announces how many files
// follow: five names with one refused give Value_n32 = 4. The head goes out on the calling thread
// before the worker starts, so no file data can overtake it.
void TMaterialDepotManager::SendMaterialFiles(TConnector_TCP& Connector_ti, std::span<const uint8_t> MsgHead_pr) {
    const auto request = depot::parseFileRequest(MsgHead_pr, depot::kConsoleRequestCountOffset);
    if (request.outcome != depot::FileRequest::Outcome::Entries) {
        ++refusedRequests_;
        depotLog().warnEvery(std::chrono::seconds(30), "file request from %s refused (%zu bytes)",
                             Connector_ti.IP_s8p().c_str(), MsgHead_pr.size());
        Connector_ti.Close(true);
        return;
    }
    size_t files = 0;
    auto groups = requestedGroups(request.entries, files);
    auto head = makeHead(kMainQuery, kSubFileDownload, kComponentControlServer, kComponentTouchConsole,
                         kMessageHeadSize, kVersionServerAndPlayers);
    head.Value_n32 = static_cast<int32_t>(files);
    const auto bytes = head.bytes();
    if (!Connector_ti.SendBuf_AppointSize(bytes.data(), static_cast<int>(bytes.size()), kHeadTimeoutMs)) {
        Connector_ti.Close(true);
        return;
    }
    // With nothing left to send, the console has its head with a count of 0 and the connection
    // stays open.
    if (groups.empty()) return;
    if (!startWorker<TThread_SendMaterialFiles>(roster_, &Connector_ti, Connector_ti, std::move(groups), uint64_t{0}))
        depotLog().warn("file send to %s not started", Connector_ti.IP_s8p().c_str());
}

// Sorts the accepted files into one bucket per kind, so groups come out in ascending kind order
// and not in the order asked; within a kind the request's order holds. Entries of kinds 1, 0, 1
// give group 0 with one file and group 1 with two, and files grows by 3. A name asked for twice is
// kept and counted twice. The count is only added to, so the caller starts it at 0.
std::vector<depot::FileGroup> TMaterialDepotManager::requestedGroups(const std::vector<depot::NamedEntry>& entries,
                                                                     size_t& files) {
    std::array<depot::FileList, depot::kTransferKindCount> byKind;
    for (const auto& entry : entries) {
        const fs::path asked = platform::fileNameFromUtf16(entry.name);
        auto file = depot::confinedFile(asked, folders_.ofTransferKind(entry.kind), depot::Presence::MustExist);
        if (!file) {
            ++refusedPaths_;
            depotLog().warnEvery(std::chrono::seconds(30), "request for %s (kind %u) refused: not in its depot folder",
                                 asked.c_str(), entry.kind);
            continue;
        }
        byKind[entry.kind].push_back(std::move(*file));
        ++files;
    }
    std::vector<depot::FileGroup> groups;
    for (uint8_t kind = 0; kind < depot::kTransferKindCount; ++kind)
        if (!byKind[kind].empty()) groups.push_back({kind, std::move(byKind[kind])});
    return groups;
}

// The head's kind is 0 here although the types are mixed; each entry carries its own type. A type
// without a list adds nothing, and an empty depot still sends a message with count 0. The send
// runs on the calling thread.
bool TMaterialDepotManager::SendMaterialFileList(TConnector_TCP& Connector_ti) {
    std::vector<depot::NamedEntry> entries;
    for (uint8_t type = 0; type < depot::kFileTypeCount; ++type)
        if (const auto names = host_.GetMaterialFileList(type))
            for (const auto& name : *names) entries.push_back({type, platform::fileNameToUtf16(name.native())});
    const auto message = fileListMessage(entries, 0);
    return Connector_ti.SendBuf_AppointSize(message.data(), static_cast<int>(message.size()), kListTimeoutMs);
}

std::vector<uint8_t> TMaterialDepotManager::EncodeFileListData_ToTouchconsole(
    uint8_t FileType_u8i, std::chrono::system_clock::time_point& UpdateTime) const {
    // The time is read before the list. If a rescan falls in between, the caller holds a newer
    // list under an older time and can still notice the change; the other way round, it could take
    // an old list for current.
    UpdateTime = host_.GetUpdateTime(FileType_u8i);
    if (FileType_u8i >= depot::kFileTypeCount) return {};
    std::vector<depot::NamedEntry> entries;
    if (const auto names = host_.GetMaterialFileList(FileType_u8i))
        for (const auto& name : *names) entries.push_back({FileType_u8i, platform::fileNameToUtf16(name.native())});
    return fileListMessage(entries, FileType_u8i);
}

}  // namespace controlserver
