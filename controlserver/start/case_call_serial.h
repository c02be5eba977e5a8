#pragma once
// Reads case calls from a serial line: the port is [COM] CASE of the host's
// Config/SysCfg.ini (a port number from 0, -1 or missing: none), read again
// every second while there is none; the line runs at 9600 baud, 8 data bits,
// no parity, one stop bit. Nothing is read while the host link is down.
#include <chrono>
#include <filesystem>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

#include "controlserver/start/case_call.h"
#include "platform/log.h"
#include "platform/serial.h"

struct CaseCallSerialSettings {
    std::string devicePattern = "/dev/ttyS{n}";  // "{n}" becomes the port number
    std::chrono::milliseconds pollPeriod{25};
    std::chrono::milliseconds retryPeriod{1000};
};

struct CaseCallSerialLinks {
    std::function<void(int caseNumber)> callCase;
    std::function<bool()> hostLoggedIn;
    std::function<std::u16string()> hostExeFile;
};

// The case port named by a SysCfg.ini, -1 when none.
int caseCallPort(const std::filesystem::path& sysCfgIni);

class TCaseCallSerialReader {
public:
    TCaseCallSerialReader(CaseCallSerialSettings settings, CaseCallSerialLinks links);
    // Asks the thread to stop and waits for it (at most one poll period).
    ~TCaseCallSerialReader();

private:
    void run(std::stop_token stop);
    bool waitFor(std::stop_token& stop, std::chrono::milliseconds period);
    bool ensureOpen(std::stop_token& stop);
    void readOnce();

    CaseCallSerialSettings settings_;
    CaseCallSerialLinks links_;
    platform::Log log_{"casecall"};
    // Only the reader thread touches these.
    int port_ = -1;
    platform::SerialPort line_;
    casecall::CaseCallStream text_;
    std::mutex waitMutex_;  // for the stop-aware waits only
    std::condition_variable_any wake_;
    std::jthread thread_;  // last: it starts once everything above exists
};
