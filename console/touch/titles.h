#pragma once
// The host's scroll titles as the touch console keeps them: each pushed
// list is merged into the current one, and every difference becomes a
// notice for the title form.
#include <cstdint>
#include <optional>
#include <vector>

#include "common/base/title_record.h"

namespace console::touch {

// wParam and lParam of a title notice: (id, 1) name, (id, 2) shown,
// (id, 3) changed, (0, 4) with the record for a new title, (0, 0) none left.
struct RTitleNotice {
    int64_t wParam = 0;
    int64_t lParam = 0;
    std::optional<common::RScrollTitle_Info> title;
};

// Replaces current by the pushed list, keeping the current records of the
// titles still there; the notices in their order.
std::vector<RTitleNotice> UpdateTitleList(std::vector<common::RScrollTitle_Info>& current,
                                          std::vector<common::RScrollTitle_Info> pushed);

}  // namespace console::touch
