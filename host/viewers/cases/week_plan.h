#pragma once
// The week plan's rule: two cases never start within 10 seconds of each other
// on the same weekday, or the cycler could not tell which one runs.
#include <cstddef>
#include <cstdint>
#include <span>

#include "host/viewers/cases/video_preview_case_set.h"

namespace viewers {

constexpr uint32_t kPlanGapSeconds = 10;

// Whether enabling weekday `day` of the case with caseId, at its stored time
// of that day, would put two of that day's starts 10 seconds or less apart.
// The case itself counts once, whether or not the day is enabled already.
bool weekPlanConflicts(std::span<const PRPreviewCaseInfo> cases, uint64_t caseId, size_t day);

}  // namespace viewers
