// The host manager's copy of each host's scroll titles.
#include <algorithm>

#include "common/base/window_messages.h"
#include "console/multi/zrpw_manager.h"

namespace console {
namespace {

// What a title form shows of a changed title: 1 name, 2 shown, 3 both.
constexpr int64_t kTitleNameChanged = 1;
constexpr int64_t kTitleUsedChanged = 2;
constexpr int64_t kTitleAdded = 4;

}  // namespace

std::vector<common::RScrollTitle_Info> TZRPWManager::DecodeScrollTitlesData(std::span<const uint8_t> body,
                                                                           uint32_t count) {
    std::vector<common::RScrollTitle_Info> titles;
    common::ByteReader r(body);
    for (uint32_t i = 0; i < count; ++i) {
        auto title = common::readTitleRecord(r);
        // A record running past the message ends the list; the ones before it stand.
        if (!title) break;
        titles.push_back(std::move(*title));
    }
    return titles;
}

int TZRPWManager::CompareTitle(const common::RScrollTitle_Info& a, const common::RScrollTitle_Info& b) {
    // Not operator==: the idle bytes and the two fields the form follows
    // apart (shown, name) do not count here.
    return common::sameShownTitle(a, b) ? 0 : 1;
}

void TZRPWManager::UpdateScrollTitles(RZRPWInfo& record, std::vector<common::RScrollTitle_Info> list) {
    struct Post {
        int64_t wParam;
        int64_t lParam;
        std::optional<common::RScrollTitle_Info> title;
    };
    std::vector<Post> posts;
    {
        std::lock_guard lock(CS_tm);
        auto& known = record.List_ScrollTitle_t;
        if (list.empty()) {
            known.clear();
            posts.push_back({0, 0, std::nullopt});
        }
        for (auto& title : list) {
            const auto it = std::find_if(known.begin(), known.end(),
                                         [&](const auto& k) { return k.Act_r.ID_u32 == title.Act_r.ID_u32; });
            if (it == known.end()) {
                posts.push_back({title.Act_r.ID_u32, kTitleAdded, title});
                continue;
            }
            int64_t changed = 0;
            if (it->Name_pc16 != title.Name_pc16) changed |= kTitleNameChanged;
            if (it->Act_r.Used_b8 != title.Act_r.Used_b8) changed |= kTitleUsedChanged;
            if (changed) posts.push_back({title.Act_r.ID_u32, changed, std::nullopt});
            // A title equal in every field compared keeps its record as it was.
            if (!changed && CompareTitle(*it, title) == 0) title = *it;
        }
        known = std::move(list);
    }
    for (auto& p : posts)
        post(kMsgConsoleTitleChanged, p.wParam, p.lParam,
             p.title ? platform::makePayload(std::move(*p.title)) : nullptr);
}

std::vector<common::RScrollTitle_Info> TZRPWManager::ScrollTitles(const RZRPWInfo& record) const {
    std::lock_guard lock(CS_tm);
    return record.List_ScrollTitle_t;
}

void TZRPWManager::AddTitle(RZRPWInfo& record, common::RScrollTitle_Info title) {
    std::lock_guard lock(CS_tm);
    record.List_ScrollTitle_t.push_back(std::move(title));
}

bool TZRPWManager::ModifyTitle(RZRPWInfo& record, const common::RScrollTitle_Info& title) {
    std::lock_guard lock(CS_tm);
    auto& known = record.List_ScrollTitle_t;
    const auto it = std::find_if(known.begin(), known.end(),
                                 [&](const auto& k) { return k.Act_r.ID_u32 == title.Act_r.ID_u32; });
    if (it == known.end()) return false;
    *it = title;
    return true;
}

bool TZRPWManager::DelTitle(RZRPWInfo& record, uint32_t id) {
    std::lock_guard lock(CS_tm);
    auto& known = record.List_ScrollTitle_t;
    const auto it = std::find_if(known.begin(), known.end(), [&](const auto& k) { return k.Act_r.ID_u32 == id; });
    if (it == known.end()) return false;
    known.erase(it);
    return true;
}

}  // namespace console
