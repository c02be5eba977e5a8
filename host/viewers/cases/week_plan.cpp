/*
 * Checks a weekday's start times for pairs too close together by sorting them and comparing
 * neighbours.
 */
#include "host/viewers/cases/week_plan.h"

#include <algorithm>
#include <vector>

namespace viewers {

bool weekPlanConflicts(std::span<const PRPreviewCaseInfo> cases, uint64_t caseId, size_t day) {
    if (day >= kPlanDays) return false;
    std::vector<uint32_t> starts;
    bool found = false;
    for (const auto& c : cases) {
        if (!c) continue;
        const auto& h = c->Head_r;
        if (h.ID_u64 == caseId) {
            starts.push_back(h.Plans_au32[day]);
            found = true;
        } else if (h.PlanEnabled_ab8[day]) {
            starts.push_back(h.Plans_au32[day]);
        }
    }
    if (!found) return false;
    std::sort(starts.begin(), starts.end());
    // Sorting puts the closest starts side by side and keeps b - a from wrapping below zero.
    // Starts at 100 and 110 conflict; 100 and 111 do not.
    return std::adjacent_find(starts.begin(), starts.end(),
                              [](uint32_t a, uint32_t b) { return b - a <= kPlanGapSeconds; }) != starts.end();
}

}  // namespace viewers
