/*
 * Keeps a set of outgoing TCP connections behind handles, so a caller goes on using the same
 * handle after the socket under it is replaced. Each connection moves through waiting, connecting
 * and up, with one due time serving the first two states. Connections are held by shared pointer,
 * so one taken out of the map lives on while another thread still uses it. One mutex covers the
 * map, the message queue and the callbacks, while each connection has its own lock for sends.
 */
#pragma once
// camlink's network object: the connections, their frames and the worker
// thread that serves them all with one epoll.
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/net/socket_util.h"
#include "libs/camera/include/camlink.h"
#include "libs/camera/link/stream_socket.h"
#include "libs/camera/util/thread.h"

namespace camlink {

constexpr uint64_t kRetryMs = 2000;
constexpr uint64_t kConnectWaitMs = 5000;
constexpr int kSendWaitMs = 2000;

// The thread is a private base, so code holding a NetLink cannot call the thread's own methods.
class NetLink : public NetObject, private camsdk::Thread {
public:
    NetLink();
    ~NetLink() override;

    void setNotify(CamLinkNotifyFn notify, void* user);
    void setDataCallback(const char tag[4], CamLinkDataFn callback, void* user);
    bool startLink();
    void stopLink();
    CamLinkHandle connect(const char* address, uint16_t port);
    void close(CamLinkHandle handle);
    int32_t send(CamLinkHandle handle, const char tag[4], const char command[4], uint32_t channel, const void* body,
                 uint32_t size);
    int32_t readMessage(CamLinkHandle* handle, char command[4], uint32_t* channel, uint8_t* buffer,
                        uint32_t capacity, uint32_t* size);
    bool peerAddress(CamLinkHandle handle, char* address, uint16_t* port);

private:
    enum class State { Waiting, Connecting, Up };
    // The mutex inside makes this type impossible to copy or move, so it is shared by pointer.
    struct Connection {
        CamLinkHandle handle = 0;
        sockaddr_in peer{};
        std::string address;
        uint16_t port = 0;
        State state = State::Waiting;
        bool everUp = false;
        uint64_t dueMs = 0;  // Waiting: next attempt; Connecting: give up
        std::mutex sendMutex;  // a send and the worker's close never overlap
        StreamSocket socket;
        std::vector<uint8_t> input;
        size_t filled = 0;
    };
    // Owns its body, so a queued message stays valid whatever later happens to the connection's
    // input buffer.
    struct Message {
        CamLinkHandle handle;
        char command[4];
        uint32_t channel;
        std::vector<uint8_t> body;
    };

    void run() override;
    void wake();
    void serve(const std::shared_ptr<Connection>& c, uint32_t events);
    void attempt(const std::shared_ptr<Connection>& c, uint64_t now);
    void breakConnection(const std::shared_ptr<Connection>& c, const char* why);
    void shut(Connection& c);
    // false when the input holds a bad frame.
    bool deliverFrames(Connection& c);
    void notify(uint32_t code, CamLinkHandle handle);

    std::mutex mutex_;  // guards what follows
    std::map<CamLinkHandle, std::shared_ptr<Connection>> connections_;
    std::vector<std::shared_ptr<Connection>> closing_;
    std::deque<Message> queue_;
    CamLinkNotifyFn notify_ = nullptr;
    void* notifyUser_ = nullptr;
    // Four bytes with no room for a terminator, so compare it by length and not as a C string.
    char dataTag_[4] = {};
    CamLinkDataFn data_ = nullptr;
    void* dataUser_ = nullptr;
    CamLinkHandle lastHandle_ = 0;

    common::net::UniqueFd epoll_;
    common::net::UniqueFd wakeFd_;
    std::atomic<bool> stopping_{false};
    bool started_ = false;
};

}  // namespace camlink
