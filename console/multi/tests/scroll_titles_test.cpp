#include <gtest/gtest.h>

#include "common/base/title_record.h"
#include "console/multi/tests/manager_rig.h"

namespace {

using common::RScrollTitle_Info;
using console::TZRPWManager;
using console_test::ManagerRig;

RScrollTitle_Info title(uint32_t id, std::u16string text) {
    RScrollTitle_Info t;
    t.Act_r.ID_u32 = id;
    t.Act_r.Used_b8 = 1;
    t.Act_r.Speed_u8 = 3;
    t.Act_r.TowordKind_u8 = 1;
    t.Act_r.Area_r = {0, 0, 1920, 100};
    t.Font_r.Head_r = {0x0000FF, 48, 0, 0};
    t.Font_r.Name_pc16 = u"DejaVu Sans";
    t.BGPanel_r = {1, 200, 0, 0x202020};
    t.Name_pc16 = u"title " + std::u16string(1, u'0' + id);
    t.Title_pc16 = std::move(text);
    return t;
}

const std::vector<RScrollTitle_Info> kThree = {title(1, u"first"), title(2, u"second"), title(3, u"third")};

struct Push {
    const char* name;
    std::vector<uint8_t> message;  // a whole 211
    size_t titles;
};

std::vector<uint8_t> list211(const std::vector<RScrollTitle_Info>& titles, int32_t count, size_t cutBy = 0) {
    auto m = common::encodeTitleList(titles, true);
    for (int i = 0; i < 4; ++i) m[20 + i] = static_cast<uint8_t>(count >> (8 * i));
    m.resize(m.size() - cutBy);
    return m;
}

std::vector<RScrollTitle_Info> decode(const std::vector<uint8_t>& message) {
    const int32_t count = message[20] | message[21] << 8 | message[22] << 16 | message[23] << 24;
    return TZRPWManager::DecodeScrollTitlesData(std::span(message).subspan(24), static_cast<uint32_t>(count));
}

TEST(ScrollTitles, TheTableOfPushes) {
    const Push rows[] = {
        {"complete", list211(kThree, 3), 3},
        {"the last text runs past the message", list211(kThree, 3, 3), 2},
        {"a count above the records", list211(kThree, 5), 3},
        {"a count below the records", list211(kThree, 1), 1},
        {"empty", list211({}, 0), 0},
    };
    for (const auto& row : rows) {
        ManagerRig rig;
        auto& m = rig.make();
        auto h = console_test::host(5, u"10.0.0.5");
        m.AddZRPW(h);
        m.UpdateScrollTitles(*h, {title(9, u"stale")});
        rig.deliver().clear();
        m.UpdateScrollTitles(*h, decode(row.message));
        const auto kept = m.ScrollTitles(*h);
        ASSERT_EQ(kept.size(), row.titles) << row.name;
        for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i], kThree[i]) << row.name;
        const auto& posted = rig.deliver();
        if (row.titles == 0) {
            ASSERT_EQ(posted.size(), 1u) << row.name;
            EXPECT_EQ(posted[0].message, 44049);
            EXPECT_EQ(posted[0].wParam, 0);
            EXPECT_EQ(posted[0].lParam, 0);
            EXPECT_FALSE(posted[0].title);
            continue;
        }
        ASSERT_EQ(posted.size(), row.titles) << row.name;
        for (size_t i = 0; i < posted.size(); ++i) {
            EXPECT_EQ(posted[i].message, 44049);
            EXPECT_EQ(posted[i].lParam, 4);
            ASSERT_TRUE(posted[i].title) << "a new title travels as a copy";
            EXPECT_EQ(*posted[i].title, kThree[i]);
        }
    }
}

struct Change {
    const char* name;
    void (*change)(RScrollTitle_Info&);
    int64_t lParam;  // 0: nothing posted
};

TEST(ScrollTitles, AChangeOfNameOrShownAloneIsTakenAndAnnounced) {
    const Change rows[] = {
        {"name", [](RScrollTitle_Info& t) { t.Name_pc16 = u"renamed"; }, 1},
        {"shown", [](RScrollTitle_Info& t) { t.Act_r.Used_b8 = 0; }, 2},
        {"both", [](RScrollTitle_Info& t) { t.Name_pc16 = u"renamed"; t.Act_r.Used_b8 = 0; }, 3},
        {"speed", [](RScrollTitle_Info& t) { t.Act_r.Speed_u8 = 9; }, 0},
        {"title text", [](RScrollTitle_Info& t) { t.Title_pc16 = u"new text"; }, 0},
        {"nothing", [](RScrollTitle_Info&) {}, 0},
    };
    for (const auto& row : rows) {
        ManagerRig rig;
        auto& m = rig.make();
        auto h = console_test::host(5, u"10.0.0.5");
        m.AddZRPW(h);
        m.UpdateScrollTitles(*h, kThree);
        rig.deliver().clear();
        auto next = kThree;
        row.change(next[1]);
        m.UpdateScrollTitles(*h, next);
        EXPECT_EQ(m.ScrollTitles(*h), next) << row.name;
        const auto& posted = rig.deliver();
        if (row.lParam == 0) {
            EXPECT_TRUE(posted.empty()) << row.name;
            continue;
        }
        ASSERT_EQ(posted.size(), 1u) << row.name;
        EXPECT_EQ(posted[0].message, 44049);
        EXPECT_EQ(posted[0].wParam, 2) << row.name;
        EXPECT_EQ(posted[0].lParam, row.lParam) << row.name;
    }
}

TEST(ScrollTitles, TheComparisonLeavesIdleBytesShownAndNameOut) {
    auto a = kThree[0];
    auto b = a;
    b.Act_r.Idle_u8 = 7;
    b.Font_r.Head_r.Idle_u8 = 7;
    b.BGPanel_r.Idle_u16 = 7;
    b.Act_r.Used_b8 = 0;
    b.Name_pc16 = u"other";
    EXPECT_EQ(TZRPWManager::CompareTitle(a, b), 0);
    void (*const fields[])(RScrollTitle_Info&) = {
        [](RScrollTitle_Info& t) { t.Act_r.ID_u32++; },
        [](RScrollTitle_Info& t) { t.Act_r.Speed_u8++; },
        [](RScrollTitle_Info& t) { t.Act_r.TowordKind_u8++; },
        [](RScrollTitle_Info& t) { t.Act_r.Area_r.Bottom++; },
        [](RScrollTitle_Info& t) { t.Font_r.Head_r.Color_n32++; },
        [](RScrollTitle_Info& t) { t.Font_r.Head_r.Size_u16++; },
        [](RScrollTitle_Info& t) { t.Font_r.Head_r.Toword_u8++; },
        [](RScrollTitle_Info& t) { t.Font_r.Name_pc16 += u"x"; },
        [](RScrollTitle_Info& t) { t.BGPanel_r.Show_b8++; },
        [](RScrollTitle_Info& t) { t.BGPanel_r.AlphaBlendValue_u8++; },
        [](RScrollTitle_Info& t) { t.BGPanel_r.Color_n32++; },
        [](RScrollTitle_Info& t) { t.Title_pc16 += u"x"; },
    };
    for (size_t i = 0; i < std::size(fields); ++i) {
        auto c = a;
        fields[i](c);
        EXPECT_NE(TZRPWManager::CompareTitle(a, c), 0) << "field " << i;
    }
}

}  // namespace
