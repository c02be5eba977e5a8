/*
 * Keeps the sender's settings both in memory and in one fixed-size file. The bytes are laid out by
 * hand, so the file depends neither on struct padding nor on the machine's byte order.
 * Construction runs Refresh, which sets defaults and lets a file of exactly the right size replace
 * the whole record; Save goes the other way, memory first and then the file. Encoding and decoding
 * share the same offsets and must be changed as a pair.
 */
#include "sharing/sender/system_basic_info.h"

#include <cerrno>

#include "platform/files.h"
#include "platform/log.h"
#include "sharing/base/arithmetic_function.h"

namespace sender {
namespace {

// Built on first use, so it is ready even if a settings object is constructed before main.
const platform::Log& settingsLog() {
    static const platform::Log instance{"sender"};
    return instance;
}

// The small fields fill bytes 0 to 7. The name takes 32 units of two bytes, so the address starts
// at 8 + 64 = 72.
constexpr size_t kNameAt = 8;
constexpr size_t kServerAt = 72;

void putU16(uint8_t* at, uint16_t v) {
    // Low byte first: the default key 38 is stored as 0x26, 0x00.
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
}
uint16_t getU16(const uint8_t* at) { return uint16_t(at[0] | (at[1] << 8)); }

// Writes the whole array, including the units after the terminator, so the caller must have 2 * N
// bytes free at the target.
template <size_t N>
void putText(uint8_t* at, const std::array<char16_t, N>& text) {
    for (size_t i = 0; i < N; ++i)
        putU16(at + 2 * i, text[i]);
}
template <size_t N>
void getText(const uint8_t* at, std::array<char16_t, N>& text) {
    for (size_t i = 0; i < N; ++i)
        text[i] = getU16(at + 2 * i);
}

}  // namespace

// 72 + 256 = 328: moving an offset without adjusting the record size stops the build.
static_assert(kServerAt + 2 * 128 == kLocalConfigInfoSize);

std::array<uint8_t, kLocalConfigInfoSize> encodeLocalConfigInfo(const RLocalConfigInfo& info) {
    std::array<uint8_t, kLocalConfigInfoSize> bytes{};
    putU16(&bytes[0], info.ShortCut_Key_u16);
    bytes[2] = info.ShortCut_CTRL_b8;
    bytes[3] = info.ShortCut_SHIFT_b8;
    bytes[4] = info.DefinitionFirst_b8;
    bytes[5] = info.Idle_u8;
    putU16(&bytes[6], info.Idle_u16);
    putText(&bytes[kNameAt], info.Name_ac16);
    putText(&bytes[kServerAt], info.ServerIP_ac16);
    return bytes;
}

// The fixed extent leaves the length check to the caller; Refresh compares the size before it
// builds the span.
RLocalConfigInfo decodeLocalConfigInfo(std::span<const uint8_t, kLocalConfigInfoSize> bytes) {
    RLocalConfigInfo info;
    info.ShortCut_Key_u16 = getU16(&bytes[0]);
    info.ShortCut_CTRL_b8 = bytes[2];
    info.ShortCut_SHIFT_b8 = bytes[3];
    info.DefinitionFirst_b8 = bytes[4];
    info.Idle_u8 = bytes[5];
    info.Idle_u16 = getU16(&bytes[6]);
    getText(&bytes[kNameAt], info.Name_ac16);
    getText(&bytes[kServerAt], info.ServerIP_ac16);
    return info;
}

TSystemBasicInfo::TSystemBasicInfo(std::filesystem::path folder)
    : LocalID_u64m(sharing::TArithmeticFunction::CreateLocalID()), ConfigFile_s16m(folder / kConfigFileName) {
    // Runs in the body because it needs ConfigFile_s16m, which the initializer list has set by
    // then.
    Refresh();
}

void TSystemBasicInfo::Refresh() {
    // The name and the address are kept as they are: only a record read
    // from the file replaces them.
    LocalConfigInfo_rm.ShortCut_Key_u16 = 38;
    LocalConfigInfo_rm.ShortCut_CTRL_b8 = 0;
    LocalConfigInfo_rm.ShortCut_SHIFT_b8 = 0;
    LocalConfigInfo_rm.DefinitionFirst_b8 = 0;
    // One byte more than a record, so a longer file is seen as such.
    const auto read = platform::readFile(ConfigFile_s16m, kLocalConfigInfoSize + 1);
    // No file is a normal state, so the defaults stand without a log line.
    if (read.status == platform::FileRead::Status::Missing) return;
    // EFBIG means the file is too long, not unreadable, so it goes on to the deletion below. Other
    // read errors leave the file in place, since it may still hold a good record.
    if (read.status == platform::FileRead::Status::Failed && read.error != EFBIG) {
        settingsLog().warn("settings %s not read: %s; defaults used", ConfigFile_s16m.c_str(),
                           platform::errorText(read.error).c_str());
        return;
    }
    if (read.status == platform::FileRead::Status::Read && read.bytes.size() == kLocalConfigInfoSize) {
        LocalConfigInfo_rm = decodeLocalConfigInfo(std::span<const uint8_t, kLocalConfigInfoSize>(read.bytes));
        return;
    }
    settingsLog().warn("settings %s is not a %zu-byte record; deleted, defaults used", ConfigFile_s16m.c_str(),
                       kLocalConfigInfoSize);
    if (const int error = platform::removeFile(ConfigFile_s16m); error != 0)
        settingsLog().warn("settings %s not deleted: %s", ConfigFile_s16m.c_str(), platform::errorText(error).c_str());
}

bool TSystemBasicInfo::Save(const RLocalConfigInfo& LocalConfig_ri) {
    LocalConfigInfo_rm = LocalConfig_ri;
    const auto bytes = encodeLocalConfigInfo(LocalConfigInfo_rm);
    if (const int error = platform::replaceFile(ConfigFile_s16m, bytes); error != 0) {
        settingsLog().error("settings %s not saved: %s", ConfigFile_s16m.c_str(), platform::errorText(error).c_str());
        return false;
    }
    return true;
}

}  // namespace sender
