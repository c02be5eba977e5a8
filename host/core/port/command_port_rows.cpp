#include "host/core/port/command_port_rows.h"

bool runPortDelivery(platform::MessageEvent& message) {
    const RPortDelivery* delivery = message.payloadAs<RPortDelivery>();
    if (!delivery) return false;
    if (delivery->Handle_f) delivery->Handle_f(delivery->Message_r);
    return true;
}

bool CommandPortRows::addQuery(uint16_t subType, PortRow row) {
    std::lock_guard lock(mutex_);
    return queries_.emplace(subType, std::move(row)).second;
}

bool CommandPortRows::addHeartbeat(uint16_t sender, PortRow row) {
    std::lock_guard lock(mutex_);
    return heartbeats_.emplace(sender, std::move(row)).second;
}

void CommandPortRows::setLoginInfo(ELoginInfo step, std::function<void(uint16_t port)> send) {
    const auto index = static_cast<size_t>(step);
    if (index >= loginInfo_.size()) return;
    std::lock_guard lock(mutex_);
    loginInfo_[index] = std::move(send);
}

std::optional<PortRow> CommandPortRows::query(uint16_t subType) const {
    std::lock_guard lock(mutex_);
    const auto row = queries_.find(subType);
    return row == queries_.end() ? std::nullopt : std::optional(row->second);
}

std::optional<PortRow> CommandPortRows::heartbeat(uint16_t sender) const {
    std::lock_guard lock(mutex_);
    const auto row = heartbeats_.find(sender);
    return row == heartbeats_.end() ? std::nullopt : std::optional(row->second);
}

std::function<void(uint16_t port)> CommandPortRows::loginInfo(ELoginInfo step) const {
    const auto index = static_cast<size_t>(step);
    std::lock_guard lock(mutex_);
    return index < loginInfo_.size() ? loginInfo_[index] : nullptr;
}
