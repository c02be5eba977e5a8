/*
 * Looks up kept lists by host push or depot type, and stores each list's latest message with a
 * rising stamp, both read together under the slot's lock.
 */
#include "controlserver/consoles/loginer_lists.h"

#include "common/base/message.h"
#include "controlserver/wall/qdmx_wire.h"

namespace csrv {

const KeptListRow* keptListOfHostPush(uint16_t subType) {
    // Depot rows hold 0 here, so a push of sub type 0 must match none of them.
    for (const auto& row : kKeptLists)
        if (row.hostSubType != 0 && row.hostSubType == subType) return &row;
    return nullptr;
}

const KeptListRow* keptListOfDepotType(uint8_t fileType) {
    for (const auto& row : kKeptLists)
        if (row.depotFileType == static_cast<int8_t>(fileType)) return &row;
    return nullptr;
}

bool TKeptLists::Set(EKeptList list, std::span<const uint8_t> message) {
    if (message.size() < kMessageHeadSize) return false;
    auto copy = std::make_shared<const std::vector<uint8_t>>(
        readdressed(message, kComponentControlServer, kComponentTouchConsole));
    Slot& slot = slots_[static_cast<size_t>(list)];
    // The copy is already made, so readers wait only for the swap.
    std::lock_guard lock(slot.mutex);
    slot.message = std::move(copy);
    slot.stamp = ++lastStamp_;
    return true;
}

TKeptLists::Kept TKeptLists::Get(EKeptList list) const {
    const Slot& slot = slots_[static_cast<size_t>(list)];
    std::lock_guard lock(slot.mutex);
    return {slot.message, slot.stamp};
}

}  // namespace csrv
