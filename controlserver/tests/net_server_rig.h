#pragma once
// A console server on free loopback ports with fake neighbours that record
// what reached them, a scratch host folder (its SysCfg.ini names the account
// "op" / "secret") and console-side message builders.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/base/message.h"
#include "controlserver/consoles/login_id.h"
#include "controlserver/consoles/net_server.h"
#include "controlserver/preview/range_encoder.h"
#include "host/core/depot/depot_kinds.h"
#include "host/core/depot/depot_wire.h"
#include "testsupport/loopback.h"
#include "testsupport/scratch.h"

#include <fstream>

#include "common/base/bytes.h"
#include "platform/text.h"


namespace csrvtest {

using Bytes = std::vector<uint8_t>;

struct PlayerSend {
    uint16_t kind;
    uint64_t viewer;
    Bytes message;
};

// Thread-safe records of every link call; the server calls them from its
// connection threads.
class FakeNeighbours {
public:
    netserver::Links links();

    std::atomic<bool> hostUp{true};
    netserver::HostLoginInfo host;
    std::filesystem::path depotRoot;  // the depot the sends serve; empty: where the host's login says
    std::map<uint16_t, Bytes> kept;           // set before the server runs
    std::atomic<bool> playerRegistered{true};
    std::atomic<uint64_t> rangeHandle{77};
    std::atomic<bool> previewStarts{true};
    std::atomic<bool> depotEmpty{false};
    // 2210 starts a transfer that holds its connection, as the depot's send
    // worker does, until the case ends it.
    std::atomic<bool> holdTransfers{false};
    bool endOldestTransfer();  // false when none runs
    void endTransfers();
    std::vector<Bytes> fileRequests();

    std::vector<Bytes> hostMessages();
    std::vector<PlayerSend> playerSends();
    std::vector<uint64_t> loginIds();
    std::vector<uint64_t> readyIds();
    std::vector<netserver::RangeRequest> rangeRequests();
    std::vector<uint64_t> closedRanges();
    std::vector<std::filesystem::path> sentFiles();
    std::vector<std::filesystem::path> deletedFiles();
    int calls();  // every recorded call but hostInfo, hostLoggedIn and findLoginer
    void forget(uint64_t loginId);

private:
    std::mutex mutex_;  // guards everything below
    std::vector<Bytes> hostMessages_;
    std::vector<PlayerSend> playerSends_;
    std::vector<uint64_t> logins_;
    std::set<uint64_t> current_;
    std::vector<uint64_t> ready_;
    std::vector<netserver::RangeRequest> ranges_;
    std::vector<uint64_t> closedRanges_;
    std::vector<std::filesystem::path> sentFiles_;
    std::vector<std::filesystem::path> deletedFiles_;
    std::vector<Bytes> fileRequests_;
    std::vector<TConnector_TCP*> transfers_;
    int calls_ = 0;
};

// Messages as the consoles build them.
Bytes head(uint8_t mainType, uint16_t subType, uint32_t size, uint16_t sender = kComponentMultiConsole);
Bytes loginRequest(std::u16string_view user, std::u16string_view password, uint16_t sender = kComponentMultiConsole,
                   uint8_t kind = 2);
// A message of Size bytes with the login id at 24 (when it fits) and zeros after.
Bytes withLogin(uint8_t mainType, uint16_t subType, uint32_t size, uint64_t loginId,
                uint16_t sender = kComponentMultiConsole);
void putU16(Bytes& m, size_t at, uint16_t v);
void putI32(Bytes& m, size_t at, int32_t v);
void putU64(Bytes& m, size_t at, uint64_t v);
uint16_t u16At(const Bytes& m, size_t at);
uint32_t u32At(const Bytes& m, size_t at);
uint64_t u64At(const Bytes& m, size_t at);

class NetServerRig : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A connection to the console port.
    testsupport::PlainStream connect();
    // Logs in on a fresh connection; the login id, or 0.
    uint64_t login(testsupport::PlainStream& s, uint16_t sender = kComponentMultiConsole, uint8_t kind = 2);
    // The reply head and body of the next message, or nullopt.
    std::optional<Bytes> readMessage(testsupport::PlainStream& s, std::chrono::milliseconds timeout);
    // Sends a heartbeat and waits for nothing: a marker that earlier messages were read.
    std::filesystem::path hostDir() const { return scratch_.path() / "host"; }

