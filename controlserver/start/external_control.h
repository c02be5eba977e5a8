#pragma once
// External control: outside equipment calls wall cases with text elements
// "<CMD:CALL_CASE_n>" on TCP 12521 (a stream, elements may be cut anywhere),
// on UDP 12521 (one element per datagram) and on a serial line (case_call_serial.h).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/log.h"

class TServerSocket_TCP;
class TServerSocket_UDP;
class TConnector_TCP;
class TCaseCallSerialReader;

struct ExternalControlSettings {
    uint16_t tcpPort = 12521;
    uint16_t udpPort = 12521;
    bool serial = true;
    std::string serialDevicePattern = "/dev/ttyS{n}";
    std::chrono::milliseconds sweepPeriod{1000};
};

struct ExternalControlLinks {
    std::function<bool(int caseNumber)> callCase;  // 1-based
    std::function<bool()> hostLoggedIn;
    std::function<std::u16string()> hostExeFile;   // SysCfg.ini lies beside it, in Config/
};

class TExternalControl {
public:
    TExternalControl(ExternalControlSettings settings, ExternalControlLinks links);
    ~TExternalControl();
    TExternalControl(const TExternalControl&) = delete;
    TExternalControl& operator=(const TExternalControl&) = delete;

    // Opens what it can; each failure is logged. False when a port failed.
    bool Open();

private:
    void readTcp(TConnector_TCP& c);
    void readDatagram(const uint8_t* data, uint32_t size);
    void call(int caseNumber);

    ExternalControlSettings settings_;
    ExternalControlLinks links_;
    platform::Log log_{"extctrl"};
    std::unique_ptr<TCaseCallSerialReader> serial_;
    std::unique_ptr<TServerSocket_UDP> udp_;
    std::unique_ptr<TServerSocket_TCP> tcp_;
};
