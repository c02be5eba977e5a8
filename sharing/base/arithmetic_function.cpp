#include "sharing/base/arithmetic_function.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <span>

#include "common/net/idle_port.h"
#include "platform/localid.h"
#include "platform/log.h"
#include "platform/native_window.h"
#include "platform/net_adapters.h"
#include "platform/process.h"
#include "platform/random.h"

namespace sharing {
namespace {

constexpr uint32_t kIdLimit = 0x7FFFFFFE;  // ids stay below it, as the peers' did
constexpr auto kOldSelfEndWait = std::chrono::milliseconds(2000);

const platform::Log& utilityLog() {
    static const platform::Log log{"sharing.utility"};
    return log;
}

template <size_t N>
void copyText(char (&field)[N], const std::string& text) {
    const size_t n = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A uniform value below kIdLimit: 31 random bits, drawn again above it.
bool randomBelowLimit(uint32_t& value) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::array<uint8_t, 4> bytes{};
        if (!platform::randomBytes(bytes)) return false;
        std::memcpy(&value, bytes.data(), sizeof value);
        value &= 0x7FFFFFFF;
        if (value < kIdLimit) return true;
    }
    return false;
}

}  // namespace

uint64_t TArithmeticFunction::FmxObjectToWnd(const QWidget* FmxControl) {
    return platform::nativeWindowIdOf(FmxControl);
}

std::string TArithmeticFunction::GetLocalIP() {
    const auto addresses = platform::localIPv4Addresses();
    return addresses.empty() ? std::string() : addresses.front();
}

int TArithmeticFunction::GetLocalIpList(std::vector<std::string>* IPList_to) {
    if (!IPList_to) return 0;
    *IPList_to = platform::localIPv4Addresses();
    return static_cast<int>(IPList_to->size());
}

std::string TArithmeticFunction::BytesToHexStr(const uint8_t* Bytes_pu8i, int32_t Len_n32i,
                                               char SplitChar_c8i) {
    std::string text;
    if (!Bytes_pu8i || Len_n32i <= 0) return text;
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (int32_t i = 0; i < Len_n32i; ++i) {
        if (i > 0) text += SplitChar_c8i;
        text += kDigits[Bytes_pu8i[i] >> 4];
        text += kDigits[Bytes_pu8i[i] & 0x0F];
    }
    return text;
}

std::vector<RNetCardAdapterInfo> TArithmeticFunction::GetNetCardAdapterInfo() {
    std::vector<RNetCardAdapterInfo> records;
    for (const auto& adapter : platform::netAdapters()) {
        if (adapter.ipv4.empty() || adapter.ipv4 == "0.0.0.0") continue;
        RNetCardAdapterInfo record{};
        record.Index_n32 = adapter.index;
        copyText(record.AdapterName_ac8, adapter.name);
        copyText(record.Description_ac8, adapter.name);
        copyText(record.IpAddress_ac8, adapter.ipv4);
        copyText(record.IpMask_ac8, adapter.mask);
        copyText(record.Gateway_ac8, adapter.gateway);
        if (adapter.mac) copyText(record.Mac_ac8, BytesToHexStr(adapter.mac->data(), 6, ':'));
        copyText(record.FriendlyName_ac8, adapter.name);
        records.push_back(record);
    }
    return records;
}

std::string TArithmeticFunction::GetNetCardMac(int32_t Index_n32i, char SplitChar_c8i) {
    if (Index_n32i < 0) return {};
    const auto macs = platform::adapterMacs();
    if (static_cast<size_t>(Index_n32i) >= macs.size()) return {};
    return BytesToHexStr(macs[Index_n32i].data(), 6, SplitChar_c8i);
}

uint64_t TArithmeticFunction::MacToUInt64(std::string_view Mac_s8i) {
    if (Mac_s8i.size() != 17) return 0;
    for (size_t colon : {2, 5, 8, 11, 14})
        if (Mac_s8i[colon] != ':') return 0;
    uint64_t value = 0;
    for (size_t k = 0; k < 6; ++k) {
        const int hi = hexDigit(Mac_s8i[3 * k]);
        const int lo = hexDigit(Mac_s8i[3 * k + 1]);
        if (hi < 0 || lo < 0) break;
        value |= static_cast<uint64_t>(hi * 16 + lo) << (8 * k);
    }
    return value;
}

std::string TArithmeticFunction::UInt64ToMac(uint64_t Mac_u64i) {
    uint8_t bytes[6];
    for (size_t k = 0; k < 6; ++k) bytes[k] = static_cast<uint8_t>(Mac_u64i >> (8 * k));
    return BytesToHexStr(bytes, 6, ':');
}

uint64_t TArithmeticFunction::CreateID() {
    uint32_t low = 0, high = 0;
    if (!randomBelowLimit(low) || !randomBelowLimit(high)) {
        utilityLog().error("no random id: the random source failed");
        return 0;
    }
    return static_cast<uint64_t>(high) << 32 | low;
}

uint64_t TArithmeticFunction::CreateLocalID() { return MacToUInt64(GetNetCardMac(0, ':')); }

bool TArithmeticFunction::IsIdlePort(uint16_t Port_u16i, uint8_t Type_u8i) {
    return common::net::isIdlePort(Port_u16i,
                                   Type_u8i != 0 ? common::net::PortKind::Udp : common::net::PortKind::Tcp);
}

uint16_t TArithmeticFunction::GetIdlePort(uint16_t BeginPort_u16i, uint8_t Type_u8i) {
    const uint32_t begin = BeginPort_u16i == 0 ? 1 : BeginPort_u16i;
    for (uint32_t port = begin; port <= 65535; ++port)
        if (IsIdlePort(static_cast<uint16_t>(port), Type_u8i)) return static_cast<uint16_t>(port);
    for (uint32_t port = begin - 1; port >= 1; --port)
        if (IsIdlePort(static_cast<uint16_t>(port), Type_u8i)) return static_cast<uint16_t>(port);
    return 0;
}

int TArithmeticFunction::Terminate_OldSelf() {
    const int self = platform::currentProcessId();
    const auto ownFile = platform::processExecutablePath(self);
    const auto ownStart = platform::processStartTime(self);
    if (!ownFile || !ownStart) return 0;
    const uint32_t user = platform::currentUserId();
    int ended = 0;
    for (const int pid : platform::findProcessesByName(ownFile->filename().string())) {
        if (pid == self || platform::processUserId(pid) != user) continue;
        const auto start = platform::processStartTime(pid);
        if (!start || *start >= *ownStart) continue;  // newer copies end older ones, not us
        if (platform::processExecutablePath(pid) != ownFile) continue;
        // the pid may have been reused since the list was read
        if (platform::processStartTime(pid) != start) continue;
        if (platform::endProcess(pid, kOldSelfEndWait)) {
            utilityLog().info("ended older copy %d of %s", pid, ownFile->c_str());
            ++ended;
        }
    }
    return ended;
}

std::string TArithmeticFunction::GetApplicationFileName(uint64_t WindowHandle_u32i) {
    const auto path = platform::windowExecutablePath(WindowHandle_u32i);
    return path ? path->string() : std::string();
}

std::string TArithmeticFunction::IntToIP(uint32_t Value_u32i) {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", Value_u32i & 0xFF, (Value_u32i >> 8) & 0xFF,
                  (Value_u32i >> 16) & 0xFF, Value_u32i >> 24);
    return text;
}

}  // namespace sharing
