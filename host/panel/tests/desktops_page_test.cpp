// The desktops page's modify: what it stores and the 541 it sends, and that
// an edit that changes nothing sends nothing.
#include "host/panel/pages/desktops_page.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>

#include "host/panel/kit/combo_box.h"
#include "host/panel/kit/edit.h"
#include "host/panel/kit/label.h"
#include "host/panel/kit/spin_edit.h"
#include "testsupport/bytes_at.h"
#include "testsupport/row_name.h"
#include "testsupport/widget_app.h"

namespace {

using namespace panel;
using Bytes = std::vector<uint8_t>;

// The host's side of the page: the stored settings, and what went out.
struct Host {
    std::map<std::u16string, RSharerSettings> stored{{u"S-1", {u"desk", u"watch", 0}}, {u"S-2", {u"hall", u"", 1}}};
    uint32_t stopEditTime = 20;
    bool saveFails = false;
    int saves = 0;
    std::vector<Bytes> toQFW;

    TDesktopsPage::Links links() {
        TDesktopsPage::Links l;
        l.sharer = [this](const std::u16string& id) -> std::optional<RSharerSettings> {
            const auto it = stored.find(id);
            if (it == stored.end()) return std::nullopt;
            return it->second;
        };
        l.stopEditTime = [this] { return stopEditTime; };
        l.save = [this](const std::u16string& id, const RSharerSettings& s, uint32_t t) {
            ++saves;
            if (saveFails) return false;
            stored[id] = s;
            stopEditTime = t;
            return true;
        };
        l.sendToQFW = [this](std::span<const uint8_t> m) {
            toQFW.emplace_back(m.begin(), m.end());
            return static_cast<int32_t>(m.size());
        };
        return l;
    }
};

struct DesktopsPage : ::testing::Test {
    void SetUp() override {
        testsupport::widgetApp();
        page = std::make_unique<TDesktopsPage>(host.links());
        for (const auto* id : {u"S-1", u"S-2", u"S-9"}) {
            auto* t = page->InputerListView()->Add_ViewItem(730, 130);
            t->Source_r = RInputerTile{{}, id, u"", u"", u""};
        }
        // A capture input the sharer manager has no record of.
        page->InputerListView()->Add_ViewItem(730, 130);
    }
    void select(int32_t i) { page->InputerListView()->SetItemIndex_n32p(i); }
    void edit(const std::u16string& name, const std::u16string& alarm, int kind, int32_t time) {
        page->Name_Desktops_Edit()->SetText(QString::fromStdU16String(name));
        page->AlarmContent_Desktops_Edit()->SetText(QString::fromStdU16String(alarm));
        page->Kind_Desktops_ComboBox()->setCurrentIndex(kind);
        page->Desktops_StopEditTime_SpinEdit()->SetValue(time);
    }
    Host host;
    std::unique_ptr<TDesktopsPage> page;
};

TEST_F(DesktopsPage, SelectingASharerShowsItsStoredSettings) {
    select(1);
    EXPECT_EQ(page->Name_Desktops_Edit()->Text(), QStringLiteral("hall"));
    EXPECT_EQ(page->AlarmContent_Desktops_Edit()->Text(), QString());
    EXPECT_EQ(page->Kind_Desktops_ComboBox()->currentIndex(), 1);
    EXPECT_EQ(page->Desktops_StopEditTime_SpinEdit()->Value(), 20);
}

struct Edit {
    const char* name;
    std::u16string alias, alarm;
    int kind;
    int32_t time;
    bool sent;
};

class DesktopModify : public DesktopsPage, public ::testing::WithParamInterface<Edit> {};

TEST_P(DesktopModify, StoresAndSends541OnlyWhenSomethingChanged) {
    const Edit& e = GetParam();
    select(0);
    edit(e.alias, e.alarm, e.kind, e.time);
    EXPECT_EQ(page->Modify_Desktops_Button_tcClick(), e.sent);
    ASSERT_EQ(host.toQFW.size(), e.sent ? 1u : 0u);
    EXPECT_EQ(host.saves, e.sent ? 1 : 0) << "an unchanged edit is not even stored";
    if (!e.sent) return;
    const auto time = static_cast<uint32_t>(page->Desktops_StopEditTime_SpinEdit()->Value());
    const RSharerSettings wanted{e.alias, e.alarm, static_cast<uint8_t>(e.kind)};
    EXPECT_EQ(host.stored[u"S-1"], wanted);
    EXPECT_EQ(host.toQFW[0], desktopModifiedMessage(u"S-1", wanted, time));
    auto* tile = page->InputerListView()->Get_InputerViewItem(0);
    EXPECT_EQ(tile->Name_tp()->text().toStdU16String(), e.alias);
    EXPECT_EQ(tile->Source_r->Head_au8[9], e.kind);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopModify,
    ::testing::Values(Edit{"Unchanged", u"desk", u"watch", 0, 20, false},
                      Edit{"Alias", u"desk 2", u"watch", 0, 20, true},
                      Edit{"AlarmEmptied", u"desk", u"", 0, 20, true},
                      Edit{"Kind", u"desk", u"watch", 1, 20, true},
                      Edit{"Time", u"desk", u"watch", 0, 21, true},
                      Edit{"LongestTime", u"desk", u"watch", 0, TDesktopsPage::kMaxStopEditTime, true},
                      // The spin edit holds no more than 16 bits of seconds, nor less than 0.
                      Edit{"TimePastSixteenBits", u"desk", u"watch", 0, INT_MAX, true},
                      Edit{"EmptyName", u"", u"watch", 1, 20, false}),
    testsupport::RowName{});

TEST_F(DesktopsPage, ATimeBeyondTheSpinsRangeIsHeldAtItsEnds) {
    page->Desktops_StopEditTime_SpinEdit()->SetValue(INT_MAX);
    EXPECT_EQ(page->Desktops_StopEditTime_SpinEdit()->Value(), TDesktopsPage::kMaxStopEditTime);
    page->Desktops_StopEditTime_SpinEdit()->SetValue(-1);
    EXPECT_EQ(page->Desktops_StopEditTime_SpinEdit()->Value(), 0);
}

TEST_F(DesktopsPage, NoSharerNoStoreNoNotice) {
    edit(u"x", u"y", 1, 5);
    EXPECT_FALSE(page->Modify_Desktops_Button_tcClick()) << "nothing selected";
    select(2);
    edit(u"x", u"y", 1, 5);
    EXPECT_FALSE(page->Modify_Desktops_Button_tcClick()) << "a sharer the host keeps nothing of";
    select(3);
    edit(u"x", u"y", 1, 5);
    EXPECT_FALSE(page->Modify_Desktops_Button_tcClick()) << "a tile without sharer information";
    select(0);
    edit(u"x", u"y", 1, 5);
    host.saveFails = true;
    EXPECT_FALSE(page->Modify_Desktops_Button_tcClick()) << "not stored";
    EXPECT_EQ(host.saves, 1);
    EXPECT_TRUE(host.toQFW.empty());
    EXPECT_EQ(host.stored[u"S-1"], (RSharerSettings{u"desk", u"watch", 0}));
}

TEST_F(DesktopsPage, TheNoticeCarriesTheSystemTheTimeAndThreeCountedTexts) {
    const Bytes m = desktopModifiedMessage(u"S-1", {u"ab", u"", 1}, 0x12345);
    ASSERT_EQ(m.size(), 36u + 2 * 3 + 2 * 2);
    EXPECT_EQ(testsupport::at<uint16_t>(m, 0), 0x4B57);
    EXPECT_EQ(m[2], 0x20);
    EXPECT_EQ(m[3], 1) << "the controlled system";
    EXPECT_EQ(testsupport::at<uint32_t>(m, 4), m.size());
    EXPECT_EQ(m[9], 2);
    EXPECT_EQ(testsupport::at<uint16_t>(m, 10), 541);
    EXPECT_EQ(testsupport::at<uint16_t>(m, 12), 1);
    EXPECT_EQ(testsupport::at<uint16_t>(m, 14), 30006);
    EXPECT_EQ(testsupport::at<uint16_t>(m, 16), 30007);
    EXPECT_EQ(testsupport::at<uint16_t>(m, 18), 0x2345) << "the low 16 bits of the time";
    EXPECT_EQ(testsupport::at<int32_t>(m, 20), 0);
    EXPECT_EQ(testsupport::at<uint16_t>(m, 24), 8) << "\"S-1\" and its NUL";
    EXPECT_EQ(testsupport::at<uint16_t>(m, 24 + 10), 6);
    EXPECT_EQ(testsupport::at<uint16_t>(m, 24 + 18), 2) << "an empty alarm text is its NUL";
}

TEST_F(DesktopsPage, AConsolesModifyFindsTheSharerByIdAndTakesItsAlarmText) {
    select(1);
    EXPECT_FALSE(page->ModifyFromConsole(u"S-7", u"x", u"y", 1, 5)) << "no such tile";
    EXPECT_TRUE(host.toQFW.empty());
    EXPECT_TRUE(page->ModifyFromConsole(u"S-1", u"desk", u"new alarm", 0, 20));
    EXPECT_EQ(page->InputerListView()->ItemIndex_n32p(), 0);
    EXPECT_EQ(host.stored[u"S-1"], (RSharerSettings{u"desk", u"new alarm", 0}));
    ASSERT_EQ(host.toQFW.size(), 1u);
    EXPECT_FALSE(page->ModifyFromConsole(u"S-1", u"desk", u"new alarm", 0, 20)) << "the same again";
    EXPECT_TRUE(page->ModifyFromConsole(u"S-1", u"desk", u"new alarm", 0, 0));
    EXPECT_EQ(host.stopEditTime, 0u);
    EXPECT_FALSE(page->ModifyFromConsole(u"S-1", u"desk", u"new alarm", 0, -1)) << "a negative time is 0";
    EXPECT_EQ(host.toQFW.size(), 2u);
}

}  // namespace
