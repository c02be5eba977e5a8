// The host's datagrams as tickerband's listener takes them: every command,
// and what is dropped before it reaches the titles.
#include "players/small/tickerband/ticker_command.h"

#include <gtest/gtest.h>

#include "common/base/message.h"

namespace {

using namespace ticker;
using common::RScrollTitle_Info;

// The title that the accepted rows must give back. Its id of 42 is also the one the table expects
// for them.
RScrollTitle_Info sample() {
    RScrollTitle_Info t;
    t.Act_r = {42, 1, 4, 1, 0, {0, 0, 800, 100}};
    t.Font_r.Name_pc16 = u"DejaVu Sans";
    t.Title_pc16 = u"hello";
    return t;
}

// Works on a copy, so the shared datagram stays whole for the other rows. at() throws when a row
// names a byte past the end.
std::vector<uint8_t> with(std::vector<uint8_t> d, size_t at, uint8_t v) {
    d.at(at) = v;
    return d;
}

// One row: a datagram and what must become of it. A dropped one has no command, and its id is then
// not looked at.
struct ParseCase {
    const char* name;
    std::vector<uint8_t> datagram;
    std::optional<ETickerCommand> command;
    ETickerDrop drop;
    uint32_t id;
};

class TickerDatagrams : public ::testing::TestWithParam<ParseCase> {};

TEST_P(TickerDatagrams, AreTakenOrDropped) {
    const auto& c = GetParam();
    const auto parsed = parseTickerDatagram(c.datagram);
    // Checked for accepted rows too, where it has to be None.
    EXPECT_EQ(parsed.drop, c.drop);
    ASSERT_EQ(parsed.command.has_value(), c.command.has_value());
    if (!parsed.command) return;
    EXPECT_EQ(parsed.command->command, *c.command);
    EXPECT_EQ(parsed.command->id, c.id);
    // Only these two commands bring a title. Close, ToFront and End must leave it empty.
    const bool carries = *c.command == ETickerCommand::Create || *c.command == ETickerCommand::Update;
    EXPECT_EQ(parsed.command->title.has_value(), carries);
    if (carries) {
        auto title = *parsed.command->title;
        // The area is taken out of the comparison, because the LargestArea row has another one
        // than sample(). Every other field must come through unchanged.
        title.Act_r.Area_r = sample().Act_r.Area_r;
        EXPECT_EQ(title, sample());
    }
}

// A valid create datagram from which the damaged rows are made, mostly by changing one byte or
// cutting it short, so that a drop has a single cause. Its head is 24 bytes long, hence the row
// that keeps 23.
const auto k951 = common::titleCommand(common::kSubTitleCreate, sample());

// Changes nothing but the area, so that a drop can only come from its edges or its size.
std::vector<uint8_t> withArea(common::TRect area) {
    auto t = sample();
    t.Act_r.Area_r = area;
    return common::titleCommand(common::kSubTitleCreate, t);
}
// Sent as an update, which shows that the bounds hold for changes to a title as well as for new
// ones.
std::vector<uint8_t> withPoints(uint16_t points) {
    auto t = sample();
    t.Font_r.Head_r.Size_u16 = points;
    return common::titleCommand(common::kSubTitleModify, t);
}

// The area rows sit at the limits. From -10000 to 6385 is 16385 pixels, one too many, while
// LargestArea is 16384 both ways, from -32767 to -16383 and from 16383 to 32767, and is taken. The
// width from INT32_MIN to INT32_MAX does not fit in 32 bits, so it must be refused without
// wrapping to a small number.
INSTANTIATE_TEST_SUITE_P(
    Commands, TickerDatagrams,
    ::testing::Values(
        ParseCase{"Create", k951, ETickerCommand::Create, ETickerDrop::None, 42},
        ParseCase{"Update", common::titleCommand(common::kSubTitleModify, sample()), ETickerCommand::Update,
                  ETickerDrop::None, 42},
        ParseCase{"CloseOne", common::tickerCommand(common::kSubTitleClose, 7), ETickerCommand::Close,
                  ETickerDrop::None, 7},
        ParseCase{"CloseAll", common::tickerCommand(common::kSubTitleClose, 0xFFFFFFFF), ETickerCommand::Close,
                  ETickerDrop::None, 0xFFFFFFFF},
        ParseCase{"ToFront", common::tickerCommand(common::kSubTitleToFront), ETickerCommand::ToFront,
                  ETickerDrop::None, 0},
        ParseCase{"End", common::tickerCommand(common::kSubTickerEnd), ETickerCommand::End, ETickerDrop::None, 0},
        ParseCase{"HeadOneShort", std::vector<uint8_t>(k951.begin(), k951.begin() + 23), std::nullopt,
                  ETickerDrop::Short, 0},
        ParseCase{"WrongSign", with(k951, 0, 0x58), std::nullopt, ETickerDrop::WrongSign, 0},
        ParseCase{"MainTypeOne", with(k951, 9, 1), std::nullopt, ETickerDrop::WrongMainType, 0},
        ParseCase{"OtherSubType", with(k951, 11, 0x04), std::nullopt, ETickerDrop::OtherSubType, 0},
        ParseCase{"RecordCutByOneByte", std::vector<uint8_t>(k951.begin(), k951.end() - 1), std::nullopt,
                  ETickerDrop::BadRecord, 0},
        ParseCase{"SizeFieldCutsTheRecord", with(k951, 4, static_cast<uint8_t>(k951.size() - 1)), std::nullopt,
                  ETickerDrop::BadRecord, 0},
        ParseCase{"FontLengthPastTheEnd", with(with(k951, 56, 0xFF), 57, 0xFF), std::nullopt, ETickerDrop::BadRecord, 0},
        ParseCase{"TextLengthPastTheEnd", with(k951, k951.size() - 14, 0xFF), std::nullopt, ETickerDrop::BadRecord, 0},
        ParseCase{"AreaOfTheWholeIntRange", withArea({INT32_MIN, 0, INT32_MAX, 100}), std::nullopt,
                  ETickerDrop::OutOfBounds, 0},
        ParseCase{"AreaEdgePastTheDesktop", withArea({0, 0, 32768, 100}), std::nullopt, ETickerDrop::OutOfBounds, 0},
        ParseCase{"AreaWiderThanAnyWall", withArea({-10000, 0, 6385, 100}), std::nullopt, ETickerDrop::OutOfBounds, 0},
        ParseCase{"AreaTurnedOver", withArea({800, 0, 0, 100}), std::nullopt, ETickerDrop::OutOfBounds, 0},
        ParseCase{"FontOf501Points", withPoints(501), std::nullopt, ETickerDrop::OutOfBounds, 0},
        ParseCase{"LargestArea", withArea({-32767, 16383, -16383, 32767}), ETickerCommand::Create, ETickerDrop::None,
                  42}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
