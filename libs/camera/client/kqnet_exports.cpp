// The client's KQNET_ exports over the one client object of the process.
#include <memory>
#include <mutex>

#include "libs/camera/client/sdk_client.h"
#include "libs/camera/include/camclient.h"
#include "libs/camera/util/logger.h"

namespace {

using camclient::CSdkClient;

// Init and Cleanup come from one thread; the other calls may come from any.
std::mutex gMutex;
int32_t gUseCount = 0;
std::shared_ptr<CSdkClient> gClient;

std::shared_ptr<CSdkClient> client() {
    std::lock_guard lock(gMutex);
    return gClient;
}

}  // namespace

extern "C" {

int32_t KQNET_Init(void) {
    CAM_INFO("KQNET_Init()");
    std::lock_guard lock(gMutex);
    if (!gClient) {
        auto made = std::make_shared<CSdkClient>();
        if (!made->start()) {
            CAM_ERR("KQNET_Init(): the client's threads did not start");
            return 0;
        }
        gClient = std::move(made);
    }
    ++gUseCount;
    return 1;
}

int32_t KQNET_Cleanup(void) {
    CAM_INFO("KQNET_Cleanup()");
    std::shared_ptr<CSdkClient> ending;
    {
        std::lock_guard lock(gMutex);
        if (--gUseCount > 0) return gUseCount;
        gUseCount = 0;
        ending.swap(gClient);
    }
    // Calls still running hold their own reference; the last one ends it.
    const bool had = ending != nullptr;
    ending.reset();
    return had ? 1 : 0;
}

int32_t KQNET_SetMsgCallBack(KQNET_MsgCallBack callback, void* user) {
    CAM_INFO("KQNET_SetMsgCallBack(%p, %p)", reinterpret_cast<void*>(callback), user);
    auto c = client();
    if (!c) return 0;
    c->setMessageCallback(callback, user);
    return 1;
}

uint32_t KQNET_Login(const char* address, uint16_t port, const char* user, const char* password) {
    auto c = client();
    const uint32_t id = c && address ? c->login(address, port, user, password) : 0;
    CAM_INFO("KQNET_Login(%s, %u, %s) ==>id: %u", address ? address : "(null)", port, user ? user : "(null)", id);
    return id;
}

int32_t KQNET_Logout(uint32_t loginId) {
    CAM_INFO("KQNET_Logout(%u)", loginId);
    auto c = client();
    if (!c) return 0;
    c->logout(loginId);
    return 1;
}

uint32_t KQNET_RealPlay(uint32_t loginId, int32_t channel, int32_t streamType, CamWindow window,
                        KQNET_DataCallBack callback, void* user) {
    auto c = client();
    const uint32_t id = c ? c->realPlay(loginId, channel, streamType, window, callback, user) : 0;
    CAM_INFO("KQNET_RealPlay(%u, %d, %d, %lu, %p, %p) ==>id: %u", loginId, channel, streamType,
             static_cast<unsigned long>(window), reinterpret_cast<void*>(callback), user, id);
    return id;
}

int32_t KQNET_StopRealPlay(uint32_t playId) {
    CAM_INFO("KQNET_StopRealPlay(%u)", playId);
    if (auto c = client()) c->stopRealPlay(playId);
    return 1;
}

int32_t KQNET_Volume(uint32_t playId, int32_t volume) {
    CAM_INFO("KQNET_Volume(%u, %d)", playId, volume);
    auto c = client();
    return c && c->volume(playId, volume) ? 1 : 0;
}

int32_t KQNET_CaptureImg(uint32_t playId, const char* path) {
    CAM_INFO("KQNET_CaptureImg(%u, %s)", playId, path ? path : "(null)");
    auto c = client();
    return c && c->captureImage(playId, path) ? 1 : 0;
}

}  // extern "C"