    FakeNeighbours fakes;
    NetServerSettings settings;
    std::unique_ptr<TNetServer> server;

private:
    testsupport::ScratchDir scratch_;
};

// A server with one console logged in on `stream`.
class LoggedInRig : public NetServerRig {
protected:
    void loginNow() {
        stream = connect();
        id = login(stream);
        ASSERT_NE(id, 0u);
    }
    testsupport::PlainStream stream;
    uint64_t id = 0;
};

using namespace std::chrono_literals;


inline netserver::Links FakeNeighbours::links() {
    netserver::Links l;
    l.hostLoggedIn = [this] { return hostUp.load(); };
    l.hostInfo = [this] { return host; };
    l.sendToHost = [this](std::span<const uint8_t> m) {
        std::lock_guard lock(mutex_);
        hostMessages_.emplace_back(m.begin(), m.end());
        ++calls_;
        return static_cast<int>(m.size());
    };
    l.keptMessage = [this](uint16_t sub) {
        auto it = kept.find(sub);
        return it == kept.end() ? Bytes{} : it->second;
    };
    l.sendToPlayer = [this](uint16_t kind, uint64_t viewer, std::span<const uint8_t> m) {
        std::lock_guard lock(mutex_);
        ++calls_;
        if (!playerRegistered) return false;
        playerSends_.push_back({kind, viewer, Bytes(m.begin(), m.end())});
        return true;
    };
    l.sendPlayerListToConsoles = [this] {
        std::lock_guard lock(mutex_);
        ++calls_;
    };
    // The ids as the loginer list makes them.
    l.addLoginer = [this](const netserver::LoginerEntry&) -> std::optional<uint64_t> {
        std::lock_guard lock(mutex_);
        for (int attempt = 0; attempt < 8; ++attempt) {
            const auto id = csrv::randomLoginId();
            if (!id) break;
            if (current_.count(*id)) continue;
            logins_.push_back(*id);
            current_.insert(*id);
            return id;
        }
        return std::nullopt;
    };
    l.removeLoginer = [this](uint64_t id) { forget(id); };
    l.findLoginer = [this](uint64_t id) {
        std::lock_guard lock(mutex_);
        return current_.count(id) != 0;
    };
    l.markLoginerReady = [this](uint64_t id) {
        std::lock_guard lock(mutex_);
        ready_.push_back(id);
    };
    l.startPreview = [this](uint64_t, TConnector_TCP&, bool) {
        std::lock_guard lock(mutex_);
        ++calls_;
        return previewStarts.load();
    };
    // As the range encoder does: the grant goes out from the range itself.
    l.createRangeEncoder = [this](const netserver::RangeRequest& r, TConnector_TCP& c) {
        std::lock_guard lock(mutex_);
        ++calls_;
        ranges_.push_back(r);
        const uint64_t id = rangeHandle.load();
        if (id != 0) {
            const auto grant = controlserver::rangeGrant(r.Request, id);
            c.SendBuf_AppointSize(grant.data(), static_cast<int>(grant.size()), 3000);
        }
        return id;
    };
    l.closeRangeEncoder = [this](uint64_t handle) {
        std::lock_guard lock(mutex_);
        closedRanges_.push_back(handle);
    };
    auto count = [this] {
        std::lock_guard lock(mutex_);
        ++calls_;
        return true;
    };
    l.queueSerialPassThrough = [count](std::span<const uint8_t>) { count(); };
    l.depotFolder = [this](uint8_t type) {
        const auto root = depotRoot.empty() ? std::filesystem::path(platform::toUtf8(host.DepotPath)) : depotRoot;
        if (type >= depot::kFileTypeCount || root.empty()) return std::filesystem::path{};
        return root / depot::kDepotKinds[type].folder;
    };
    l.deleteDepotFile = [this](uint8_t, const std::filesystem::path& p) {
        std::lock_guard lock(mutex_);
        ++calls_;
        deletedFiles_.push_back(p);
        return true;
    };
    l.sendFile = [this](TConnector_TCP&, const std::filesystem::path& p, uint16_t, int64_t) {
        std::lock_guard lock(mutex_);
        ++calls_;
        sentFiles_.push_back(p);
        return true;
    };
    // The depot services close their connection where the real ones do,
    // inside the server's handler: an empty depot, a file request without
    // entries or with a kind above 8, a copy-in of a type above 4.
    l.sendMaterialDepot = [this, count](TConnector_TCP& c) {
        count();
        if (depotEmpty) c.Close(true);
        return true;
    };
    l.sendMaterialFiles = [this](TConnector_TCP& c, std::span<const uint8_t> m) {
        std::lock_guard lock(mutex_);
        ++calls_;
        fileRequests_.emplace_back(m.begin(), m.end());
        if (depot::parseFileRequest(m, depot::kConsoleRequestCountOffset).outcome !=
            depot::FileRequest::Outcome::Entries) {
            c.Close(true);
        } else if (holdTransfers) {
            c.HoldForTransfer();
            transfers_.push_back(&c);
        }
        return true;
    };
    l.sendMaterialFileList = [count](TConnector_TCP&, std::span<const uint8_t>) { return count(); };
    l.copyIntoDepot = [count](TConnector_TCP& c, std::span<const uint8_t> m) {
        constexpr size_t kCopyInHead = 35;  // login id at 24, type at 32, length at 33, path at 35
        count();
        if (m.size() > kCopyInHead && m[32] >= depot::kFileTypeCount) c.Close(true);
        return true;
    };
    l.macForAddress = [](const std::string&) { return std::string("AA-BB-CC-DD-EE-FF"); };
    return l;
}

