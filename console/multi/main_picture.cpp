#include "console/multi/main_picture.h"

#include "common/base/window_messages.h"
#include "platform/messages.h"

namespace console {

bool TMainPictureHandOver::Offer(const QImage& picture, PZRPWInfo host) {
    if (picture.isNull() || PlayImageRefreshing_b8c.load(std::memory_order_acquire)) {
        ++dropped_;
        return false;
    }
    // Each decoded picture has pixels of its own, so sharing them is safe.
    picture_ = picture;
    PlayImageRefreshing_b8c.store(true, std::memory_order_release);
    ++posted_;
    platform::postMessage(form_, kMsgConsoleMainPicture, 0, 0,
                          platform::makePayload(RMainPictureReady{std::move(host)}));
    return true;
}

}  // namespace console
