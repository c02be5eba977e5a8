#pragma once
// The multi-host console's case pictures: each host's in the VPCase folder of
// its own system folder, fetched after each of its logins.
#include "console/multi/cases/video_preview_case_set.h"
#include "console/multi/zrpw_manager.h"

namespace console {

// <program dir>/System/<host id>/VPCase/
TVideoPreviewCaseSet::FolderOf hostCaseFolders(const TZRPWManager& hosts);

// Where the record's control server is asked, as this console.
RCasePictureSource casePictureSourceOf(const RZRPWInfo& record);

// The fetch after a login; nothing unless the record is logged in with an
// open control link.
void Download_CaseImages(const TVideoPreviewCaseSet& set, const PZRPWInfo& record);

}  // namespace console
