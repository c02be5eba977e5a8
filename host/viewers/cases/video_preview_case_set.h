#pragma once
// All saved cases of the wall, kept in memory and in the case file, with one
// thumbnail per case beside it. The main thread changes the set; the case
// cycler reads it from its own thread, so readers get shared pointers that stay
// valid after a reload has replaced the list.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "host/viewers/cases/preview_case_info.h"

namespace viewers {

using PRPreviewCaseInfo = std::shared_ptr<RPreviewCaseInfo>;

class TVideoPreviewCaseSet {
public:
    // caseFile: hostpaths::caseFile of the host's folder.
    explicit TVideoPreviewCaseSet(std::filesystem::path caseFile);

    std::filesystem::path CaseSetPath_s16p() const { return caseFile_.parent_path(); }
    const std::filesystem::path& CaseSetFile_s16p() const { return caseFile_; }
    std::filesystem::path ThumbnailFile(uint64_t caseId) const;

    // Called after every reload, with or without cases.
    std::function<void()> OnPreviewcaseSetRefreshEvent_fm;
    // Tells the local sub-controller that the case list changed.
    std::function<void()> RefreshToQFW;

    // Reloads from the file, creating the folder when missing.
    void Refresh();
    // Appends and saves; false when the file could not be written (the case
    // stays in memory and goes out with the next save).
    bool AddCaseInfo(RPreviewCaseInfo newCase);
    // Removes the case at index with its thumbnail and saves; false for an
    // index out of range or a failed save.
    bool DeleteCaseInfo(int32_t caseIndex, bool toRCC);
    bool SaveCases();

    // Puts a changed copy in place of the case with its ID and saves; the old
    // object stays as it was for a reader on another thread (the cycler).
    // False when no case has that ID or the save failed.
    bool ReplaceCaseInfo(RPreviewCaseInfo changed);

    // nullptr when no case has that ID. A case is changed only on the main
    // thread, which then calls SaveCases.
    PRPreviewCaseInfo GetCaseInfo(uint64_t caseId) const;
    std::vector<PRPreviewCaseInfo> CaseInfoList() const;

private:
    bool saveLocked();

    std::filesystem::path caseFile_;
    mutable std::mutex mutex_;  // guards CaseInfoList_tm and the file
    std::vector<PRPreviewCaseInfo> CaseInfoList_tm;
};

}  // namespace viewers
