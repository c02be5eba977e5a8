// The Player_ exports: each looks its handle up and answers a stale, closed
// or made-up one with its failure result.
#include <memory>

#include "common/base/handle_table.h"
#include "libs/mediabridge/mediabridge.h"
#include "libs/mediabridge/player.h"
#include "libs/mediabridge/player_log.h"

using mediabridge::Player;

namespace {

common::HandleTable<Player>& players() {
    // Made on the first call, which C++ guards against several threads arriving at once.
    static common::HandleTable<Player> table;
    return table;
}

// The caller's shared pointer keeps the player alive to the end of its call, even when
// Player_Close removes the handle meanwhile.
std::shared_ptr<Player> find(int64_t handle) { return players().find(handle); }

}  // namespace

MEDIABRIDGE_EXPORT int64_t Player_Create(void* userData) {
    auto player = std::make_shared<Player>(userData);
    // 0 is the failure result. Without SDL audio no player is made, even for files that have no
    // sound.
    if (!player->audioReady()) return 0;
    const int64_t handle = players().add(player);
    // The handle exists only once the table has taken the player, so it cannot be a constructor
    // argument.
    player->setHandle(handle);
    return handle;
}

MEDIABRIDGE_EXPORT void Player_Close(int64_t handle) {
    const auto player = find(handle);
    if (!player) return;
    // A callback closing its own player would wait for its own thread.
    if (player->onPlayerThread()) {
        mediabridge::playerLog().error("Player_Close from the player's own callback refused");
        return;
    }
    // Removed first, so new calls no longer find the player while close waits for its threads. The
    // object itself goes with the last shared pointer.
    players().remove(handle);
    player->close();
}

MEDIABRIDGE_EXPORT void Player_SetDecodecMode(int64_t handle, int32_t useHardware, int32_t window) {
    // Read when play opens the decoder, so it has to be called before Player_Play to matter for
    // that file.
    if (const auto player = find(handle)) player->setDecodeMode(useHardware != 0, window);
}

MEDIABRIDGE_EXPORT void Player_SetDataCallback(int64_t handle, MediabridgeFrameCallback callback) {
    if (const auto player = find(handle)) player->setFrameCallback(callback);
}

MEDIABRIDGE_EXPORT void Player_SetStatusCallback(int64_t handle, MediabridgeStatusCallback callback) {
    if (const auto player = find(handle)) player->setStatusCallback(callback);
}

MEDIABRIDGE_EXPORT void Player_SetHWDataCallback(int64_t handle, int32_t flag) {
    if (const auto player = find(handle)) player->setHardwareFramesToCallback(flag != 0);
}

MEDIABRIDGE_EXPORT void Player_SetHWFailToSoft(int64_t handle, int32_t flag) {
    if (const auto player = find(handle)) player->setHardwareFailToSoftware(flag != 0);
}

MEDIABRIDGE_EXPORT void Player_SetEnableToYUV420(int64_t handle) {
    // Works only after a successful Player_Play, since the converter needs the picture's size and
    // format.
    if (const auto player = find(handle)) player->enableToYuv420();
}

MEDIABRIDGE_EXPORT void Player_SetScaleMode(int64_t handle, int32_t mode) {
    if (const auto player = find(handle)) player->setScaleMode(mode);
}

MEDIABRIDGE_EXPORT void Player_SetVolume(int64_t handle, int32_t volume) {
    // The player starts at volume 0 and is silent until this is called. Any value is stored; the
    // limits are applied at mixing.
    if (const auto player = find(handle)) player->setVolume(volume);
}

// Here the handle is the second argument, not the first.
MEDIABRIDGE_EXPORT void Player_SetSpeed(float speed, int64_t handle) {
    if (const auto player = find(handle)) player->setSpeed(speed);
}

MEDIABRIDGE_EXPORT int32_t Player_Play(int64_t handle, const char* url) {
    const auto player = find(handle);
    // An unknown handle gives the same result as a URL that cannot be opened.
    return player ? player->play(url) : mediabridge::kPlayCannotOpen;
}

MEDIABRIDGE_EXPORT void Player_Pause(int64_t handle, uint8_t pause) {
    if (const auto player = find(handle)) player->pause(pause != 0);
}

MEDIABRIDGE_EXPORT void Player_Restart(int64_t handle) {
    // Continues after a pause; it does not go back to the beginning.
    if (const auto player = find(handle)) player->restart();
}

MEDIABRIDGE_EXPORT void Player_Seek(int64_t handle, int64_t positionMs) {
    if (const auto player = find(handle)) player->seek(positionMs);
}

MEDIABRIDGE_EXPORT int64_t Player_GetDuration(int64_t handle) {
    const auto player = find(handle);
    // 0 also stands for a stream of unknown length or a player with nothing open.
    return player ? player->durationMs() : 0;
}

MEDIABRIDGE_EXPORT int64_t Player_GetPos(int64_t handle) {
    const auto player = find(handle);
    return player ? player->positionMs() : 0;
}

MEDIABRIDGE_EXPORT int32_t Player_GetFrameRate(int64_t handle) {
    const auto player = find(handle);
    // Before the first play this is the default of 25; 0 means the handle is unknown.
    return player ? player->frameRate() : 0;
}

MEDIABRIDGE_EXPORT void Player_GetPicSize(int64_t handle, int32_t* width, int32_t* height) {
    if (!width || !height) return;
    *width = 0;
    *height = 0;
    // picSize leaves the values alone when nothing is open, so the zeros written above are the
    // answer then.
    if (const auto player = find(handle)) player->picSize(width, height);
}

MEDIABRIDGE_EXPORT int32_t Player_GetPlayStatus(void) { return 0; }
