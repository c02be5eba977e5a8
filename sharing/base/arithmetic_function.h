#pragma once
// The 64-bit programs' utility functions: local addresses and adapters, MAC
// texts and the local id, random ids, free ports, ending older copies of the
// program, the executable behind a window, IPv4 text, a widget's native window.
// Stateless; every function reports a failure by an empty or zero result.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace sharing {

#pragma pack(push, 1)
// One adapter as the sender's settings list it; texts are NUL-terminated.
struct RNetCardAdapterInfo {
    int32_t Index_n32;
    uint8_t DhcpEnabled_b8;        // always 0: DHCP leases are not read
    char DhcpServer_ac8[16];       // always empty
    char AdapterName_ac8[260];
    char Description_ac8[128];
    char IpAddress_ac8[16];
    char IpMask_ac8[16];
    char Gateway_ac8[16];
    char Mac_ac8[32];              // "AA:BB:CC:DD:EE:FF"
    char FriendlyName_ac8[131];
};
#pragma pack(pop)
static_assert(sizeof(RNetCardAdapterInfo) == 620, "the record's size is fixed");

class TArithmeticFunction {
public:
    // A widget's native window id (see platform::nativeWindowIdOf); 0 otherwise.
    static uint64_t FmxObjectToWnd(const QWidget* FmxControl);

    // The first local IPv4 address as text; empty when there is none.
    static std::string GetLocalIP();
    // Clears the list and adds every local IPv4 address; the count (0 for nullptr).
    static int GetLocalIpList(std::vector<std::string>* IPList_to);
    // Each byte as two upper-case hex digits, joined by the split character.
    static std::string BytesToHexStr(const uint8_t* Bytes_pu8i, int32_t Len_n32i, char SplitChar_c8i);
    // One record per adapter that has an IPv4 address.
    static std::vector<RNetCardAdapterInfo> GetNetCardAdapterInfo();
    // The MAC of adapter Index (0: the first, the local id's) joined by the
    // split character; empty when there is no such adapter.
    static std::string GetNetCardMac(int32_t Index_n32i, char SplitChar_c8i);
    // Only "00:11:22:33:44:55" forms are read, low byte first; 0 otherwise. An
    // invalid hex pair ends the reading, keeping the bytes before it.
    static uint64_t MacToUInt64(std::string_view Mac_s8i);
    static std::string UInt64ToMac(uint64_t Mac_u64i);
    // Two random values below $7FFFFFFE, the first in the low 32 bits; 0 when
    // the random source failed.
    static uint64_t CreateID();
    // The local id of the 64-bit programs, the same as the host's; 0 without an adapter.
    static uint64_t CreateLocalID();
    // Type_u8i not 0: UDP, else TCP.
    static bool IsIdlePort(uint16_t Port_u16i, uint8_t Type_u8i);
    // The first idle port from BeginPort (1 for 0) up to 65535, then down from
    // the one below BeginPort to 1; 0 when none.
    static uint16_t GetIdlePort(uint16_t BeginPort_u16i, uint8_t Type_u8i);
    // Ends the older copies of this program: processes of this user that run
    // this very executable file and started before this one, never this one.
    // The number ended.
    static int Terminate_OldSelf();
    // The executable path of the process owning the window; empty on failure.
    static std::string GetApplicationFileName(uint64_t WindowHandle_u32i);
    // Low byte first: the value of a network-order IPv4 address as dotted text.
    static std::string IntToIP(uint32_t Value_u32i);
};

}  // namespace sharing
