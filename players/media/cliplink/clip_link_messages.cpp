#include "players/media/cliplink/clip_link_messages.h"

#include <cstring>

#include "common/base/bytes.h"

namespace cliplink {
namespace {

common::ByteWriter headed(uint8_t mainType, uint16_t subType, uint16_t receiver, size_t size, uint8_t ack = 0,
                          uint8_t kind = 0, int16_t value16 = 0) {
    RMessageHead_Head head = makeHead(mainType, subType, kComponentMediaPlayer, receiver,
                                      static_cast<uint32_t>(size), kVersionServerAndPlayers);
    head.ACK_b8 = ack;
    head.Head_r.Kind_u8 = kind;
    head.Value_n16 = value16;
    common::ByteWriter w;
    head.writeTo(w);
    return w;
}

}  // namespace

std::vector<uint8_t> heartbeatBytes(const RRuqo_HeartMsg& beat, uint8_t volume, uint16_t receiver) {
    auto w = headed(kMainForward, kHeartbeatSubType, receiver, kHeartbeatSize, 0, 0, volume);
    w.u64(beat.PlayerHWND_u64);
    w.u64(beat.UserData_u64);
    w.i64(beat.MediaHandle_n64);
    w.u64(beat.ID_Viewer_u64);
    return w.take();
}

std::vector<uint8_t> registrationBytes(uint64_t formWindow, uint64_t viewerId, std::u16string_view mediaFile,
                                       uint16_t receiver) {
    auto w = headed(kMainQuery, kRegisterSubType, receiver, 40 + countedStringSize(mediaFile), 1);
    w.u64(formWindow);
    w.u64(viewerId);
    writeCountedString(w, mediaFile);
    return w.take();
}

std::vector<uint8_t> playStatusBytes(uint64_t formWindow, uint64_t viewerId, const RClipPlayStatus& status,
                                     uint16_t receiver) {
    const uint8_t ack = receiver == kComponentSubController ? 1 : 0;
    auto w = headed(kMainQuery, kPlayStatusSubType, receiver, kPlayStatusSize, ack);
    w.u64(formWindow);
    w.u64(viewerId);
    w.i64(status.durationMs);
    w.i64(status.positionMs);
    uint32_t speedBits;
    std::memcpy(&speedBits, &status.speed, 4);
    w.u32(speedBits);
    w.i32(status.state);
    w.u8(status.sound ? 1 : 0);
    w.u8(status.volume);
    return w.take();
}

std::vector<uint8_t> volumeReportBytes(uint64_t viewerId, bool sound, uint8_t volume) {
    auto w = headed(kMainQuery, kPlayStatusSubType, kComponentSubController, kVolumeReportSize, 1, sound ? 1 : 0);
    w.u64(viewerId);
    w.u8(volume);
    return w.take();
}

std::vector<uint8_t> quitNoticeBytes(uint64_t controllerId, uint64_t formWindow, uint64_t viewerId,
                                     uint16_t receiver) {
    auto w = headed(kMainCommand, kQuitNoticeSubType, receiver, kQuitNoticeSize);
    w.u64(controllerId);
    w.u64(formWindow);
    w.u64(viewerId);
    return w.take();
}

std::optional<SubControllerIds> readSubControllerAnswer(std::span<const uint8_t> answer) {
    if (answer.size() != kSubControllerAnswerSize) return std::nullopt;
    common::ByteReader r(answer.subspan(24));
    SubControllerIds ids;
    ids.playHandle = r.u64();
    r.u64();
    ids.controllerId = r.u64();
    return ids;
}

std::optional<uint64_t> readControlServerAnswer(std::span<const uint8_t> answer) {
    if (answer.size() != kControlServerAnswerSize) return std::nullopt;
    common::ByteReader r(answer.subspan(24));
    return r.u64();
}

std::optional<EStatusAnswer> readStatusAnswer(std::span<const uint8_t> answer) {
    if (answer.size() != kMessageHeadSize) return std::nullopt;
    const auto head = RMessageHead_Head::read(answer);
    const bool accepted = head && head->SubType_e16 == kPlayStatusSubType && head->Value_n16 >= 0;
    return accepted ? EStatusAnswer::Accepted : EStatusAnswer::Refused;
}

}  // namespace cliplink
