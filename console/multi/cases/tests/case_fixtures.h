/*
 * Builds the bytes of the host's case and team pushes from short rows a test can write inline.
 * Rows are encoded into a body, and a message function puts a head before it whose size covers
 * both parts and whose Value_n32 carries the count. The caller chooses that count apart from the
 * body, so a list can claim more or fewer records than it holds. No state is kept between calls.
 */
#pragma once
// Case records and team lists as the host writes them, for the cases' tests.
#include <cstdint>
#include <string>
#include <vector>

#include "common/base/message.h"
#include "console/multi/cases/case_records.h"
#include "host/viewers/cases/cycle_team_file.h"

namespace cases_test {

struct CaseRow {
    uint64_t id;
    std::u16string name;
    bool checked = false;
    uint16_t cycleTime = 15;
    std::vector<uint32_t> titles = {};
    std::array<bool, 7> days{};
    std::array<uint32_t, 8> starts{};
};

// The title count sits in the head as one byte while the titles follow both strings, so a reader
// must step over the strings to reach them. Keep a row to 255 titles, or the count no longer
// matches the list.
inline void writeCase(common::ByteWriter& w, const CaseRow& c) {
    console::RPreviewCaseInfo_Head h;
    h.ID_u64 = c.id;
    h.Checked_b8 = c.checked;
    h.CycleTime_u16 = c.cycleTime;
    h.PlanEnabled_ab8 = c.days;
    h.Plans_au32 = c.starts;
    console::writeCaseHead(w, h, static_cast<uint8_t>(c.titles.size()));
    writeCountedString(w, c.name);
    writeCountedString(w, u"/wall/bg.png");
    for (uint32_t t : c.titles) w.u32(t);
}

inline std::vector<uint8_t> caseBody(const std::vector<CaseRow>& cases) {
    common::ByteWriter w;
    for (const auto& c : cases) writeCase(w, c);
    return w.take();
}

// The host's push: 1 / 202 with the count in Value_n32.
inline std::vector<uint8_t> caseListMessage(const std::vector<CaseRow>& cases, int32_t count) {
    // The body is encoded first because the head states the total size.
    const auto body = caseBody(cases);
    auto head = makeHead(kMainQuery, 202, kComponentHost, kComponentControlServer,
                         static_cast<uint32_t>(kMessageHeadSize + body.size()));
    head.Value_n32 = count;
    common::ByteWriter w;
    head.writeTo(w);
    w.bytes(body);
    return w.take();
}

inline viewers::RViewerCycleTeam team(uint64_t id, std::u16string name, size_t items) {
    viewers::RViewerCycleTeam t;
    t.TeamID_u64 = id;
    t.TeamName_pc16 = std::move(name);
    // Items differ in seconds and path: three items give 10, 11 and 12 s with p0, p1 and p2. The
    // path suffix is a digit up to ten items.
    for (size_t i = 0; i < items; ++i) {
        viewers::RViewerCycleTeam_ItemInfo item;
        item.Head_r.PlayKind_r.MainKind_u8 = 1;
        item.Head_r.PlaySeconds_u32 = static_cast<uint32_t>(10 + i);
        item.Host_pc16 = u"/wall/Depot/Image/p" + std::u16string(1, char16_t(u'0' + i)) + u".png";
        t.Items_t.push_back(std::move(item));
    }
    return t;
}

// The host's team list: 1 / 203, the teams' stored encodings back to back,
// the count in Value_n32.
inline std::vector<uint8_t> teamListMessage(const std::vector<viewers::RViewerCycleTeam>& teams, int32_t count) {
    std::vector<uint8_t> body;
    for (const auto& t : teams) {
        const auto e = viewers::encodeTeam(t);
        body.insert(body.end(), e.begin(), e.end());
    }
    auto head = makeHead(kMainQuery, 203, kComponentHost, kComponentControlServer,
                         static_cast<uint32_t>(kMessageHeadSize + body.size()));
    head.Value_n32 = count;
    common::ByteWriter w;
    head.writeTo(w);
    w.bytes(body);
    return w.take();
}
inline std::vector<uint8_t> teamListMessage(const std::vector<viewers::RViewerCycleTeam>& teams) {
    return teamListMessage(teams, static_cast<int32_t>(teams.size()));
}

}  // namespace cases_test
