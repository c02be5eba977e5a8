#pragma once
// The host's serial ports: up to 64, each addressed by a zero-based number and
// guarded by a lock of its own, so any thread may use any port and the steps of
// one call never interleave with another's on the same port.
//
// Parity, byte size and stop bits take the system's codes (parity 0 none,
// 1 odd, 2 even, 3 mark, 4 space; stop bits 0 one, 1 one and a half, 2 two).
#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>

#include "platform/log.h"
#include "platform/serial.h"

struct TCOMControlerSettings {
    // Port n is this path with every "{n}" replaced by n; number 0 is the
    // first serial port.
    std::string devicePattern = "/dev/ttyS{n}";
    // A write gives up after this, with what the line took so far.
    std::chrono::milliseconds writeTimeout{2000};
    // The longest any read waits, also one with delay 0 that asks to wait for
    // every byte.
    std::chrono::milliseconds readLimit{8000};
};

std::string COMDevicePath(const std::string& pattern, int port);

class TCOMControler {
public:
    static constexpr int kPortCount = 64;

    explicit TCOMControler(TCOMControlerSettings settings = {});
    TCOMControler(const TCOMControler&) = delete;
    TCOMControler& operator=(const TCOMControler&) = delete;

    // Opens the port and keeps it open, replacing a handle it already held.
    bool Open(uint8_t COM_u8i, uint32_t Baudrate_u32i, uint8_t Parity_u8i, uint8_t ByteSize_u8i,
              uint8_t StopBits_u8i);
    // True also for a port that was not open.
    bool Close(uint8_t COM_u8i);
    // On a port kept open by Open: the bytes written (fewer when the time-out
    // passed), or -1.
    int32_t Write(uint8_t COM_u8i, std::span<const uint8_t> Data);
    // On a port kept open by Open: waits up to Delay_u32i ms per byte asked for
    // plus Delay_u32i, and no more than Delay_u32i between two bytes; the bytes
    // read (0 when none came), or -1.
    int32_t Read(uint8_t COM_u8i, std::span<uint8_t> Data, uint32_t Delay_u32i);
    // Opens, sets the line, writes, waits Delay_u32i ms so that the device can
    // act, and closes; the bytes written or -1.
    int32_t WriteData(uint8_t COM_u8i, uint32_t Baudrate_u32i, uint8_t Parity_u8i,
                      uint8_t ByteSize_u8i, uint8_t StopBits_u8i, std::span<const uint8_t> Data,
                      uint32_t Delay_u32i);
    // Opens, reads as Read does, and closes; the line keeps the device's rate,
    // parity, size and stop bits, whatever the arguments say.
    int32_t ReadData(uint8_t COM_u8i, uint32_t Baudrate_u32i, uint8_t Parity_u8i,
                     uint8_t ByteSize_u8i, uint8_t StopBits_u8i, std::span<uint8_t> Data,
                     uint32_t Delay_u32i);

private:
    struct Port {
        std::mutex CS_tm;  // guards the fields below
        platform::SerialPort HCOM_m;
        platform::SerialLine DCB_m;
        platform::SerialReadTimeouts CTO_m;
    };
    enum class LineChoice { FromArguments, KeepDevice };

    Port* GetHCOM(uint8_t COM_u8i);
    bool openLocked(uint8_t COM_u8i, Port& port, LineChoice choice, const platform::SerialLine& line);
    int32_t writeLocked(uint8_t COM_u8i, Port& port, std::span<const uint8_t> data);
    int32_t readLocked(uint8_t COM_u8i, Port& port, std::span<uint8_t> data, uint32_t delayMs);
    bool closeLocked(uint8_t COM_u8i, Port& port);

    const TCOMControlerSettings settings_;
    std::array<Port, kPortCount> ports_;
    platform::Log log_{"serial"};
};
