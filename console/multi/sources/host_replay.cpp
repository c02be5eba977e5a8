/*
 * Gathers a host's cached messages into owned copies while the lock is held, lets the lock go when
 * the gathering returns, and only then queues them, so no post runs under it.
 */
#include "console/multi/sources/host_replay.h"

#include "common/base/window_messages.h"
#include "console/multi/qdmx_message_manager.h"
#include "console/multi/sources/host_message_dispatch.h"
#include "console/multi/zrpw_manager.h"
#include "platform/messages.h"

namespace console {

std::vector<std::vector<uint8_t>> replayCopies(const TZRPWManager& hosts, const RZRPWInfo& host) {
    std::vector<std::vector<uint8_t>> copies;
    const auto lock = hosts.LockRecords();
    for (uint16_t subType : kReplayOrder) {
        const auto slot = msgDataSlot(subType);
        // A subtype without a slot, or with an empty one, is skipped, so the result can be shorter
        // than kReplayOrder.
        if (slot && host.MsgData_ar[*slot]) copies.push_back(*host.MsgData_ar[*slot]);
    }
    return copies;
}

size_t ReplayCaches(const TZRPWManager& hosts, const PZRPWInfo& host, QObject* target) {
    if (!host || !target) return 0;
    size_t posted = 0;
    for (auto& copy : replayCopies(hosts, *host)) {
        // A failed post is not counted and does not stop the later ones.
        if (platform::postMessage(target, kMsgConsoleHostMessage, 0, kReplayLParam,
                                  platform::makePayload(RHostMessage{std::move(copy), host})))
            ++posted;
    }
    return posted;
}

}  // namespace console
