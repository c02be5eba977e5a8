#include "controlserver/start/external_control.h"

#include <string_view>
#include <vector>

#include "common/net/tcp_server.h"
#include "common/net/udp_server.h"
#include "controlserver/start/case_call.h"
#include "controlserver/start/case_call_serial.h"

using namespace std::chrono_literals;

namespace {

constexpr int32_t kUdpReceiveBuffer = 2 << 20;
constexpr int32_t kUdpSendBuffer = 64 << 10;
constexpr int kReadLimit = 64 << 10;

}  // namespace

TExternalControl::TExternalControl(ExternalControlSettings settings, ExternalControlLinks links)
    : settings_(std::move(settings)), links_(std::move(links)) {}

TExternalControl::~TExternalControl() {
    tcp_.reset();
    if (udp_) udp_->Close();
    udp_.reset();
    serial_.reset();
}

bool TExternalControl::Open() {
    bool ok = true;
    tcp_ = std::make_unique<TServerSocket_TCP>();
    tcp_->SetPort_u16p(settings_.tcpPort);
    tcp_->setSweepPeriod(settings_.sweepPeriod);
    tcp_->OnConnect = [](TConnector_TCP& c) { c.ReserveStr_s8c.clear(); };
    tcp_->OnRead = [this](TConnector_TCP& c) { readTcp(c); };
    if (!tcp_->Open(1)) {
        log_.error("external control TCP port %u does not open", settings_.tcpPort);
        ok = false;
    }
    udp_ = std::make_unique<TServerSocket_UDP>();
    udp_->SetPort_u16p(settings_.udpPort);
    udp_->OnRead_fm = [this](uint32_t, uint8_t* data, uint32_t size, sockaddr_in&) { readDatagram(data, size); };
    if (udp_->Open(true)) {
        udp_->SetReceiveBufferSize_n32p(kUdpReceiveBuffer);
        udp_->SetSendBufferSize_n32p(kUdpSendBuffer);
    } else {
        log_.error("external control UDP port %u does not open", settings_.udpPort);
        ok = false;
    }
    if (settings_.serial) {
        serial_ = std::make_unique<TCaseCallSerialReader>(
            CaseCallSerialSettings{settings_.serialDevicePattern},
            CaseCallSerialLinks{[this](int n) { call(n); }, links_.hostLoggedIn, links_.hostExeFile});
    }
    return ok;
}

// The connection's leftover text lives in its own field, so a slot reused by
// the next peer starts clean (OnConnect clears it).
void TExternalControl::readTcp(TConnector_TCP& c) {
    c.RefreshHeartTime();
    const int waiting = c.ReceiveLength();
    if (waiting <= 0) {
        c.Close();
        return;
    }
    std::vector<char> bytes(static_cast<size_t>(std::min(waiting, kReadLimit)));
    const int got = c.ReceiveBuf(bytes.data(), static_cast<int>(bytes.size()));
    if (got <= 0) {
        c.Close();
        return;
    }
    casecall::CaseCallStream stream;
    stream.setLeftover(std::move(c.ReserveStr_s8c));
    for (const int n : stream.feed(std::string_view(bytes.data(), static_cast<size_t>(got)))) call(n);
    c.ReserveStr_s8c = stream.leftover();
}

void TExternalControl::readDatagram(const uint8_t* data, uint32_t size) {
    const auto n = casecall::caseNumberOfDatagram(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!n) {
        log_.warnEvery(30s, "external control datagram of %u bytes is no case call, dropped", size);
        return;
    }
    call(*n);
}

void TExternalControl::call(int caseNumber) {
    if (caseNumber <= 0) return;  // 0, bad digits: nothing to call
    if (!links_.callCase || !links_.callCase(caseNumber))
        log_.warnEvery(30s, "case %d could not be called on the host", caseNumber);
}
