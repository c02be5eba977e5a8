#pragma once
// Test rig for the depot and the directory tree: a real TCP pair (a server
// connector on one side, a plain client on the other), a scratch host folder,
// and readers for what the transfers put on the wire.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "common/net/tcp_server.h"
#include "host/core/start/host_paths.h"
#include "platform/text.h"
#include "testsupport/loopback.h"
#include "testsupport/scratch.h"
#include "testsupport/wait.h"

namespace depotrig {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

inline void writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One server with one accepted connector; the test's handler gets what the client sends.
class ConnectorPair {
public:
    ConnectorPair() {
        server_.SetPort_u16p(port_);
        server_.setSweepPeriod(200ms);
        server_.OnConnect = [this](TConnector_TCP& c) {
            c.CancelHeart();
            std::lock_guard lock(mutex_);
            connector_ = &c;
        };
        server_.OnRead = [this](TConnector_TCP& c) {
            std::function<void(TConnector_TCP&)> handler;
            {
                std::lock_guard lock(mutex_);
                handler = onRead_;
            }
            if (handler) handler(c);
        };
        EXPECT_TRUE(server_.Open(2));
        client = testsupport::PlainStream::connectTo(port_);
        EXPECT_TRUE(client);
        EXPECT_TRUE(testsupport::waitFor([this] { return connector() != nullptr; }, 3s));
    }

    TConnector_TCP* connector() {
        std::lock_guard lock(mutex_);
        return connector_;
    }
    // Runs in the server's thread for every arrival of bytes.
    void onRead(std::function<void(TConnector_TCP&)> handler) {
        std::lock_guard lock(mutex_);
        onRead_ = std::move(handler);
    }
    // The handler for messages with the system's head: each whole message, as it came.
    void onMessage(std::function<void(TConnector_TCP&, std::vector<uint8_t>)> handler) {
        onRead([handler = std::move(handler)](TConnector_TCP& c) {
            std::vector<uint8_t> message(kMessageHeadSize);
            if (!c.Receive_AppointSizeData_NOCS(message.data(), kMessageHeadSize, 2000)) return;
            common::ByteReader r(message);
            r.skip(4);
            const uint32_t size = r.u32();
            if (size > kMessageHeadSize && size < (1u << 20)) {
                message.resize(size);
                if (!c.Receive_AppointSizeData_NOCS(message.data() + kMessageHeadSize, size - kMessageHeadSize, 2000))
                    return;
            }
            handler(c, std::move(message));
        });
    }

    testsupport::PlainStream client;

private:
    uint16_t port_ = testsupport::freeTcpPort();
    TServerSocket_TCP server_;
    std::mutex mutex_;  // guards connector_ and onRead_
    TConnector_TCP* connector_ = nullptr;
    std::function<void(TConnector_TCP&)> onRead_;
};

// One file of a transfer stream as the peer reads it.
struct StreamFile {
    uint8_t kind;
    std::string name;
    std::vector<uint8_t> bytes;
    bool operator==(const StreamFile&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const StreamFile& f) {
    return out << "{kind " << int(f.kind) << ", " << f.name << ", " << f.bytes.size() << " bytes}";
}

inline uint64_t u64At(const std::vector<uint8_t>& b, size_t at) {
    common::ByteReader r(b);
    r.skip(at);
    return r.u64();
}

inline std::u16string utf16At(const std::vector<uint8_t>& b) {
    std::u16string text;
    for (size_t i = 0; i + 1 < b.size(); i += 2) {
        const char16_t c = static_cast<char16_t>(b[i] | (b[i + 1] << 8));
        if (c == 0) break;
        text.push_back(c);
    }
    return text;
}

// File heads, names and bytes up to the end mark; nullopt when the stream
// breaks off or a head is malformed.
inline std::optional<std::vector<StreamFile>> readFiles(testsupport::PlainStream& client) {
    std::vector<StreamFile> files;
    for (;;) {
        const auto head = client.readExactly(16, 10s);
        if (!head) return std::nullopt;
        if ((*head)[13] == 255) {
            if ((*head)[12] != 1 || u64At(*head, 0) != 0) return std::nullopt;
            return files;
        }
        const uint16_t nameBytes = static_cast<uint16_t>((*head)[14] | ((*head)[15] << 8));
        const auto name = client.readExactly(nameBytes, 10s);
        const auto size = u64At(*head, 0);
        if (!name || (*head)[12] != 0) return std::nullopt;
        auto bytes = size == 0 ? std::optional<std::vector<uint8_t>>(std::vector<uint8_t>{})
                               : client.readExactly(size, 20s);
        if (!bytes) return std::nullopt;
        files.push_back({(*head)[13], platform::toUtf8(utf16At(*name)), std::move(*bytes)});
    }
}

// A depot file as the stream should carry it.
inline StreamFile expected(uint8_t kind, const fs::path& path) {
    return {kind, path.filename().string(), readFile(path)};
}

// A file request: head (MainType 3), 16 bytes, count at 40, entries at 44.
struct RequestEntry {
    uint32_t kind;
    std::u16string name;
};
inline std::vector<uint8_t> fileRequest(const std::vector<RequestEntry>& entries, int32_t count) {
    common::ByteWriter w;
    makeHead(kMainFile, 2210, kComponentMultiConsole, kComponentHost).writeTo(w);
    w.zeros(16);
    w.i32(count);
    for (const auto& e : entries) {
        w.u32(e.kind | (static_cast<uint32_t>(2 * e.name.size() + 2) << 16));
        for (const char16_t c : e.name) w.u16(c);
        w.u16(0);
    }
    w.patchU32(4, static_cast<uint32_t>(w.size()));
    return w.take();
}
inline std::vector<uint8_t> fileRequest(const std::vector<RequestEntry>& entries) {
    return fileRequest(entries, static_cast<int32_t>(entries.size()));
}
inline std::u16string wide(const fs::path& path) { return platform::toUtf16(path.string()); }

}  // namespace depotrig
