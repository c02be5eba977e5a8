#pragma once
// A camera server for the tests: speaks camlink's frames over loopback TCP to
// one client at a time, records what arrives and answers through a hook. It
// can refuse (stop listening), close the client and restart on its port.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace camtest {

struct Frame {
    std::string tag;
    std::string command;
    uint32_t channel = 0;
    std::vector<uint8_t> body;
};

std::vector<uint8_t> frameBytes(const char* tag, const char* command, uint32_t channel, const void* body,
                                uint32_t size, uint32_t declaredSize);
inline std::vector<uint8_t> frameBytes(const char* tag, const char* command, uint32_t channel,
                                       const std::vector<uint8_t>& body) {
    return frameBytes(tag, command, channel, body.data(), static_cast<uint32_t>(body.size()),
                      static_cast<uint32_t>(body.size()));
}

class FakeCameraServer {
public:
    // Called on the server's thread for each frame before it is recorded.
    std::function<void(FakeCameraServer&, const Frame&)> onFrame;

    ~FakeCameraServer();
    // port 0: any free port; later starts reuse the first one.
    bool start(uint16_t port = 0);
    void stop();
    uint16_t port() const { return port_; }

    bool send(const std::vector<uint8_t>& bytes);
    bool sendFrame(const char* tag, const char* command, uint32_t channel, const std::vector<uint8_t>& body) {
        return send(frameBytes(tag, command, channel, body));
    }
    void closeClient();
    // The frame with this command arrived from index `from` on; its index in frames().
    std::optional<size_t> waitFor(const std::string& command, size_t from = 0, int timeoutMs = 10000);
    bool waitConnections(int count, int timeoutMs = 10000);
    std::vector<Frame> frames();
    int connections();
    // Connections that the client closed.
    int disconnects();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Frame> frames_;
    int connections_ = 0;
    int disconnects_ = 0;
    int listenFd_ = -1;
    int clientFd_ = -1;
    int wakeFd_ = -1;
    bool stopping_ = false;
    uint16_t port_ = 0;
    std::thread thread_;
};

}  // namespace camtest
