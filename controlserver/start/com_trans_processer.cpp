#include "controlserver/start/com_trans_processer.h"

#include <exception>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "platform/ini.h"
#include "platform/thread.h"

using namespace std::chrono_literals;

namespace controlserver {
namespace {

constexpr uint16_t kSubSerialPassThrough = 550;
constexpr size_t kAtPort = 32;
constexpr size_t kAtText = 43;

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string cutAtNul(std::span<const uint8_t> text) {
    std::string s(text.begin(), text.end());
    if (const auto nul = s.find('\0'); nul != std::string::npos) s.resize(nul);
    return s;
}

}  // namespace

std::string serialDevicePattern(const std::filesystem::path& sysCfgIni) {
    constexpr std::string_view kDefault = "/dev/ttyS{n}";
    const std::string pattern = platform::IniFile(sysCfgIni).ReadString("COM", "DEVICE", kDefault);
    return pattern.empty() ? std::string(kDefault) : pattern;
}

bool isSerialPassThrough(std::span<const uint8_t> message) {
    const auto head = RMessageHead_Head::read(message);
    return head && head->MainType_e8 == kMainCommand && head->SubType_e16 == kSubSerialPassThrough;
}

std::optional<RSerialPassThrough> decodeSerialPassThrough(std::span<const uint8_t> message, size_t maxText) {
    const auto head = RMessageHead_Head::read(message);
    if (!head || !isSerialPassThrough(message) || head->Head_r.Size_u32 != message.size()) return std::nullopt;
    common::ByteReader r(message);
    r.skip(kAtPort);
    RSerialPassThrough q;
    q.Index_u8 = r.u8();
    q.Parity_u8 = r.u8();
    q.ByteSize_u8 = r.u8();
    q.StopBits_u8 = r.u8();
    q.Baudrate_u32 = r.u32();
    q.CommandKind_u8 = r.u8();
    const uint16_t withNul = r.u16();
    // The console counts the NUL in; the message ends right after it.
    if (r.failed() || withNul == 0 || withNul - 1u > maxText || kAtText + withNul != message.size())
        return std::nullopt;
    if (q.CommandKind_u8 != kSerialPlainText && q.CommandKind_u8 != kSerialHexText) return std::nullopt;
    q.Text = cutAtNul(r.bytes(withNul - 1u));
    return q;
}

std::vector<uint8_t> hexTextBytes(std::string_view text) {
    std::vector<uint8_t> bytes;
    int high = -1;
    for (const char c : text) {
        const int digit = hexDigit(c);
        if (digit < 0) continue;
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<uint8_t>(high << 4 | digit));
            high = -1;
        }
    }
    return bytes;
}

std::vector<uint8_t> serialLineBytes(const RSerialPassThrough& request) {
    if (request.CommandKind_u8 == kSerialHexText) return hexTextBytes(request.Text);
    return {request.Text.begin(), request.Text.end()};
}

TThread_COM_Trans_Processer::TThread_COM_Trans_Processer(TCOMControler& controler, ComTransSettings settings)
    : controler_(controler), settings_(settings) {
    thread_ = std::thread([this] { Execute(); });
}

TThread_COM_Trans_Processer::~TThread_COM_Trans_Processer() {
    {
        std::lock_guard lock(CS_tm);
        stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void TThread_COM_Trans_Processer::AddMsg(std::span<const uint8_t> message) {
    if (!isSerialPassThrough(message)) {
        ++counters_.Ignored;
        return;
    }
    auto request = decodeSerialPassThrough(message, settings_.textLimit);
    if (!request) {
        ++counters_.Malformed;
        log_.warnEvery(30s, "serial pass-through of %zu bytes is malformed, dropped", message.size());
        return;
    }
    {
        std::lock_guard lock(CS_tm);
        if (List_Msg_tm.size() >= settings_.queueLimit) {
            ++counters_.QueueFull;
            log_.warnEvery(30s, "serial pass-through queue holds %zu requests, one for port %u dropped",
                           List_Msg_tm.size(), request->Index_u8);
            return;
        }
        List_Msg_tm.push_back(std::move(*request));
        ++counters_.Queued;
    }
    changed_.notify_all();
}

ComTransStats TThread_COM_Trans_Processer::Stats() const {
    return {counters_.Queued.load(),    counters_.Ignored.load(), counters_.Malformed.load(),
            counters_.QueueFull.load(), counters_.Empty.load(),   counters_.Written.load(),
            counters_.WriteFailed.load()};
}

// The oldest request, waiting the idle pause when none is queued; nullopt
// when none came or a stop was asked.
std::optional<RSerialPassThrough> TThread_COM_Trans_Processer::takeOldest() {
    std::unique_lock lock(CS_tm);
    changed_.wait_for(lock, settings_.idlePause, [this] { return stop_ || !List_Msg_tm.empty(); });
    if (stop_ || List_Msg_tm.empty()) return std::nullopt;
    auto oldest = std::move(List_Msg_tm.front());
    List_Msg_tm.pop_front();
    return oldest;
}

void TThread_COM_Trans_Processer::Execute() {
    platform::nameCurrentThread("csrv-serial");
    for (;;) {
        {
            std::unique_lock lock(CS_tm);
            if (changed_.wait_for(lock, settings_.busyPause, [this] { return stop_; })) return;
        }
        const auto request = takeOldest();
        if (!request) continue;
        try {
            write(*request);
        } catch (const std::exception& e) {
            ++counters_.WriteFailed;
            log_.warnEvery(30s, "serial pass-through to port %u failed: %s", request->Index_u8, e.what());
        }
    }
}

void TThread_COM_Trans_Processer::write(const RSerialPassThrough& q) {
    const auto bytes = serialLineBytes(q);
    if (bytes.empty()) {
        ++counters_.Empty;
        return;
    }
    const int32_t sent = controler_.WriteData(q.Index_u8, q.Baudrate_u32, q.Parity_u8, q.ByteSize_u8, q.StopBits_u8,
                                              bytes, settings_.writeDelayMs);
    if (sent == static_cast<int32_t>(bytes.size())) {
        ++counters_.Written;
        return;
    }
    ++counters_.WriteFailed;
    log_.warnEvery(30s, "serial pass-through to port %u at %u baud: %d of %zu bytes written", q.Index_u8,
                   q.Baudrate_u32, sent, bytes.size());
}

}  // namespace controlserver
