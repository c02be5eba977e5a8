#pragma once
// The client object: logins, the channels their device lists announce, the
// channels that play, and the dispatcher thread that handles the transport's
// notifications and the server's messages.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "libs/camera/client/net_cmd.h"
#include "libs/camera/include/camclient.h"
#include "libs/camera/include/camdecode.h"
#include "libs/camera/include/camlink.h"
#include "libs/camera/util/key_allocator.h"
#include "libs/camera/util/locks.h"
#include "libs/camera/util/thread.h"

namespace camclient {

constexpr uint32_t kMessageBytes = 512000;

class CNetChannel {
public:
    explicit CNetChannel(std::shared_ptr<CNetCmd> cmd);
    ~CNetChannel();
    CNetChannel(const CNetChannel&) = delete;
    CNetChannel& operator=(const CNetChannel&) = delete;

    void start();
    void stop();
    void releaseDecoder();

    std::shared_ptr<CNetCmd> cmd;
    VideoOut* videoOut = nullptr;
    std::atomic<DecodeVideo*> decoder{nullptr};
    VideoFactory* factory = nullptr;
    bool playing = false;
    std::atomic<uint64_t> bytes{0};
    uint64_t startTick = 0;
    KQNET_DataCallBack dataCallback = nullptr;
    void* dataUser = nullptr;
    uint16_t playId = 0;
};

class CSdkClient;

// Runs the client's handling of notifications, one at a time.
class Dispatcher : public camsdk::Thread {
public:
    explicit Dispatcher(CSdkClient& client) : client_(client) {}
    ~Dispatcher() override;
    void post(uint32_t code, CamLinkHandle handle);
    void stop();

private:
    void run() override;

    CSdkClient& client_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::pair<uint32_t, CamLinkHandle>> queue_;
    bool stopping_ = false;
};

// Where decoders come from: camvideo's loader, or a test's own.
using DecoderSource = VideoFactory* (*)(const uint32_t* card, int32_t soft);

class CSdkClient {
public:
    explicit CSdkClient(DecoderSource decoders = &GetDecodeVideoFactory);
    ~CSdkClient();
    // false when the transport or the dispatcher did not start.
    bool start();

    void setMessageCallback(KQNET_MsgCallBack callback, void* user);
    uint32_t login(const char* address, uint16_t port, const char* user, const char* password);
    void logout(uint32_t loginId);
    uint32_t realPlay(uint32_t loginId, int32_t channel, int32_t streamType, CamWindow window,
                      KQNET_DataCallBack callback, void* user);
    void stopRealPlay(uint32_t playId);
    bool volume(uint32_t playId, int32_t volume);
    bool captureImage(uint32_t playId, const char* path);

    // On the dispatcher thread.
    void handle(uint32_t code, CamLinkHandle handle);

private:
    static void onNotify(void* user, uint32_t code, CamLinkHandle handle);
    static void onData(void* user, CamLinkHandle handle, const char command[4], uint32_t channel,
                       const uint8_t* data, uint32_t size);
    void stream(CamLinkHandle handle, uint32_t channel, const uint8_t* data, uint32_t size);
    void event(int32_t code, uint32_t loginId, int32_t value);
    void dispatch(CamLinkHandle handle, const char command[4], uint32_t channel, uint32_t size);
    void readDeviceList(CamLinkHandle handle, const uint8_t* text, uint32_t size);
    void reopenPlaying(CamLinkHandle handle);
    std::shared_ptr<CNetCmd> loginOf(CamLinkHandle handle);
    std::shared_ptr<CNetChannel> playing(uint32_t playId);

    const DecoderSource decoders_;
    NetObject* link_ = nullptr;
    std::vector<uint8_t> message_;  // the server message being handled
    std::map<CamLinkHandle, std::shared_ptr<CNetCmd>> logins_;
    std::map<uint64_t, std::shared_ptr<CNetChannel>> channels_;  // by login << 32 | channel index
    std::map<uint16_t, std::shared_ptr<CNetChannel>> plays_;
    camsdk::RWLock lock_;  // over the three maps
    camsdk::KeyAllocator playIds_;
    std::mutex callbackMutex_;
    KQNET_MsgCallBack callback_ = nullptr;
    void* callbackUser_ = nullptr;
    Dispatcher dispatcher_;
};

}  // namespace camclient
