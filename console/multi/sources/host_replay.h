#pragma once
// The replay of a host's cached lists when it becomes current: every cached
// message is copied under the host manager's lock (the link threads replace
// the caches under it) and posted to the main window as a host message with
// LParam kReplayLParam. Each post owns its copy, so the caches stay as they
// are and a cache replaced meanwhile does not touch a message still queued.
#include <QObject>

#include <array>
#include <cstdint>
#include <vector>

#include "console/multi/zrpw_info.h"

namespace console {

class TZRPWManager;

// The order the window takes the lists in: cases and cycles first, the
// viewers before the cameras, the players last.
constexpr std::array<uint16_t, 11> kReplayOrder = {202, 203, 204, 206, 207, 208, 212, 250, 252, 253, 218};

// The host's cached messages in replay order, copied under one lock.
std::vector<std::vector<uint8_t>> replayCopies(const TZRPWManager& hosts, const RZRPWInfo& host);

// Posts each copy as message 2124 to target; how many were posted.
size_t ReplayCaches(const TZRPWManager& hosts, const PZRPWInfo& host, QObject* target);

}  // namespace console
