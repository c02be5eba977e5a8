#include "console/multi/controllers/controler_commands.h"

#include <bit>

#include "common/base/bytes.h"
#include "common/base/message.h"

namespace console {
namespace {

constexpr uint16_t kSubSeek = 610;
constexpr uint16_t kSubSpeed = 611;
constexpr uint16_t kSubPlay = 612;
constexpr uint16_t kSubPause = 614;
constexpr uint16_t kSubSound = 615;
constexpr uint16_t kSubPage = 517;

common::ByteWriter startCommand(uint16_t subType, uint8_t kind = 0, int16_t value = 0) {
    auto head = makeHead(kMainCommand, subType, kComponentMultiConsole, kComponentControlServer);
    head.Head_r.Kind_u8 = kind;
    head.Value_n16 = value;
    common::ByteWriter w;
    head.writeTo(w);
    return w;
}

void writeTarget(common::ByteWriter& w, const RControlerTarget& t) {
    w.u64(t.ID_u64);
    w.u64(t.PlayerHWND_u64);
    w.u64(t.WindowViewerID_u64);
}

std::vector<uint8_t> finish(common::ByteWriter& w) {
    w.patchU32(4, static_cast<uint32_t>(w.size()));
    return w.take();
}

}  // namespace

std::vector<uint8_t> mediaPlayCommand(const RControlerTarget& t, bool play) {
    auto w = startCommand(play ? kSubPlay : kSubPause);
    writeTarget(w, t);
    return finish(w);
}

std::vector<uint8_t> mediaSpeedCommand(const RControlerTarget& t, float speed) {
    auto w = startCommand(kSubSpeed);
    w.u32(std::bit_cast<uint32_t>(speed));
    writeTarget(w, t);
    return finish(w);
}

std::vector<uint8_t> mediaSeekCommand(const RControlerTarget& t, int64_t positionMs) {
    auto w = startCommand(kSubSeek);
    w.i64(positionMs);
    writeTarget(w, t);
    return finish(w);
}

std::vector<uint8_t> mediaSoundCommand(const RControlerTarget& t, bool soundOn, uint8_t volume) {
    auto w = startCommand(kSubSound, soundOn ? 1 : 0, volume);
    writeTarget(w, t);
    return finish(w);
}

bool webPageSends(EPagePhase phase, int32_t tag) {
    if (phase == EPagePhase::Press) return tag >= 1 && tag <= 6;
    return tag >= 0 && tag <= 8;
}

std::vector<uint8_t> webPageCommand(const RControlerTarget& t, EPagePhase phase, int16_t tag,
                                    std::u16string_view address) {
    auto w = startCommand(kSubPage, static_cast<uint8_t>(phase), tag);
    writeTarget(w, t);
    if (tag == 0 && phase == EPagePhase::Release) writeCountedString(w, address);
    return finish(w);
}

std::vector<uint8_t> slideCommand(const RControlerTarget& t, uint16_t subType, int16_t slideIndex) {
    auto w = startCommand(subType, 0, slideIndex);
    writeTarget(w, t);
    return finish(w);
}

}  // namespace console
