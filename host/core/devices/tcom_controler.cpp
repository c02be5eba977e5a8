#include "host/core/devices/tcom_controler.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/clock.h"

namespace {

constexpr auto kLogPeriod = std::chrono::seconds(30);

platform::SerialLine lineFrom(uint32_t baudrate, uint8_t parity, uint8_t byteSize, uint8_t stopBits) {
    return {baudrate, byteSize, platform::SerialParity{parity}, platform::SerialStopBits{stopBits}};
}

// One delay sets every read time-out: the whole read may take one delay per
// byte asked for plus one, and a pause of one delay after a byte ends it. Delay
// 0 asks to wait for every byte; no wait may be endless, so it stops at the limit.
platform::SerialReadTimeouts readTimeouts(uint32_t delayMs, size_t length,
                                          std::chrono::milliseconds limit) {
    if (delayMs == 0) return {limit, std::chrono::milliseconds(0)};
    const uint64_t limitMs = static_cast<uint64_t>(limit.count());
    const uint64_t perByte = std::min<uint64_t>(length, limitMs);
    const uint64_t totalMs = std::min<uint64_t>(delayMs * (perByte + 1), limitMs);
    return {std::chrono::milliseconds(totalMs), std::chrono::milliseconds(delayMs)};
}

bool fitsResult(size_t length) { return length <= std::numeric_limits<int32_t>::max(); }

}  // namespace

std::string COMDevicePath(const std::string& pattern, int port) {
    static constexpr std::string_view kMark = "{n}";
    const std::string number = std::to_string(port);
    std::string path = pattern;
    for (size_t at = path.find(kMark); at != std::string::npos; at = path.find(kMark, at + number.size()))
        path.replace(at, kMark.size(), number);
    return path;
}

TCOMControler::TCOMControler(TCOMControlerSettings settings) : settings_(std::move(settings)) {}

TCOMControler::Port* TCOMControler::GetHCOM(uint8_t COM_u8i) {
    return COM_u8i < kPortCount ? &ports_[COM_u8i] : nullptr;
}

bool TCOMControler::Open(uint8_t COM_u8i, uint32_t Baudrate_u32i, uint8_t Parity_u8i,
                         uint8_t ByteSize_u8i, uint8_t StopBits_u8i) {
    Port* port = GetHCOM(COM_u8i);
    if (!port) return false;
    std::lock_guard lock(port->CS_tm);
    return openLocked(COM_u8i, *port, LineChoice::FromArguments,
                      lineFrom(Baudrate_u32i, Parity_u8i, ByteSize_u8i, StopBits_u8i));
}

bool TCOMControler::Close(uint8_t COM_u8i) {
    Port* port = GetHCOM(COM_u8i);
    if (!port) return false;
    std::lock_guard lock(port->CS_tm);
    return closeLocked(COM_u8i, *port);
}

int32_t TCOMControler::Write(uint8_t COM_u8i, std::span<const uint8_t> Data) {
    Port* port = GetHCOM(COM_u8i);
    if (!port) return -1;
    std::lock_guard lock(port->CS_tm);
    if (!port->HCOM_m.isOpen()) return -1;
    return writeLocked(COM_u8i, *port, Data);
}

int32_t TCOMControler::Read(uint8_t COM_u8i, std::span<uint8_t> Data, uint32_t Delay_u32i) {
    Port* port = GetHCOM(COM_u8i);
    if (!port) return -1;
    std::lock_guard lock(port->CS_tm);
    if (!port->HCOM_m.isOpen()) return -1;
    return readLocked(COM_u8i, *port, Data, Delay_u32i);
}

int32_t TCOMControler::WriteData(uint8_t COM_u8i, uint32_t Baudrate_u32i, uint8_t Parity_u8i,
                                 uint8_t ByteSize_u8i, uint8_t StopBits_u8i,
                                 std::span<const uint8_t> Data, uint32_t Delay_u32i) {
    Port* port = GetHCOM(COM_u8i);
    if (!port) return -1;
    std::lock_guard lock(port->CS_tm);
    if (!openLocked(COM_u8i, *port, LineChoice::FromArguments,
                    lineFrom(Baudrate_u32i, Parity_u8i, ByteSize_u8i, StopBits_u8i)))
        return -1;
    const int32_t written = writeLocked(COM_u8i, *port, Data);
    if (written >= 0 && static_cast<size_t>(written) == Data.size()) {
        // The close drops what the driver still holds; a line that took only
        // part of the bytes in time is stuck, and its rest is dropped at once.
        port->HCOM_m.drain(settings_.writeTimeout);
        if (Delay_u32i != 0) platform::Sleep(Delay_u32i);
    }
    closeLocked(COM_u8i, *port);
    return written;
}