#define FAKE_GETTER(type, name, field) \
    inline type FakeNeighbours::name() { \
        std::lock_guard lock(mutex_);  \
        return field;                  \
    }
FAKE_GETTER(std::vector<Bytes>, hostMessages, hostMessages_)
FAKE_GETTER(std::vector<PlayerSend>, playerSends, playerSends_)
FAKE_GETTER(std::vector<uint64_t>, loginIds, logins_)
FAKE_GETTER(std::vector<uint64_t>, readyIds, ready_)
FAKE_GETTER(std::vector<netserver::RangeRequest>, rangeRequests, ranges_)
FAKE_GETTER(std::vector<uint64_t>, closedRanges, closedRanges_)
FAKE_GETTER(std::vector<std::filesystem::path>, sentFiles, sentFiles_)
FAKE_GETTER(std::vector<std::filesystem::path>, deletedFiles, deletedFiles_)
FAKE_GETTER(int, calls, calls_)
FAKE_GETTER(std::vector<Bytes>, fileRequests, fileRequests_)
#undef FAKE_GETTER

inline bool FakeNeighbours::endOldestTransfer() {
    std::lock_guard lock(mutex_);
    if (transfers_.empty()) return false;
    transfers_.front()->ReleaseTransfer();
    transfers_.erase(transfers_.begin());
    return true;
}

inline void FakeNeighbours::endTransfers() {
    while (endOldestTransfer()) {
    }
}

inline void FakeNeighbours::forget(uint64_t id) {
    std::lock_guard lock(mutex_);
    current_.erase(id);
}

inline Bytes head(uint8_t mainType, uint16_t subType, uint32_t size, uint16_t sender) {
    auto h = makeHead(mainType, subType, sender, kComponentControlServer, size);
    Bytes out = h.bytes();
    out.resize(std::max<size_t>(size, kMessageHeadSize), 0);
    return out;
}

inline Bytes loginRequest(std::u16string_view user, std::u16string_view password, uint16_t sender, uint8_t kind) {
    common::ByteWriter w;
    auto h = makeHead(kMainSession, 0, sender, kComponentControlServer);
    h.Head_r.Kind_u8 = kind;
    h.ACK_b8 = 1;
    h.Session_u16 = 0;
    h.writeTo(w);
    writeCountedString(w, user);
    writeCountedString(w, password);
    w.patchU32(4, static_cast<uint32_t>(w.size()));
    return w.take();
}

inline Bytes withLogin(uint8_t mainType, uint16_t subType, uint32_t size, uint64_t loginId, uint16_t sender) {
    Bytes m = head(mainType, subType, size, sender);
    putU64(m, 24, loginId);
    return m;
}

