#pragma once
// The control server's door for the consoles: TCP 32123. It frames the byte
// stream by the 24-byte message head, logs consoles in against the wall's
// user account, answers the queries it can answer itself, forwards wall
// commands to the host, steers players, grants remote views and remote input,
// starts preview streams and hands file requests to the depot's file service.
//
// Every request but the login needs an accepted login: the login connection
// itself, or a side connection (query, file, preview, remote view) that
// presents a current login id at byte 24. The external control ports and the
// serial case-call reader are owned here too (external_control.h).
#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/base/message.h"
#include "common/net/tcp_server.h"
#include "common/net/udp_client.h"
#include "controlserver/consoles/net_server_links.h"
#include "platform/log.h"

class TExternalControl;

struct NetServerSettings {
    uint16_t consolePort = 32123;
    uint16_t externalTcpPort = 12521;
    uint16_t externalUdpPort = 12521;
    uint16_t shareReceiverPort = 34543;  // shared-desktop input goes to the receiver
    int eventThreads = 4;
    // How often silent connections are closed; their time-outs are whole seconds.
    std::chrono::milliseconds sweepPeriod{1000};
    // The serial case-call reader; off in tests that have no serial line.
    bool serialCaseCall = true;
    std::string serialDevicePattern = "/dev/ttyS{n}";
    // A message whose Size_u32 is larger closes its connection.
    uint32_t maxMessageSize = 4u << 20;
    // An upload announcing more closes its connection.
    int64_t maxUploadSize = int64_t{8} << 30;
    // Whole requests that may wait, in order, while a transfer owns their
    // connection; one more closes it.
    size_t maxRequestsBehindTransfer = 16;
};

struct NetServerStats {
    uint64_t badSign = 0;
    uint64_t oversize = 0;
    uint64_t unauthorised = 0;
    uint64_t malformed = 0;
    uint64_t loginsRefused = 0;
    uint64_t loginsAccepted = 0;
    uint64_t unwired = 0;
    uint64_t behindTransfer = 0;  // connections closed for too many waiting requests
    uint64_t probesAnswered = 0;  // the host's liveness probes
};

class TNetServer {
public:
    using Links = netserver::Links;

    TNetServer(NetServerSettings settings, netserver::Links links);
    ~TNetServer();
    TNetServer(const TNetServer&) = delete;
    TNetServer& operator=(const TNetServer&) = delete;

    // Opens the console port and the external control, starts the serial
    // reader. False when the console port could not be opened.
    bool Open();
    // Stops taking connections and reading them; the connections themselves
    // stay until the server goes, for the logins and previews that hold them.
    void Close();
    NetServerStats stats() const;
    // The case call that every external control path ends in (1-based).
    bool CallCase(int caseNumber);

private:
    // One framed message: its head and exactly Size_u32 bytes.
    struct Msg {
        RMessageHead_Head head;
        std::span<const uint8_t> data;
        std::vector<uint8_t> copy() const { return {data.begin(), data.end()}; }
    };
    // What a handler tells the framing loop.
    enum class Step { Next, StopReading, Close };
    // Where a request says which login it acts for.
    enum class LoginIdAt { Connection, Byte24 };

    struct Upload;
    struct ConnectionState {
        uint64_t loginId = 0;          // the login of the connection, or the one it presented
        bool loginConnection = false;  // the console logged in on this connection
        bool stopped = false;          // a refused request stays; the time-out ends it
        uint64_t rangeId = 0;          // a remote view granted on this connection
        std::shared_ptr<Upload> upload;
    };
    struct RangeEntry {
        uint64_t loginId = 0;
        TConnector_TCP* connector = nullptr;
    };

    void handleConnect(TConnector_TCP& c);
    void handleRead(TConnector_TCP& c);
    void handleDisconnect(TConnector_TCP& c);
    bool fillBuffer(TConnector_TCP& c, RSockRecBuffer& buffer);
    void frameMessages(TConnector_TCP& c, RSockRecBuffer& buffer);
    void waitBehindTransfer(TConnector_TCP& c, std::span<const uint8_t> held);
    Step dispatch(TConnector_TCP& c, const Msg& m);

    // Session checks.
    bool authorised(TConnector_TCP& c, const Msg& m, LoginIdAt where);
    uint64_t connectionLogin(TConnector_TCP& c);
    ConnectionState stateOf(TConnector_TCP& c);
    template <class Change>
    void changeState(TConnector_TCP& c, Change&& change) {
        std::lock_guard lock(mutex_);
        auto it = states_.find(&c);
        if (it != states_.end()) change(it->second);
    }
    template <class Change>
    void changeStats(Change&& change) {
        std::lock_guard lock(mutex_);
        change(stats_);
    }

    // MainType 0.
    Step session(TConnector_TCP& c, const Msg& m);
    Step login(TConnector_TCP& c, const Msg& m);
    bool acceptLogin(TConnector_TCP& c, const Msg& m, std::u16string_view user);
    bool checkUser(std::u16string_view user, std::u16string_view password);
    std::string macForPeer(TConnector_TCP& c);
    void sendKept(TConnector_TCP& c, uint16_t subType, uint32_t timeoutMs);
    // MainType 1.
    Step query(TConnector_TCP& c, const Msg& m);
    // MainType 2.
    Step command(TConnector_TCP& c, const Msg& m);
    Step forwardToHost(TConnector_TCP& c, const Msg& m);
    Step newViewerId(TConnector_TCP& c, const Msg& m);
    Step playerCommand(TConnector_TCP& c, const Msg& m);
    Step remoteView(TConnector_TCP& c, const Msg& m);
    void registerRange(TConnector_TCP& c, uint64_t rangeId, uint64_t loginId);
    Step closeRemoteView(TConnector_TCP& c, const Msg& m);
    Step remoteInput(TConnector_TCP& c, const Msg& m);
    Step preview(TConnector_TCP& c, const Msg& m);
    // MainType 3.
    Step fileRequest(TConnector_TCP& c, const Msg& m);
    Step deleteFile(TConnector_TCP& c, const Msg& m);
    Step sendHostFile(TConnector_TCP& c, const Msg& m);
    Step startUpload(TConnector_TCP& c, const Msg& m, RSockRecBuffer& buffer);
    void receiveUpload(TConnector_TCP& c, RSockRecBuffer& buffer, Upload& upload);
    bool openUploadFile(TConnector_TCP& c, RSockRecBuffer& buffer, Upload& upload);
    void abandonUpload(Upload& upload);

    std::optional<std::filesystem::path> depotFolder(uint8_t fileType);
    netserver::HostLoginInfo hostInfo();
    bool sendWhole(TConnector_TCP& c, std::span<const uint8_t> bytes, uint32_t timeoutMs);
    void noteUnwired(const char* link);
    bool fromLoopback(TConnector_TCP& c) const;

    NetServerSettings settings_;
    netserver::Links links_;
    platform::Log log_{"netserver"};
    // Refused logins of consoles, each a few seconds apart at most.
    platform::Log refusals_{"netserver"};

    mutable std::mutex mutex_;  // guards states_, ranges_ and stats_
    std::map<TConnector_TCP*, ConnectionState> states_;
    std::map<uint64_t, RangeEntry> ranges_;
    NetServerStats stats_;

    TClientSocket_UDP shareInput_;  // remote input for shared desktops
    std::unique_ptr<TExternalControl> external_;
    // Last, so that its threads end before anything they reach.
    std::unique_ptr<TServerSocket_TCP> server_;
};
