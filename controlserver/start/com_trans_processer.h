#pragma once
// Serial pass-through: consoles ask the wall PC to write a command to one of
// its serial ports (a projector, a matrix switch). The console server queues
// each request here and returns at once; one worker writes them in order, so
// a slow line never holds up the console link.
//
// Request (MainType 2, SubType 550): the login id at 24, then port, parity,
// byte size and stop bits (one byte each) at 32, the u32 baud rate at 36, the
// command kind at 40 (0 plain text, 1 hex text), the u16 text length with its
// NUL at 41 and the ANSI text with its NUL at 43.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "host/core/devices/tcom_controler.h"
#include "platform/log.h"

namespace controlserver {

// One decoded request.
struct RSerialPassThrough {
    uint8_t Index_u8 = 0;  // zero-based port number
    uint8_t Parity_u8 = 0;
    uint8_t ByteSize_u8 = 8;
    uint8_t StopBits_u8 = 0;
    uint32_t Baudrate_u32 = 9600;
    uint8_t CommandKind_u8 = 0;
    std::string Text;  // without its NUL
};

constexpr uint8_t kSerialPlainText = 0;
constexpr uint8_t kSerialHexText = 1;

// A message with the sign, MainType 2 and SubType 550.
bool isSerialPassThrough(std::span<const uint8_t> message);
// The request, or nullopt when it is no pass-through, its size disagrees with
// its head or its text length, its text is longer than maxText bytes, or its
// kind is unknown.
std::optional<RSerialPassThrough> decodeSerialPassThrough(std::span<const uint8_t> message, size_t maxText);
// Upper-cased, every character but 0-9 and A-F dropped, each pair of digits one
// byte; a last unpaired digit is dropped.
std::vector<uint8_t> hexTextBytes(std::string_view text);
// What goes on the line: the hex text's bytes, or the plain text as it stands.
std::vector<uint8_t> serialLineBytes(const RSerialPassThrough& request);

// The pattern of the wall PC's serial devices: [COM] DEVICE of the host's
// Config/SysCfg.ini, "{n}" standing for the zero-based port number; the first
// serial port's family ("/dev/ttyS{n}") when the file says none.
std::string serialDevicePattern(const std::filesystem::path& sysCfgIni);

struct ComTransSettings {
    size_t queueLimit = 64;     // requests waiting; more are dropped
    size_t textLimit = 4096;    // bytes of one command text
    std::chrono::milliseconds busyPause{1};   // between two queued requests
    std::chrono::milliseconds idlePause{50};  // while nothing is queued
    uint32_t writeDelayMs = 50;  // held open after the write, so the device takes it whole
};

struct ComTransStats {
    uint64_t Queued = 0;
    uint64_t Ignored = 0;    // another message type, or no sign
    uint64_t Malformed = 0;  // short, overlong, or an unknown kind
    uint64_t QueueFull = 0;
    uint64_t Empty = 0;  // an empty text or a hex text without a digit pair
    uint64_t Written = 0;
    uint64_t WriteFailed = 0;  // the port did not open or took fewer bytes
};

class TThread_COM_Trans_Processer {
public:
    // The controller must outlive this object.
    explicit TThread_COM_Trans_Processer(TCOMControler& controler, ComTransSettings settings = {});
    // Asks the worker to stop and waits for it (at most one write).
    ~TThread_COM_Trans_Processer();
    TThread_COM_Trans_Processer(const TThread_COM_Trans_Processer&) = delete;
    TThread_COM_Trans_Processer& operator=(const TThread_COM_Trans_Processer&) = delete;

    // Any thread. Queues a copy of a valid request; anything else is counted and dropped.
    void AddMsg(std::span<const uint8_t> message);
    ComTransStats Stats() const;

private:
    void Execute();
    std::optional<RSerialPassThrough> takeOldest();
    void write(const RSerialPassThrough& request);

    TCOMControler& controler_;
    const ComTransSettings settings_;
    platform::Log log_{"serial-pass"};

    mutable std::mutex CS_tm;  // guards List_Msg_tm and stop_
    std::condition_variable changed_;
    std::deque<RSerialPassThrough> List_Msg_tm;
    bool stop_ = false;

    struct Counters {
        std::atomic<uint64_t> Queued{0}, Ignored{0}, Malformed{0}, QueueFull{0}, Empty{0}, Written{0},
            WriteFailed{0};
    } counters_;
    std::thread thread_;
};

}  // namespace controlserver
