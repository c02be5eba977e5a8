/*
 * Carries requests from cpp-httplib to TCaseRequests and the answers back. The constructor
 * registers one handler for every path and sets the socket options before start() can bind;
 * start() binds on the caller's thread, then listens on a new one. The handler copies status,
 * headers and text at once, while a file body is left to sendFile(), whose provider runs after the
 * handler has returned.
 */
#include "players/small/casecaller/case_http_server.h"

#include <httplib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>

#include "platform/log.h"
#include "platform/thread.h"
#include "players/small/casecaller/case_requests.h"

namespace casecaller {
namespace {

const platform::Log gLog("casecaller");

constexpr size_t kChunkBytes = 64 * 1024;
constexpr time_t kSocketTimeoutSeconds = 5;

// The file goes out in chunks as the client takes it; one open file per answer.
void sendFile(httplib::Response& res, const RHttpAnswer& a) {
    // Shared because the provider is kept as a copyable function and outlives this call; a stream
    // itself cannot be copied.
    auto in = std::make_shared<std::ifstream>(*a.file, std::ios::binary);
    res.set_content_provider(
        static_cast<size_t>(a.fileSize), a.contentType,
        [in](size_t offset, size_t length, httplib::DataSink& sink) {
            // The library asks again from the new offset until the size is reached: 150000 bytes
            // go out as 65536, 65536 and 18928.
            std::vector<char> buffer(std::min(length, kChunkBytes));
            // A read that hits the end leaves the stream failed, and seekg does nothing on a
            // failed stream.
            in->clear();
            in->seekg(static_cast<std::streamoff>(offset));
            in->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            const auto got = in->gcount();
            // A file cut short since it was measured ends the answer.
            if (got <= 0) return false;
            return sink.write(buffer.data(), static_cast<size_t>(got));
        });
}

}  // namespace

TCaseHttpServer::TCaseHttpServer(const TCaseRequests& requests)
    : requests_(requests), server_(std::make_unique<httplib::Server>()) {
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        try {
            const RHttpAnswer a = requests_.answer(req.method, req.target);
            res.status = a.status;
            for (const auto& [key, value] : a.headers) res.set_header(key.c_str(), value.c_str());
            if (a.file) sendFile(res, a);
            else res.set_content(a.text, a.contentType.c_str());
        } catch (const std::exception& e) {
            gLog.error("request %s %s: %s", req.method.c_str(), req.target.c_str(), e.what());
            res.status = 500;
        }
    };
    server_->Get(".*", handle);  // HEAD too
    server_->Post(".*", handle);
    server_->set_read_timeout(kSocketTimeoutSeconds, 0);
    server_->set_write_timeout(kSocketTimeoutSeconds, 0);
    // Without the library's default port sharing: a second server on the
    // port must fail, not take half of its connections.
    server_->set_socket_options([](socket_t sock) {
        // Lets a restarted program bind while connections of the last run still linger in
        // TIME_WAIT.
        const int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
}

TCaseHttpServer::~TCaseHttpServer() {
    // Stop before join: the thread stays in listen_after_bind() until the server is stopped.
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

bool TCaseHttpServer::start(uint16_t port) {
    // Assigning to a thread that is still joinable would terminate the program, so a second start
    // must not get past here.
    if (serving()) return true;
    if (!server_->bind_to_port("0.0.0.0", port)) {
        gLog.warnEvery(std::chrono::seconds(60), "HTTP port %u cannot be had (%s): trying again", port,
                       std::strerror(errno));
        return false;
    }
    thread_ = std::thread([this] {
        platform::nameCurrentThread("case-http");
        server_->listen_after_bind();
    });
    gLog.info("serving HTTP on port %u", port);
    return true;
}

}  // namespace casecaller
