// The host's sharer list as the touch console reads it, from bytes the host's
// own inputs list writes: the developer decides online state, address text and
// alias; a sharer cut short ends the list and keeps the ones before it. In the
// window, the list's stop-edit time is the one the modify button compares with.
#include <gtest/gtest.h>

#include <memory>

#include "console/controls/button.h"
#include "console/controls/edit.h"
#include "console/controls/number_box.h"
#include "console/multi/sources/source_panels.h"
#include "console/multi/window/main_form.h"
#include "console/touch/tests/linked_window.h"
#include "console/touch/touch_inputs.h"
#include "host/panel/tiles/inputer_list_view.h"
#include "testsupport/wait.h"
#include "testsupport/widget_app.h"

using namespace std::chrono_literals;

namespace {

struct Sharer {
    uint64_t id;
    uint8_t developer, ctrlOS;
    std::array<uint8_t, 4> ip;
    std::u16string textId, name, alias, alarm;
};

panel::RInputerTile record(const Sharer& s) {
    panel::RInputerTile t;
    for (int i = 0; i < 8; ++i) t.Head_au8[static_cast<size_t>(i)] = static_cast<uint8_t>(s.id >> (8 * i));
    t.Head_au8[8] = s.developer;
    t.Head_au8[9] = s.ctrlOS;
    for (size_t i = 0; i < 4; ++i) t.Head_au8[12 + i] = s.ip[i];
    t.ID_s16 = s.textId;
    t.Second_s16 = s.name;
    t.Name_s16 = s.alias;
    t.Description_s16 = s.alarm;
    return t;
}

// What the host's inputs list sends for these sharers.
std::vector<uint8_t> encoded(const std::vector<Sharer>& sharers) {
    testsupport::widgetApp();
    panel::TInputerListView list;
    for (const Sharer& s : sharers) list.Add_ViewItem(340, 110)->Source_r = record(s);
    return list.EncodeInputList();
}

const Sharer kLocal{7, 100, 3, {0, 0, 0, 0}, u"cap-1", u"Capture 1", u"", u""};
const Sharer kOwn{8, 0, 1, {192, 168, 1, 20}, u"dt-8", u"Desk 8", u"", u"hot"};
const Sharer kOther{9, 5, 2, {10, 0, 0, 9}, u"vnc-9", u"Other 9", u"Lab", u""};
const Sharer kOwnOffline{10, 0, 1, {0, 0, 0, 0}, u"dt-10", u"Desk 10", u"Front", u""};

}  // namespace

TEST(TouchInputs, EachDeveloperGetsItsStateAddressAndAlias) {
    const auto data = encoded({kLocal, kOwn, kOther, kOwnOffline});
    const auto inputs = console::touch::decodeTouchInputs(4, data);
    ASSERT_EQ(inputs.size(), 4u);
    // The local capture inputs: online, no address, no controlled OS.
    EXPECT_TRUE(inputs[0].Online_b8);
    EXPECT_EQ(inputs[0].IP_s16, u"");
    EXPECT_EQ(inputs[0].CtrlOS_u8, 0);
    EXPECT_EQ(inputs[0].Developer_u8, 100);
    EXPECT_EQ(inputs[0].Record.ID_s16, u"cap-1");
    // One of this system's sharers without an alias goes by its address.
    EXPECT_TRUE(inputs[1].Online_b8);
    EXPECT_EQ(inputs[1].IP_s16, u"192.168.1.20");
    EXPECT_EQ(inputs[1].Alias_s16, u"192.168.1.20");
    EXPECT_EQ(inputs[1].CtrlOS_u8, 1);
    EXPECT_EQ(inputs[1].Record.Description_s16, u"hot");
    EXPECT_EQ(inputs[1].Record.Second_s16, u"Desk 8");
    // Another developer's keeps its alias.
    EXPECT_TRUE(inputs[2].Online_b8);
    EXPECT_EQ(inputs[2].IP_s16, u"10.0.0.9");
    EXPECT_EQ(inputs[2].Alias_s16, u"Lab");
    EXPECT_EQ(inputs[2].CtrlOS_u8, 2);
    // Without an address: offline, and the alias stays.
    EXPECT_FALSE(inputs[3].Online_b8);
    EXPECT_EQ(inputs[3].IP_s16, u"");
    EXPECT_EQ(inputs[3].Alias_s16, u"Front");
}

TEST(TouchInputs, ACountOf0GivesNoInputs) {
    EXPECT_TRUE(console::touch::decodeTouchInputs(0, encoded({kOwn})).empty());
    EXPECT_TRUE(console::touch::decodeTouchInputs(-3, encoded({kOwn})).empty());
}