inline void putU16(Bytes& m, size_t at, uint16_t v) {
    if (at + 2 > m.size()) return;
    m[at] = static_cast<uint8_t>(v);
    m[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void putI32(Bytes& m, size_t at, int32_t v) {
    if (at + 4 > m.size()) return;
    for (int i = 0; i < 4; ++i) m[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
}
inline void putU64(Bytes& m, size_t at, uint64_t v) {
    if (at + 8 > m.size()) return;
    for (int i = 0; i < 8; ++i) m[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint16_t u16At(const Bytes& m, size_t at) { return at + 2 <= m.size() ? uint16_t(m[at] | m[at + 1] << 8) : 0; }
inline uint32_t u32At(const Bytes& m, size_t at) {
    return at + 4 <= m.size() ? uint32_t(m[at]) | uint32_t(m[at + 1]) << 8 | uint32_t(m[at + 2]) << 16 |
                                    uint32_t(m[at + 3]) << 24
                              : 0;
}
inline uint64_t u64At(const Bytes& m, size_t at) {
    return at + 8 <= m.size() ? uint64_t(u32At(m, at)) | uint64_t(u32At(m, at + 4)) << 32 : 0;
}

inline void NetServerRig::SetUp() {
    const auto dir = hostDir();
    std::filesystem::create_directories(dir / "Config");
    std::filesystem::create_directories(dir / "System" / "VPCase");
    std::filesystem::create_directories(dir / "MaterialFiles" / "Video");
    std::ofstream(dir / "Config" / "SysCfg.ini") << "[USER]\nDEFAULTNAME=op\nDEFAULTPASSWORD=secret\n";
    auto& h = fakes.host;
    h.HostID_u64 = 0x1122334455667788ull;
    h.DesktopRect = {0, 0, 3840, 2160};
    h.LimitWallRect = {0, 0, 1920, 1080};
    h.LimitShown_b8 = true;
    h.AppKind_u8 = 3;
    h.DktKind_u8 = 4;
    h.RegDevKind_u8 = 5;
    h.HideSplitLine_b8 = true;
    h.CaseCycling_b8 = true;
    h.CaseCycleKind_u8 = 6;
    h.ViewerColor_n32 = 0x123456;
    h.WallColor_n32 = 0x654321;
    h.LanguageKind_n32 = 2;
    h.CurrentLanguageID_u32 = 2052;
    h.Version = u"1.2.3";
    h.EXEFile = platform::toUtf16((dir / "wallhost").string());
    h.SystemPath = platform::toUtf16((dir / "System").string());
    h.DepotPath = platform::toUtf16((dir / "MaterialFiles").string());
    h.WEBListFile = u"";
    h.CaseListFile = platform::toUtf16((dir / "System" / "VPCase" / "CaseInfo.ifm").string());
    h.ViewerCycleTeamsPath = u"teams";
    settings.consolePort = testsupport::freeTcpPort();
    settings.externalTcpPort = testsupport::freeTcpPort();
    settings.externalUdpPort = testsupport::freeUdpPort();
    settings.serialCaseCall = false;
    settings.sweepPeriod = 200ms;
}

inline void NetServerRig::TearDown() {
    fakes.endTransfers();  // before the connections go with the server
    server.reset();
}

inline testsupport::PlainStream NetServerRig::connect() {
    if (!server) {
        server = std::make_unique<TNetServer>(settings, fakes.links());
        EXPECT_TRUE(server->Open());
    }
    return testsupport::PlainStream::connectTo(settings.consolePort);
}

inline std::optional<Bytes> NetServerRig::readMessage(testsupport::PlainStream& s, std::chrono::milliseconds timeout) {
    auto h = s.readExactly(kMessageHeadSize, timeout);
    if (!h) return std::nullopt;
    const uint32_t size = u32At(*h, 4);
    if (size <= kMessageHeadSize) return h;
    auto body = s.readExactly(size - kMessageHeadSize, timeout);
    if (!body) return std::nullopt;
    h->insert(h->end(), body->begin(), body->end());
    return h;
}

inline uint64_t NetServerRig::login(testsupport::PlainStream& s, uint16_t sender, uint8_t kind) {
    if (!s.sendAll(loginRequest(u"op", u"secret", sender, kind))) return 0;
    auto reply = readMessage(s, 3s);
    if (!reply || u16At(*reply, 10) != 1) return 0;
    const bool full = sender == kComponentMultiConsole && (kind == 1 || kind == 2);
    return u64At(*reply, full ? 32 : 24);
}

}  // namespace csrvtest
