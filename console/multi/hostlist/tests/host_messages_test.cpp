#include "console/multi/hostlist/host_messages.h"

#include <gtest/gtest.h>

#include <memory>

#include "console/multi/hostlist/zrpw_list_view.h"
#include "console/multi/zrpw_view_item.h"
#include "testsupport/widget_app.h"

namespace {

using console::PZRPWInfo;

PZRPWInfo host(const char16_t* name, const char16_t* addr, common::TRect area, bool loggedIn) {
    auto r = std::make_shared<console::RZRPWInfo>();
    r->Name_pc16 = name;
    r->Addr_pc16 = addr;
    r->Head_r.WorkArea_r = area;
    r->Logined_b8 = loggedIn;
    r->Logining_b8 = true;
    r->LogoutTime_u64 = 77;
    return r;
}

struct StatusCase {
    const char* name;
    int32_t status;
    bool current;  // the record is the current host
    bool otherCurrent;  // another host is
    bool emptyArea;
    QString hint;
    QString line;
    int shown, released;
    bool loggedOutNow;  // logout time set, login flag cleared
};

TEST(HostMessages, TheLoginStatusTable) {
    testsupport::widgetApp();
    const QString plain = QStringLiteral("East   10.0.0.7");
    const QString sized = QStringLiteral("East   10.0.0.7   1920x1080");
    const StatusCase rows[] = {
        {"1, current", 1, true, false, false, "", sized, 1, 0, false},
        {"1, not current", 1, false, true, false, "", sized, 0, 0, false},
        {"1, none current", 1, false, false, false, "", sized, 0, 0, false},
        {"1, empty work area", 1, true, false, true, "", plain, 1, 0, false},
        {"0", 0, false, false, false, "#1861", plain, 0, 0, true},
        {"-1", -1, false, true, false, "#1860", plain, 0, 0, true},
        {"-2", -2, true, false, false, "#1483", plain, 0, 0, true},
        {"-3", -3, false, false, true, "#1859", plain, 0, 0, true},
        {"-4, none current", -4, false, false, false, "#1859", plain, 0, 1, true},
        {"-4, another current keeps the lists", -4, false, true, false, "#1859", plain, 0, 0, true},
        {"-4, itself current (a re-login follows)", -4, true, false, false, "#1859", plain, 0, 0, true},
        {"an unknown status", 5, true, false, false, "old", "old line", 0, 0, false},
        {"login already", 2, true, false, false, "old", "old line", 0, 0, false},
    };
    for (const auto& row : rows) {
        console::TZRPWListView list;
        auto record = host(u"East", u"10.0.0.7", row.emptyArea ? common::TRect{0, 0, 0, 1080} : common::TRect{0, 0, 1920, 1080},
                           row.status == 1);
        list.Add_ViewItem();  // a tile of another host first
        console::TZRPWViewItem* tile = list.Add_ViewItem();
        tile->SetZRPWInfo_prp(record);
        tile->SetName_s16p(QStringLiteral("old line"));
        tile->SetErroHint_s16p(QStringLiteral("old"));
        const PZRPWInfo current = row.current ? record : row.otherCurrent ? host(u"W", u"1", {}, true) : nullptr;
        int shown = 0, released = 0;
        console::OnLoginStatus(list, record, row.status, current,
                               [](int32_t n) { return QStringLiteral("#%1").arg(n); },
                               {[&] { ++shown; }, [&] { ++released; }});
        EXPECT_EQ(tile->ErroHint_s16p(), row.hint) << row.name;
        EXPECT_EQ(tile->Name_s16p(), row.line) << row.name;
        EXPECT_EQ(shown, row.shown) << row.name;
        EXPECT_EQ(released, row.released) << row.name;
        if (row.loggedOutNow) {
            EXPECT_NE(record->LogoutTime_u64.load(), 77u) << row.name;
            EXPECT_FALSE(record->Logining_b8) << row.name;
        } else if (row.status == 1) {
            EXPECT_EQ(record->LogoutTime_u64.load(), 0u) << row.name;
        } else {
            EXPECT_EQ(record->LogoutTime_u64.load(), 77u) << row.name;
        }
        EXPECT_TRUE(list.Get_ZRPWViewItem(0)->ErroHint_s16p().isEmpty()) << row.name << ": other tiles untouched";
    }
}

TEST(HostMessages, AHostWithoutATileOrNoRecordChangesNoTile) {
    testsupport::widgetApp();
    console::TZRPWListView list;
    list.Add_ViewItem();
    auto record = host(u"N", u"1.2.3.4", {}, false);
    int released = 0;
    console::OnLoginStatus(list, record, -4, nullptr, nullptr, {nullptr, [&] { ++released; }});
    EXPECT_EQ(released, 1);
    EXPECT_TRUE(list.Get_ZRPWViewItem(0)->ErroHint_s16p().isEmpty());
    console::OnLoginStatus(list, nullptr, -4, nullptr, nullptr, {nullptr, [&] { ++released; }});
    EXPECT_EQ(released, 1) << "no record: ignored";
}

TEST(HostMessages, TheCaseCyclingTable) {
    struct Row {
        const char* name;
        bool cycling;
        uint8_t kind;
        console::RCaseButtons buttons;
    };
    const Row rows[] = {
        {"not cycling", false, 3, {11, true, 1836, true}},
        {"a plan runs", true, 2, {11, false, 1837, true}},
        {"a rotation runs", true, 0, {185, true, 1836, false}},
    };
    for (const auto& row : rows) {
        console::RZRPWInfo record;
        record.CaseCycling_b8 = row.cycling;
        record.CaseCycleKind_u8 = row.kind;
        EXPECT_EQ(console::caseButtonsFor(record), row.buttons) << row.name;
    }
}

}  // namespace