int32_t TCOMControler::ReadData(uint8_t COM_u8i, uint32_t Baudrate_u32i, uint8_t Parity_u8i,
                                uint8_t ByteSize_u8i, uint8_t StopBits_u8i, std::span<uint8_t> Data,
                                uint32_t Delay_u32i) {
    Port* port = GetHCOM(COM_u8i);
    if (!port) return -1;
    std::lock_guard lock(port->CS_tm);
    if (!openLocked(COM_u8i, *port, LineChoice::KeepDevice, {})) return -1;
    const int32_t got = readLocked(COM_u8i, *port, Data, Delay_u32i);
    closeLocked(COM_u8i, *port);
    return got;
}

bool TCOMControler::openLocked(uint8_t COM_u8i, Port& port, LineChoice choice,
                               const platform::SerialLine& line) {
    const std::string path = COMDevicePath(settings_.devicePattern, COM_u8i);
    // A handle that Open left is closed here, never lost.
    closeLocked(COM_u8i, port);
    if (const int error = port.HCOM_m.open(path)) {
        log_.warnEvery(kLogPeriod, "port %d (%s): cannot open: %s", COM_u8i, path.c_str(),
                       std::strerror(error));
        return false;
    }
    const int error =
        choice == LineChoice::FromArguments ? port.HCOM_m.applyLine(line) : port.HCOM_m.makeBinary();
    if (error) {
        log_.warnEvery(kLogPeriod, "port %d (%s): line %u baud, %u bits, parity %u, stop %u refused: %s",
                       COM_u8i, path.c_str(), line.baudRate, line.dataBits,
                       static_cast<unsigned>(line.parity), static_cast<unsigned>(line.stopBits),
                       std::strerror(error));
        closeLocked(COM_u8i, port);
        return false;
    }
    if (choice == LineChoice::FromArguments) port.DCB_m = line;
    return true;
}

int32_t TCOMControler::writeLocked(uint8_t COM_u8i, Port& port, std::span<const uint8_t> data) {
    if (!fitsResult(data.size())) return -1;
    const platform::SerialTransfer sent = port.HCOM_m.write(data, settings_.writeTimeout);
    if (!sent.ok()) {
        log_.warnEvery(kLogPeriod, "port %d: write failed after %zu of %zu bytes: %s", COM_u8i,
                       sent.bytes, data.size(), std::strerror(sent.error));
        return -1;
    }
    if (sent.timedOut)
        log_.warnEvery(kLogPeriod, "port %d: line took %zu of %zu bytes in %lld ms", COM_u8i,
                       sent.bytes, data.size(), static_cast<long long>(settings_.writeTimeout.count()));
    return static_cast<int32_t>(sent.bytes);
}

int32_t TCOMControler::readLocked(uint8_t COM_u8i, Port& port, std::span<uint8_t> data,
                                  uint32_t delayMs) {
    if (!fitsResult(data.size())) return -1;
    port.CTO_m = readTimeouts(delayMs, data.size(), settings_.readLimit);
    const platform::SerialTransfer got = port.HCOM_m.read(data, port.CTO_m);
    if (!got.ok()) {
        log_.warnEvery(kLogPeriod, "port %d: read failed: %s", COM_u8i, std::strerror(got.error));
        return -1;
    }
    return static_cast<int32_t>(got.bytes);
}

bool TCOMControler::closeLocked(uint8_t COM_u8i, Port& port) {
    const int error = port.HCOM_m.close();
    if (error)
        log_.warnEvery(kLogPeriod, "port %d: close failed: %s", COM_u8i, std::strerror(error));
    return error == 0;
}
