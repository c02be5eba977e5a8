/*
 * Supplies each host's picture folder and login details to the case set, and starts a fetch only
 * over a live login.
 */
#include "console/multi/cases/host_case_pictures.h"

#include "common/base/message.h"
#include "common/net/tcp_client.h"
#include "platform/text.h"

namespace console {

TVideoPreviewCaseSet::FolderOf hostCaseFolders(const TZRPWManager& hosts) {
    // Captures hosts by reference, so the manager must outlive the returned function.
    return [&hosts](uint64_t hostId) { return hosts.GetSystemPath(hostId) / "VPCase"; };
}

RCasePictureSource casePictureSourceOf(const RZRPWInfo& record) {
    return {kComponentMultiConsole, platform::toUtf8(record.Addr_pc16), record.Head_r.Port_u16,
            record.LoginID_u64.load(), record.QDMX_CaseListFile_pc16};
}

void Download_CaseImages(const TVideoPreviewCaseSet& set, const PZRPWInfo& record) {
    if (!record || !record->Logined_b8) return;
    // Loaded once, so the null test and CheckActive use the same pointer.
    auto* link = record->ClientSocket_t.load();
    if (!link || !link->CheckActive()) return;
    set.DownloadCasesImage(record->Head_r.ID_u64, casePictureSourceOf(*record));
}

}  // namespace console
