/*
 * Reads the case file into a list of shared case objects and writes the whole list back when it
 * changes. Refresh reads and decodes without the lock and takes it just to swap the new list in;
 * the edits work on the list under the lock and save through saveLocked. The two callbacks run
 * after the lock is released, because they may call back into the set and its mutex is not
 * recursive.
 */
#include "host/viewers/cases/video_preview_case_set.h"

#include <algorithm>
#include <system_error>

#include "common/base/message.h"
#include "common/base/record_store.h"

namespace viewers {
namespace {

const platform::Log& caseLog() {
    static const platform::Log log{"cases"};
    return log;
}

// Far beyond any wall's cases with their thumbnails kept apart; a larger file is
// not ours.
constexpr size_t kMaxCaseFileBytes = 64u << 20;

}  // namespace

TVideoPreviewCaseSet::TVideoPreviewCaseSet(std::filesystem::path caseFile) : caseFile_(std::move(caseFile)) {}

std::filesystem::path TVideoPreviewCaseSet::ThumbnailFile(uint64_t caseId) const {
    return CaseSetPath_s16p() / (std::to_string(caseId) + ".bmp");
}

void TVideoPreviewCaseSet::Refresh() {
    std::error_code ec;
    std::filesystem::create_directories(CaseSetPath_s16p(), ec);
    if (ec) caseLog().warn("%s: cannot create: %s", CaseSetPath_s16p().c_str(), ec.message().c_str());
    std::vector<PRPreviewCaseInfo> loaded;
    if (const auto file = common::readRecordFile(caseFile_, kMaxCaseFileBytes, caseLog())) {
        for (auto& info : decodeCaseFile(*file, caseFile_.string(), caseLog()))
            loaded.push_back(std::make_shared<RPreviewCaseInfo>(std::move(info)));
    }
    {
        std::lock_guard lock{mutex_};
        // Replaces the list as a whole and merges nothing, so a case held only in memory is gone
        // after a reload.
        CaseInfoList_tm = std::move(loaded);
    }
    if (OnPreviewcaseSetRefreshEvent_fm) OnPreviewcaseSetRefreshEvent_fm();
}

bool TVideoPreviewCaseSet::AddCaseInfo(RPreviewCaseInfo newCase) {
    // The counts are what a reload will give: the file stores the lists' sizes.
    newCase.Head_r.TitleCount_u8 = static_cast<uint8_t>(std::min<size_t>(newCase.TitleIDs_pu8.size(), 255));
    // Capped rather than cut to 16 bits: 70000 viewers give 65535, where the bare cast would give
    // 4464.
    newCase.Head_r.ViewerCount_u16 = static_cast<uint16_t>(std::min<size_t>(newCase.ViewerList_t.size(), 65535));
    {
        std::lock_guard lock{mutex_};
        CaseInfoList_tm.push_back(std::make_shared<RPreviewCaseInfo>(std::move(newCase)));
    }
    // SaveCases takes the mutex itself, so the block above must have ended first.
    return SaveCases();
}

// Saves through saveLocked since the lock is already held, and since SaveCases would notify
// whatever toRCC says. After a failed save the case is still gone from memory.
bool TVideoPreviewCaseSet::DeleteCaseInfo(int32_t caseIndex, bool toRCC) {
    bool saved = false;
    {
        std::lock_guard lock{mutex_};
        if (caseIndex < 0 || static_cast<size_t>(caseIndex) >= CaseInfoList_tm.size()) return false;
        const auto it = CaseInfoList_tm.begin() + caseIndex;
        std::error_code ec;  // a missing thumbnail is fine
        // The ID is read through the iterator, so this has to come before the erase that
        // invalidates it.
        std::filesystem::remove(ThumbnailFile((*it)->Head_r.ID_u64), ec);
        CaseInfoList_tm.erase(it);
        saved = saveLocked();
    }
    if (toRCC && RefreshToQFW) RefreshToQFW();
    return saved;
}

bool TVideoPreviewCaseSet::ReplaceCaseInfo(RPreviewCaseInfo changed) {
    {
        std::lock_guard lock{mutex_};
        const auto it = std::find_if(CaseInfoList_tm.begin(), CaseInfoList_tm.end(),
                                     [&](const PRPreviewCaseInfo& c) { return c->Head_r.ID_u64 == changed.Head_r.ID_u64; });
        if (it == CaseInfoList_tm.end()) return false;
        *it = std::make_shared<RPreviewCaseInfo>(std::move(changed));
    }
    return SaveCases();
}

bool TVideoPreviewCaseSet::SaveCases() {
    bool saved = false;
    {
        std::lock_guard lock{mutex_};
        saved = saveLocked();
    }
    // Runs after a failed save too: the list in memory has changed either way.
    if (RefreshToQFW) RefreshToQFW();
    return saved;
}

// The caller holds mutex_. Locking here again would deadlock.
bool TVideoPreviewCaseSet::saveLocked() {
    RecordFileWriter file;
    for (const auto& info : CaseInfoList_tm) {
        EncodeCaseInfo(*info, file.records());
        file.countRecord();
    }
    return common::writeRecordFile(caseFile_, file.finish(), caseLog());
}

PRPreviewCaseInfo TVideoPreviewCaseSet::GetCaseInfo(uint64_t caseId) const {
    std::lock_guard lock{mutex_};
    for (const auto& info : CaseInfoList_tm)
        if (info->Head_r.ID_u64 == caseId) return info;
    return nullptr;
}

// Copies the pointers, not the cases, so a caller can walk the result without the lock.
std::vector<PRPreviewCaseInfo> TVideoPreviewCaseSet::CaseInfoList() const {
    std::lock_guard lock{mutex_};
    return CaseInfoList_tm;
}

}  // namespace viewers
