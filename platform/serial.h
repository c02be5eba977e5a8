#pragma once
// Serial lines as the system uses them: a device opened for this process alone,
// binary in both directions (no line editing, echo or newline translation), and
// every transfer bounded by a time-out.
// The codes of the line settings are the ones the system's messages and records
// carry, so callers pass them on unchanged.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace platform {

enum class SerialParity : uint8_t { None = 0, Odd = 1, Even = 2, Mark = 3, Space = 4 };
// One and a half stop bits exist only with 5 data bits.
enum class SerialStopBits : uint8_t { One = 0, OneAndHalf = 1, Two = 2 };

struct SerialLine {
    uint32_t baudRate = 9600;  // a standard rate from 50 to 4000000
    uint8_t dataBits = 8;      // 5 to 8
    SerialParity parity = SerialParity::None;
    SerialStopBits stopBits = SerialStopBits::One;
};

// What one transfer moved and why it ended early.
struct SerialTransfer {
    size_t bytes = 0;      // moved before the end, also on a failure or time-out
    int error = 0;         // errno when the device failed
    bool timedOut = false;
    bool ok() const { return error == 0; }
};

// A read ends when the buffer is full, when total has passed, or when interval
// has passed after some bytes came without any more (0: no such limit).
struct SerialReadTimeouts {
    std::chrono::milliseconds total{0};
    std::chrono::milliseconds interval{0};
};

class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(SerialPort&& other) noexcept;
    SerialPort& operator=(SerialPort&& other) noexcept;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens an existing serial device for reading and writing, held by this
    // object alone; closes what it held first. 0, or the errno: ENOENT no such
    // device, EBUSY held by another, ENOTTY not a serial line.
    int open(const std::string& devicePath);
    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }

    // Makes the line binary and applies the rate, size, parity and stop bits,
    // keeping the device's flow control. 0, or EINVAL for a setting the line
    // cannot take, or the errno of the device.
    int applyLine(const SerialLine& line);
    // Makes the line binary and keeps its rate, size, parity and stop bits.
    int makeBinary();

    SerialTransfer write(std::span<const uint8_t> bytes, std::chrono::milliseconds timeout);
    // Waits until the driver has handed every written byte to the line; false on
    // time-out or failure.
    bool drain(std::chrono::milliseconds timeout);
    SerialTransfer read(std::span<uint8_t> buffer, SerialReadTimeouts timeouts);

    // Output still queued is dropped first: closing a line that cannot send
    // would otherwise wait up to half a minute in the driver. 0 or the errno.
    int close();

private:
    int fd_ = -1;
    std::string path_;
};

}  // namespace platform
