#include "common/net/tcp_server.h"

#include <algorithm>

#include "common/net/tcp_server_core.h"

using common::detail::ServerCore;

TServerSocket_TCP::TServerSocket_TCP()
    : core_(std::make_shared<ServerCore>()),
      OnConnect(core_->OnConnect),
      OnDisconnect(core_->OnDisconnect),
      OnRead(core_->OnRead) {
    core_->server = this;
}

TServerSocket_TCP::~TServerSocket_TCP() {
    core_->close();
    core_->server = nullptr;
}

bool TServerSocket_TCP::Open(int EventThreadCount_n32i, int ListenStackSize_n32i) {
    return core_->open(EventThreadCount_n32i, static_cast<uint32_t>(std::max(0, ListenStackSize_n32i)));
}

void TServerSocket_TCP::Close() { core_->close(); }

bool TServerSocket_TCP::RefreshListion() { return core_->refreshListen(); }

bool TServerSocket_TCP::Active_b8p() const { return core_->active(); }

void TServerSocket_TCP::SetActive_b8p(bool active) {
    if (active == core_->active()) return;
    if (active)
        Open(1, 0);
    else
        Close();
}

uint16_t TServerSocket_TCP::Port_u16p() const { return core_->port; }

void TServerSocket_TCP::SetPort_u16p(uint16_t port) {
    if (!core_->active()) core_->port = port;
}

int TServerSocket_TCP::ConnectorCounts_n32p() { return core_->connectorCount(); }

TConnector_TCP* TServerSocket_TCP::GetConnector(int Index_n32i) { return core_->connector(Index_n32i); }

void TServerSocket_TCP::setSweepPeriod(std::chrono::milliseconds period) {
    core_->sweepPeriodMs = static_cast<int>(std::max<int64_t>(1, period.count()));
}
