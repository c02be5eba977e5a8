/*
 * Translates a peer's datagram into a ClipCommandEffect: the window message to post, and possibly
 * a quit mark or a new seek target. decodeClipCommand reads the head, picks the table row that
 * fits both subtype and sender, and lets that row's decoder build the effect. Nothing is posted or
 * remembered here; the form's state comes in as facts and the caller carries out the result.
 */
#include "players/media/cliplink/clip_commands.h"

#include <algorithm>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "common/base/window_messages.h"

namespace cliplink {
namespace {

// Refers to the caller's head, datagram and facts, so it must not outlive the decode call.
struct Command {
    const RMessageHead_Head& head;
    std::span<const uint8_t> body;  // after the head
    const ClipFormFacts& facts;
    EClipPeer from;
};
using Decoder = ClipCommandEffect (*)(const Command& c);

// Single bits, so that a row's senders can be tested with a mask.
constexpr uint8_t kFromHost = 1;
constexpr uint8_t kFromOthers = 2;  // sub-controller and control server

ClipCommandEffect posting(int message, uint32_t wParam, int32_t lParam) {
    ClipCommandEffect e;
    e.post = ClipPost{message, wParam, lParam};
    return e;
}

// Clamped before the cast, so -5 becomes 0 and not a huge unsigned number; 300 becomes 100.
uint32_t clampedVolume(int16_t value) { return static_cast<uint32_t>(std::clamp<int>(value, 0, 100)); }

// Kind 0 sets the volume with the sound off; any other Kind turns the sound on at it.
ClipCommandEffect volume(const Command& c) {
    return posting(kMsgClipPlay, clampedVolume(c.head.Value_n16), c.head.Head_r.Kind_u8 == 0 ? -1 : 0);
}

ClipCommandEffect hostVolume(const Command& c) {
    if (!c.facts.audioOpen) return {};
    return volume(c);
}

ClipCommandEffect seek(const Command& c) {
    common::ByteReader r(c.body);
    const int64_t target = r.i64();
    if (r.failed()) return {};
    // A seek already pending picks the new target up when its timer fires.
    ClipCommandEffect e;
    // posting builds a whole new effect, so the target has to be stored after it.
    if (c.from == EClipPeer::ControlServer || !c.facts.seekPending) e = posting(kMsgClipPlay, 0, 4);
    e.seekTarget = target;
    return e;
}

ClipCommandEffect speed(const Command& c) {
    common::ByteReader r(c.body);
    const uint32_t bits = r.u32();
    if (r.failed()) return {};
    // The four bytes travel as raw bits in wParam, unconverted.
    return posting(kMsgClipPlay, bits, 3);
}

struct CommandRow {
    uint16_t subType;
    uint8_t from;
    Decoder decode;
};
// Subtype 615 stands twice: the host's volume needs open audio, the others' does not. For
// kMsgClipPlay, lParam selects the action: -1 and 0 volume, 1 and 2 the commands 612 and 614, 3
// speed, 4 seek.
constexpr CommandRow kCommandRows[] = {
    {600, kFromHost,
     [](const Command&) {
         auto e = posting(kMsgClipQuit, 0, 0);
         e.quit = true;
         return e;
     }},
    {602, kFromHost, [](const Command&) { return posting(kMsgClipController, 0, 0); }},
    {603, kFromHost,
     [](const Command& c) { return posting(kMsgClipController, 0, c.head.Value_n16 > 0 ? 1 : 2); }},
    {615, kFromHost, hostVolume},
    {610, kFromOthers, seek},
    {611, kFromOthers, speed},
    {612, kFromOthers, [](const Command&) { return posting(kMsgClipPlay, 0, 1); }},
    {614, kFromOthers, [](const Command&) { return posting(kMsgClipPlay, 0, 2); }},
    {615, kFromOthers, volume},
};

}  // namespace

ClipCommandEffect decodeClipCommand(EClipPeer from, std::span<const uint8_t> datagram, const ClipFormFacts& facts) {
    const auto head = RMessageHead_Head::read(datagram);
    if (!head) return {};
    const uint8_t mask = from == EClipPeer::Host ? kFromHost : kFromOthers;
    for (const auto& row : kCommandRows) {
        if (row.subType != head->SubType_e16 || !(row.from & mask)) continue;
        auto effect = row.decode(Command{*head, datagram.subspan(kMessageHeadSize), facts, from});
        // Set even when the decoder gave an empty effect, so a seek with a 3-byte body is known
        // but posts nothing.
        effect.known = true;
        return effect;
    }
    return {};
}

}  // namespace cliplink
