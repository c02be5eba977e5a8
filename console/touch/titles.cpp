#include "console/touch/titles.h"

#include <algorithm>

#include "console/multi/zrpw_manager.h"

namespace console::touch {

std::vector<RTitleNotice> UpdateTitleList(std::vector<common::RScrollTitle_Info>& current,
                                          std::vector<common::RScrollTitle_Info> pushed) {
    std::vector<RTitleNotice> notices;
    if (pushed.empty()) {
        if (!current.empty()) {
            current.clear();
            notices.push_back({0, 0, std::nullopt});
        }
        return notices;
    }
    std::vector<common::RScrollTitle_Info> next;
    next.reserve(pushed.size());
    for (auto& title : pushed) {
        const auto it = std::find_if(current.begin(), current.end(),
                                     [&](const auto& c) { return c.Act_r.ID_u32 == title.Act_r.ID_u32; });
        if (it == current.end()) {
            notices.push_back({0, 4, title});
            next.push_back(std::move(title));
            continue;
        }
        auto kept = std::move(*it);
        current.erase(it);
        const int64_t id = kept.Act_r.ID_u32;
        if (console::TZRPWManager::CompareTitle(kept, title) != 0) {
            kept = std::move(title);
            notices.push_back({id, 3, std::nullopt});
        } else {
            if (kept.Name_pc16 != title.Name_pc16) {
                kept.Name_pc16 = title.Name_pc16;
                notices.push_back({id, 1, std::nullopt});
            }
            if (kept.Act_r.Used_b8 != title.Act_r.Used_b8) {
                kept.Act_r.Used_b8 = title.Act_r.Used_b8;
                notices.push_back({id, 2, std::nullopt});
            }
        }
        next.push_back(std::move(kept));
    }
    current = std::move(next);
    return notices;
}

}  // namespace console::touch
