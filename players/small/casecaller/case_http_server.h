#pragma once
// The HTTP side of the case caller: cpp-httplib's server, answering every
// request on its worker threads from TCaseRequests.
#include <cstdint>
#include <memory>
#include <thread>

namespace httplib {
class Server;
}

namespace casecaller {

class TCaseRequests;

class TCaseHttpServer {
public:
    explicit TCaseHttpServer(const TCaseRequests& requests);
    ~TCaseHttpServer();  // stops serving and joins the server's thread
    TCaseHttpServer(const TCaseHttpServer&) = delete;
    TCaseHttpServer& operator=(const TCaseHttpServer&) = delete;

    // Binds on every address and serves on a thread of its own; false (logged)
    // when the port cannot be had, for the caller to try again.
    bool start(uint16_t port);
    bool serving() const { return thread_.joinable(); }

private:
    const TCaseRequests& requests_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
};

}  // namespace casecaller
