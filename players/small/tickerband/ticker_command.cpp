/*
 * Turns one datagram into a command, or into the reason for dropping it. The head is checked
 * first, from length and sign to main type and sub type; the title record is read and its bounds
 * tested just for the rows that carry one. Nothing is kept between calls, so the listener thread
 * can call it without a lock.
 */
#include "players/small/tickerband/ticker_command.h"

#include <algorithm>
#include <iterator>

#include "common/base/message.h"

namespace ticker {
namespace {

struct CommandRow {
    uint16_t subType;
    ETickerCommand command;
    bool carriesTitle;
};

constexpr CommandRow kCommands[] = {
    {common::kSubTickerEnd, ETickerCommand::End, false},
    {common::kSubTitleCreate, ETickerCommand::Create, true},
    {common::kSubTitleModify, ETickerCommand::Update, true},
    {common::kSubTitleClose, ETickerCommand::Close, false},
    {common::kSubTitleToFront, ETickerCommand::ToFront, false},
};

}  // namespace

TickerParse parseTickerDatagram(std::span<const uint8_t> datagram) {
    if (datagram.size() < kMessageHeadSize) return {std::nullopt, ETickerDrop::Short, nullptr};
    common::ByteReader r(datagram);
    if (r.u16() != kMessageSign) return {std::nullopt, ETickerDrop::WrongSign, nullptr};
    const auto head = RMessageHead_Head::read(datagram);
    if (!head) return {std::nullopt, ETickerDrop::Short, nullptr};
    if (head->MainType_e8 != kMainCommand) return {std::nullopt, ETickerDrop::WrongMainType, nullptr};
    const auto* row = std::find_if(std::begin(kCommands), std::end(kCommands),
                                   [&](const CommandRow& c) { return c.subType == head->SubType_e16; });
    if (row == std::end(kCommands)) return {std::nullopt, ETickerDrop::OtherSubType, nullptr};
    RTickerCommand c;
    c.command = row->command;
    c.id = static_cast<uint32_t>(head->Value_n32);
    if (row->carriesTitle) {
        // The record may not reach past what the head says the message holds.
        const size_t size = std::min<size_t>(head->Head_r.Size_u32, datagram.size());
        // The datagram's own length was checked above, so a small value here comes from the head's
        // size field. With 10, the unsigned 10 - 24 below would wrap to a huge length.
        if (size < kMessageHeadSize) return {std::nullopt, ETickerDrop::BadRecord, nullptr};
        common::ByteReader record(datagram.subspan(kMessageHeadSize, size - kMessageHeadSize));
        c.title = common::readTitleRecord(record);
        if (!c.title) return {std::nullopt, ETickerDrop::BadRecord, nullptr};
        if (const char* why = common::titleOutOfBounds(*c.title)) return {std::nullopt, ETickerDrop::OutOfBounds, why};
        // For a title the record's id counts, replacing the value taken from the head.
        c.id = c.title->Act_r.ID_u32;
    }
    return {std::move(c), ETickerDrop::None, nullptr};
}

}  // namespace ticker
