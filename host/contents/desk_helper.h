#pragma once
// A proxy for one small program on the wall (the LED clock, the weather
// panel): what both do alike. The program is started with its state's
// opacity and position, steered by its link once its heartbeat told the
// address, and reports what it shows; the proxy keeps that in its record file
// and relays it to the sub-controller and the control server. Each proxy adds
// what is its own (the clock's line width, the panel's city). Main thread,
// except SendInfoTo, which the command port calls after a peer's login on its
// own thread.
#include <netinet/in.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "common/base/rect.h"
#include "host/contents/desk_helper_link.h"

namespace contents {

struct DeskHelperSettings {
    std::filesystem::path systemDir;
    TPlayerLauncher* launcher = nullptr;
    std::function<common::TRect()> limitRect;
    PeerSend sendToPeer;
};

// One program's fixed facts: where it is, where its state lives, its ids.
struct DeskHelperProgram {
    const char* program;           // relative to the host's folder
    const char* recordFile;        // relative to the system folder
    uint16_t component;
    uint16_t statusSubType;
    uint16_t close, color, alpha, position;
};

// The record's common head: shown, opacity, two idle fields and the position.
template <typename Record>
void writeRecordHead(common::ByteWriter& w, const Record& r) {
    w.u8(r.Opened_b8 ? 1 : 0);
    w.u8(r.AlphaBlend_u8);
    w.u16(r.Idle_u16);
    w.u32(r.Idle_u32);
    w.i32(r.Position_r.X);
    w.i32(r.Position_r.Y);
}

template <typename Record>
void readRecordHead(common::ByteReader& r, Record& info) {
    info.Opened_b8 = r.u8() != 0;
    info.AlphaBlend_u8 = r.u8();
    info.Idle_u16 = r.u16();
    info.Idle_u32 = r.u32();
    info.Position_r.X = r.i32();
    info.Position_r.Y = r.i32();
}

template <typename Record>
class TDeskHelper {
public:
    using Settings = DeskHelperSettings;
    virtual ~TDeskHelper() = default;

    bool SetColor(int32_t colorRef) { return record().Opened_b8 && link_.send(program_.color, 0, colorRef); }
    bool SetAlphaBlendValue(uint8_t value) { return record().Opened_b8 && link_.send(program_.alpha, value, 0); }
    bool SetPosition(common::TPoint position) {
        if (!record().Opened_b8 || !link_.peerKnown()) return false;
        info_.change([&](Record& r) { r.Position_r = position; });
        return link_.sendPosition(program_.position, position);
    }
    void SendInfoTo(uint16_t peerPort) {
        if (!settings_.sendToPeer) return;
        const auto info = record();
        std::vector<uint8_t> body;
        common::ByteWriter w(body);
        writeShownState(w, info.Opened_b8, info.AlphaBlend_u8, info.Position_r);
        writeStatusTail(w, info);
        settings_.sendToPeer(peerPort, relayedStatus(program_.statusSubType, body));
    }
    // From the program's heartbeat.
    void SetPeerAddrIn_rp(const sockaddr_in& peer) { link_.setPeer(peer); }

    bool Opened_b8p() const { return opened_; }
    std::filesystem::path file() const { return info_.file(); }

protected:
    TDeskHelper(Settings settings, const DeskHelperProgram& program)
        : settings_(std::move(settings)),
          program_(program),
          // Given up on, the program no longer shows: a console's next open starts it anew.
          link_({settings_.launcher, program.program, program.component, program.close, [this] { opened_ = false; }}),
          info_(settings_.systemDir / program.recordFile) {}

    // Starts the program with ";<leading><opacity>;X,Y;L,T,R,B;" (leading
    // ends with its own ';' when there is one); also applied on success.
    bool open(const std::string& leading, const std::function<void(Record&)>& also = {}) {
        if (opened_) return false;
        const auto info = record();
        const auto limit = settings_.limitRect ? settings_.limitRect() : common::TRect{};
        const std::string line = ";" + leading + std::to_string(info.AlphaBlend_u8) + ";" +
                                 placementFields(info.Position_r.X, info.Position_r.Y, limit);
        if (!link_.start(line)) return false;
        opened_ = true;
        info_.change([&](Record& r) {
            r.Opened_b8 = true;
            if (also) also(r);
        });
        info_.save();
        return true;
    }

    void close() {
        opened_ = false;
        info_.change([](Record& r) { r.Opened_b8 = false; });
        info_.save();
        link_.close();
        // Also before the program's address was known: no console keeps showing a closed one.
        sendInfoToBoth();
    }

    // The program's own status (its length checked): the shown state after
    // the head, and what `also` takes from the rest; relayed and saved.
    void takeStatus(std::span<const uint8_t> message, const std::function<void(Record&)>& also = {}) {
        common::ByteReader reader(message.subspan(kMessageHeadSize));
        info_.change([&](Record& r) {
            readShownState(reader, r.Opened_b8, r.AlphaBlend_u8, r.Position_r);
            if (also) also(r);
        });
        sendInfoToBoth();
        info_.save();
    }

    // What a proxy's relayed status carries after the shown state.
    virtual void writeStatusTail(common::ByteWriter&, const Record&) const {}

    void sendInfoToBoth() {
        SendInfoTo(kSubControllerPort);
        SendInfoTo(kControlServerPort);
    }

    Record record() const { return info_.get(); }

    const Settings settings_;
    const DeskHelperProgram program_;
    TDeskHelperLink link_;
    bool opened_ = false;  // started by this host run
    TStateRecord<Record> info_;
};

}  // namespace contents
