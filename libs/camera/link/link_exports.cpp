// camlink's C exports: the network object behind its table of operations.
#include "libs/camera/include/camlink.h"
#include "libs/camera/link/net_link.h"
#include "libs/camera/util/logger.h"

namespace camsdk {

Logger& componentLog() {
    static Logger logger("Camlink_Wk.log", "Camlink_Err.log");
    return logger;
}

}  // namespace camsdk

namespace {

using camlink::NetLink;
NetLink* self(NetObject* o) { return static_cast<NetLink*>(o); }

const NetObjectOps kOps = {
    [](NetObject* o, CamLinkNotifyFn fn, void* user) { self(o)->setNotify(fn, user); },
    [](NetObject* o, const char tag[4], CamLinkDataFn fn, void* user) { self(o)->setDataCallback(tag, fn, user); },
    [](NetObject* o) -> int32_t { return self(o)->startLink() ? 1 : 0; },
    [](NetObject* o) { self(o)->stopLink(); },
    [](NetObject* o, const char* address, uint16_t port) { return self(o)->connect(address, port); },
    [](NetObject* o, CamLinkHandle h) { self(o)->close(h); },
    [](NetObject* o, CamLinkHandle h, const char tag[4], const char command[4], uint32_t channel, const void* body,
       uint32_t size) { return self(o)->send(h, tag, command, channel, body, size); },
    [](NetObject* o, CamLinkHandle* h, char command[4], uint32_t* channel, uint8_t* buffer, uint32_t capacity,
       uint32_t* size) { return self(o)->readMessage(h, command, channel, buffer, capacity, size); },
    [](NetObject* o, CamLinkHandle h, char* address, uint16_t* port) -> int32_t {
        return self(o)->peerAddress(h, address, port) ? 1 : 0;
    },
};

}  // namespace

extern "C" {

CAMSDK_EXPORT void CreateNetObject(NetObject** out) {
    if (!out) return;
    auto* link = new NetLink();
    link->ops = &kOps;
    *out = link;
}

CAMSDK_EXPORT void DestroyNetObject(NetObject** object) {
    if (!object || !*object) return;
    delete self(*object);
    *object = nullptr;
}

}
