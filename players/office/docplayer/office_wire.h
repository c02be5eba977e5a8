#pragma once
// The records docplayer sends: heartbeats, registrations, the slide report
// and the answers to the sub-controller's slide queries. Little-endian after
// the 24-byte head; version 18, session 1.
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/base/message.h"

namespace docplayer {

using Bytes = std::vector<uint8_t>;

constexpr uint16_t kComponentTextManager = 30020;
constexpr uint16_t kComponentWorkbookManager = 30021;
constexpr uint16_t kHostPort = 36963;
constexpr uint16_t kSubControllerPort = 12321;
constexpr uint16_t kControlServerPort = 12421;

// ROFFICE_HeartMsg, 48 bytes, to the host (30006) or the sub-controller (30007).
Bytes officeHeartbeat(uint8_t kind, uint16_t receiver, uint64_t viewer, uint32_t form, uint32_t userData);
// Slide-change report, 40 bytes (receiver 30007, sent to the control server's port).
Bytes slideReport(int32_t index, uint32_t form, uint64_t viewer);
// Registration 491/492 with the control server, in the layout its player
// registry reads for every kind: u64 form at 24, u64 viewer at 32, the
// document as a counted string at 40; the current index (0) in Value_n32.
Bytes documentRegistration(uint16_t subType, uint16_t sender, uint64_t form, uint64_t viewer,
                           std::u16string_view document);
// 40 bytes: u64 form at 24, u64 viewer at 32; the managers' heartbeat
// (RPPT_HeartMsg layout, MainType 9, 6004).
Bytes formAndViewer(uint8_t mainType, uint16_t subType, uint16_t sender, uint16_t receiver, uint64_t form,
                    uint64_t viewer);
// Registration 480 with the sub-controller: the form's caption as a counted string.
Bytes slideRegistrationQFW(uint64_t form, uint64_t viewer, std::u16string_view caption);
// Registration 480 with the control server: count, index and the counted slide list.
Bytes slideRegistrationBXOG(uint64_t form, uint64_t viewer, int16_t count, int32_t index, std::u16string_view list);
// Answers to 489 (the slide list as a counted string) and 490 (the index).
Bytes slideListAnswer(const RMessageHead_Head& request, std::u16string_view list);
Bytes slideIndexAnswer(const RMessageHead_Head& request, int32_t index);

}  // namespace docplayer
