#pragma once
// What the LED clock and the weather panel proxies share: each steers one
// small program on the wall, which the host starts through the launcher, and
// reaches it at the UDP address its heartbeats come from. Until the first
// heartbeat the address is unknown and commands go nowhere. The proxy's state
// (shown, opacity, position ...) is a small record file with no head, which
// is also what the programs report and the host relays to its two peers.
#include <netinet/in.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "common/base/bytes.h"
#include "common/base/rect.h"
#include "common/net/udp_client.h"
#include "host/contents/player_launcher.h"

namespace contents {

// A position the program was never given; it then places itself.
constexpr int32_t kPositionNotSet = 0x7FFFFFFE;
constexpr uint16_t kSubControllerPort = 12321;
constexpr uint16_t kControlServerPort = 12421;

// Sends a message to a local peer by its port (12321 or 12421); the command
// port sends only while that peer is logged in. The bytes sent, or -1.
using PeerSend = std::function<int32_t(uint16_t port, std::span<const uint8_t> message)>;

// The command line's placement fields: "X,Y;L,T,R,B;".
std::string placementFields(int32_t x, int32_t y, const common::TRect& limit);

// Reads the record file over what the record holds (a shorter file overwrites
// only its own bytes; a missing one leaves the defaults), making the folder
// when it is missing.
void loadRecordFile(const std::filesystem::path& file, std::span<uint8_t> record);
// Writes the record whole (temporary file, then rename); false when it could not.
bool saveRecordFile(const std::filesystem::path& file, std::span<const uint8_t> record);

// The start of both programs' status after the head, as the host relays it
// too: shown (u8), opacity (u8), position (two i32).
void writeShownState(common::ByteWriter& w, bool opened, uint8_t alpha, common::TPoint position);
void readShownState(common::ByteReader& r, bool& opened, uint8_t& alpha, common::TPoint& position);

// A status as the host relays it to its peers: head MainType 1, Sender 30006,
// Receiver 30007, then the body.
std::vector<uint8_t> relayedStatus(uint16_t subType, std::span<const uint8_t> body);

// A proxy's state record in its file: changed on the main thread, read also
// by the command port's thread (the login information), so under a lock.
template <typename Record>
class TStateRecord {
public:
    explicit TStateRecord(std::filesystem::path file) : file_(std::move(file)) {
        auto bytes = record_.bytes();
        loadRecordFile(file_, bytes);
        record_ = Record::read(bytes);
    }
    Record get() const {
        std::lock_guard lock(mutex_);
        return record_;
    }
    template <typename Change>
    void change(Change&& apply) {
        std::lock_guard lock(mutex_);
        apply(record_);
    }
    void save() const { saveRecordFile(file_, get().bytes()); }
    const std::filesystem::path& file() const { return file_; }

private:
    const std::filesystem::path file_;
    mutable std::mutex mutex_;  // guards record_
    Record record_;
};

class TDeskHelperLink {
public:
    struct Settings {
        TPlayerLauncher* launcher = nullptr;
        std::string program;        // relative to the host's folder
        uint16_t receiver = 0;      // the program's component id
        uint16_t closeSubType = 0;  // its close command
        // The program ended and no restart brought it back: it no longer shows.
        std::function<void()> gaveUp;
    };
    explicit TDeskHelperLink(Settings settings);

    // The program is watched from now on: ended or silent, it is started
    // again with this line (the launcher's restart policy), until close.
    bool start(const std::string& commandLine);
    const TPlayerKeeper& keeper() const { return keeper_; }
    // From the program's heartbeat, on the main thread.
    void setPeer(const sockaddr_in& peer);
    bool peerKnown() const { return peer_.sin_port != 0; }
    sockaddr_in peer() const { return peer_; }
    // The 24-byte head (MainType 2, Value_n16, Value_n32) and a body, to the
    // program; false when its address is not known or the send failed.
    bool send(uint16_t subType, int16_t value16, int32_t value32, std::span<const uint8_t> body = {});
    // A position command: X and Y after the head.
    bool sendPosition(uint16_t subType, common::TPoint position);
    // The close command when the address is known (then forgotten). The child
    // this run started ends after its grace either way, so a program whose
    // heartbeat never came is not left on the wall.
    void close();

private:
    const Settings settings_;
    TClientSocket_UDP socket_;
    sockaddr_in peer_{};
    RStartedChild child_;
    std::string commandLine_;
    TPlayerKeeper keeper_;
};

}  // namespace contents