TEST(TouchInputs, ATruncatedSharerKeepsTheOnesBefore) {
    auto data = encoded({kOwn, kOther});
    const size_t firstEnd = encoded({kOwn}).size();
    for (const size_t cut : {firstEnd + 5, firstEnd + 24 + 3, data.size() - 1}) {
        const std::vector<uint8_t> part(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(cut));
        const auto inputs = console::touch::decodeTouchInputs(2, part);
        ASSERT_EQ(inputs.size(), 1u) << cut;
        EXPECT_EQ(inputs[0].Record.ID_s16, u"dt-8");
    }
    // A count above the sharers sent reads the ones there are.
    EXPECT_EQ(console::touch::decodeTouchInputs(9, data).size(), 2u);
}

namespace {

std::vector<uint8_t> inputsMessage(const std::vector<Sharer>& sharers, int16_t stopEditTime) {
    const auto body = sharers.empty() ? std::vector<uint8_t>() : encoded(sharers);
    auto head = makeHead(1, 204, kComponentControlServer, kComponentTouchConsole,
                         static_cast<uint32_t>(kMessageHeadSize + body.size()));
    head.Value_n16 = stopEditTime;
    head.Value_n32 = static_cast<int32_t>(sharers.size());
    auto bytes = head.bytes();
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

std::vector<std::vector<uint8_t>> modifies(const LinkedWindow& rig) {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& m : rig.server.received())
        if (const auto h = RMessageHead_Head::read(m); h && h->MainType_e8 == 2 && h->SubType_e16 == 541)
            out.push_back(m);
    return out;
}

}  // namespace

TEST(TouchInputsInTheWindow, TheListsStopEditTimeIsShownAndIsWhatAModifyComparesWith) {
    LinkedWindow rig;
    ASSERT_TRUE(rig.open());
    auto& sources = rig.window->Sources();
    auto* box = sources.Desktops_StopEditTime_NumberBox_tc;
    const Sharer named{11, 0, 0, {192, 168, 1, 21}, u"dt-11", u"Desk 11", u"Desk", u""};
    ASSERT_TRUE(rig.server.push(inputsMessage({named}, 45)));
    ASSERT_TRUE(testsupport::waitDelivering([&] { return sources.Inputs()->ItemCount_n32p() == 1; }, 20s));
    EXPECT_EQ(box->value(), 45);
    sources.Inputs()->SetItemIndex_n32p(0);
    ASSERT_EQ(sources.Name_Desktops_Edit_tc->text(), QStringLiteral("Desk"));
    EXPECT_EQ(box->value(), 45);
    sources.Modify_Desktops_Button_tc->click();  // the host's own time: nothing changed
    // The time the console started with is a change against the host's.
    box->setValue(30);
    sources.Modify_Desktops_Button_tc->click();
    ASSERT_TRUE(testsupport::waitFor([&] { return !modifies(rig).empty(); }, 20s)) << "no modify reached the host";
    const auto sent = modifies(rig);
    ASSERT_EQ(sent.size(), 1u) << "the unchanged modify went too";
    const auto head = RMessageHead_Head::read(sent[0]);
    EXPECT_EQ(head->Value_n16, 30);
    EXPECT_EQ(head->Sender_e16, kComponentTouchConsole);
    EXPECT_EQ(rig.window->StopEditTime(), 30u);
}

TEST(TouchInputsInTheWindow, ACountOf0ClearsTheListAndHidesOnlyTheStopEditTime) {
    LinkedWindow rig;
    ASSERT_TRUE(rig.open());
    auto& sources = rig.window->Sources();
    auto* strip = rig.window->Form().Desktops_Functions_Panel_tc;
    ASSERT_TRUE(rig.server.push(inputsMessage({kOwn, kOther}, 45)));
    ASSERT_TRUE(testsupport::waitDelivering([&] { return sources.Inputs()->ItemCount_n32p() == 2; }, 20s));
    sources.Inputs()->SetItemIndex_n32p(0);
    ASSERT_TRUE(sources.Desktops_StopEditTime_NumberBox_tc->Visible());
    ASSERT_TRUE(rig.server.push(inputsMessage({}, 50)));
    EXPECT_TRUE(testsupport::waitDelivering([&] { return sources.Inputs()->ItemCount_n32p() == 0; }, 20s));
    EXPECT_FALSE(sources.Desktops_StopEditTime_NumberBox_tc->Visible());
    EXPECT_TRUE(strip->isVisibleTo(strip->parentWidget())) << "the whole strip went";
    EXPECT_TRUE(sources.Name_Desktops_Edit_tc->isVisibleTo(strip));
    EXPECT_EQ(rig.window->StopEditTime(), 50u);
}
