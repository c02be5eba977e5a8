#pragma once
// One datagram on tickerband's port as the host sends it: the head (sign,
// MainType 2, a size no larger than the datagram) and, for 951 and 952, the
// title record at offset 24. Anything else is dropped before it reaches the
// titles.
#include <cstdint>
#include <optional>
#include <span>

#include "common/base/title_record.h"

namespace ticker {

enum class ETickerCommand { End, Create, Update, Close, ToFront };

struct RTickerCommand {
    ETickerCommand command = ETickerCommand::End;
    uint32_t id = 0;                              // Close: 0 and 0xFFFFFFFF close all
    std::optional<common::RScrollTitle_Info> title;  // Create and Update
};

// OutOfBounds: a whole record whose area or font size no wall shows
// (common::titleOutOfBounds), refused before any window is made for it.
enum class ETickerDrop { None, Short, WrongSign, WrongMainType, OtherSubType, BadRecord, OutOfBounds };

struct TickerParse {
    std::optional<RTickerCommand> command;
    ETickerDrop drop = ETickerDrop::None;
    const char* why = nullptr;  // OutOfBounds: what is out of bounds
};

TickerParse parseTickerDatagram(std::span<const uint8_t> datagram);

}  // namespace ticker
