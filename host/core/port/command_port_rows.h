#pragma once
// The command port's rows that later parts of the host add when they are
// made: a query (MainType 1) by its SubType, a player's or helper's heartbeat
// (MainType 9, SubType 6004) by its sender, and what a part sends a local peer
// right after its login. The parts are made long after the port opens and
// live on the main thread, so the listener only finds the row and checks the
// length: the handler runs on the main thread with an owned copy, carried by
// message 2124 in arrival order with the wall commands.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>

#include "host/core/port/wall_command.h"
#include "platform/messages.h"

using PortMessageHandler = std::function<void(const RWallCommand& message)>;

// What message 2124 carries for a registered row: the copy and where it goes.
struct RPortDelivery {
    RWallCommand Message_r;
    PortMessageHandler Handle_f;
};

// Runs the row's handler when the message is a delivery; false for anything
// else (a wall command), which the caller handles as before.
bool runPortDelivery(platform::MessageEvent& message);

// What a local peer gets right after its login, in this order.
enum class ELoginInfo : uint8_t { LedClock, Weather };

struct LoginInfoStep {
    ELoginInfo step;
    std::string_view name;
};

constexpr LoginInfoStep kLoginInfoSteps[] = {
    {ELoginInfo::LedClock, "LED clock information"},
    {ELoginInfo::Weather, "weather information"},
};

struct PortRow {
    size_t minBytes;  // the whole message, head included
    PortMessageHandler handle;
};

// Filled from the main thread while the listener reads it.
class CommandPortRows {
public:
    // False (nothing changed) when the key has a row already: one part owns a message.
    bool addQuery(uint16_t subType, PortRow row);
    bool addHeartbeat(uint16_t sender, PortRow row);
    void setLoginInfo(ELoginInfo step, std::function<void(uint16_t port)> send);

    std::optional<PortRow> query(uint16_t subType) const;
    std::optional<PortRow> heartbeat(uint16_t sender) const;
    std::function<void(uint16_t port)> loginInfo(ELoginInfo step) const;

private:
    mutable std::mutex mutex_;  // guards the three below
    std::map<uint16_t, PortRow> queries_;
    std::map<uint16_t, PortRow> heartbeats_;
    std::array<std::function<void(uint16_t port)>, std::size(kLoginInfoSteps)> loginInfo_;
};
