#include "common/base/arithmetic_function.h"

#include <fstream>
#include <mutex>
#include <vector>

#include "common/base/message.h"
#include "common/base/record_store.h"
#include "platform/clock.h"
#include "platform/digest.h"
#include "platform/files.h"
#include "platform/localid.h"
#include "platform/log.h"
#include "platform/power.h"
#include "platform/presence.h"
#include "platform/random.h"
#include "platform/process.h"

namespace {

const platform::Log gLog("utility");
constexpr auto kEndTimeout = std::chrono::milliseconds(3000);

uint64_t fnv1a(std::string_view text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

bool isNoId(uint64_t id) { return id == 0 || id == ~0ull; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<platform::MacAddress> parseMac(std::string_view text) {
    if (text.size() != 17) return std::nullopt;
    platform::MacAddress mac{};
    for (size_t k = 0; k < 6; ++k) {
        if (k > 0 && text[3 * k - 1] != '-' && text[3 * k - 1] != ':') return std::nullopt;
        const int hi = hexValue(text[3 * k]);
        const int lo = hexValue(text[3 * k + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        mac[k] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return mac;
}

std::filesystem::path engineRecordFile(const std::filesystem::path& systemDir) {
    return systemDir / "Office" / "Engines.ifm";
}

std::mutex gEngineMutex;  // guards the engine record file within this process

struct EngineRecord {
    uint32_t pid;
    uint64_t startTime;
};

std::vector<EngineRecord> readEngines(const std::filesystem::path& file) {
    std::vector<EngineRecord> engines;
    const auto bytes = common::readRecordFile(file, 1 << 20, gLog);
    if (!bytes) return engines;
    const auto head = RRecordFileHead::read(*bytes);
    if (!head) {
        gLog.warn("%s is not a record file; its engines are forgotten", file.c_str());
        return engines;
    }
    const std::span<const uint8_t> all(*bytes);
    common::ByteReader r(all.subspan(kRecordFileHeadSize, head->Size_u32 - kRecordFileHeadSize));
    for (uint32_t i = 0; i < head->Count_u32; ++i) {
        EngineRecord e{r.u32(), r.u64()};
        if (r.failed()) break;
        engines.push_back(e);
    }
    return engines;
}

}  // namespace

uint64_t TArithmeticFunction::CreateID() {
    for (;;) {
        // The kernel's generator does not fail once the system has booted.
        const uint64_t id = platform::randomU64().value_or(fnv1a(std::to_string(platform::GetTickCount64())));
        if (!isNoId(id)) return id;
    }
}

uint32_t TArithmeticFunction::CreateID32() {
    for (;;) {
        const uint32_t id = static_cast<uint32_t>(CreateID());
        if (id != 0 && id != ~0u) return id;
    }
}

std::string TArithmeticFunction::GetNetCardMac(int Index_n32i) {
    if (Index_n32i != 0) return {};
    return platform::firstAdapterMacText().value_or(std::string());
}

uint64_t TArithmeticFunction::CreateLocalID(std::string_view Mac_s8i) {
    if (const auto mac = parseMac(Mac_s8i)) {
        const uint64_t id = platform::localIdFromMac(*mac);
        if (!isNoId(id)) return id;
    }
    std::ifstream machine("/etc/machine-id");
    std::string identity;
    std::getline(machine, identity);
    if (identity.empty()) identity = "wall";
    const uint64_t id = fnv1a(identity);
    return isNoId(id) ? 1 : id;
}

bool TArithmeticFunction::MakeDir(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) gLog.warn("cannot create %s: %s", folder.c_str(), ec.message().c_str());
    return std::filesystem::is_directory(folder, ec);
}

bool TArithmeticFunction::TerminateApplication(std::string_view caption) {
    const auto pid = platform::windowOwnerPid(caption);
    if (!pid) return true;
    gLog.info("ending process %d that holds \"%.*s\"", *pid, static_cast<int>(caption.size()), caption.data());
    return platform::endProcess(*pid, kEndTimeout);
}

bool TArithmeticFunction::RecordOfficeEngine(const std::filesystem::path& systemDir, int pid) {
    const auto start = platform::processStartTime(pid);
    if (!start) return false;
    std::lock_guard lock(gEngineMutex);
    const auto file = engineRecordFile(systemDir);
    auto engines = readEngines(file);
    engines.push_back({static_cast<uint32_t>(pid), *start});
    RecordFileWriter out;
    for (const auto& e : engines) {
        out.records().u32(e.pid);
        out.records().u64(e.startTime);
        out.countRecord();
    }
    return common::writeRecordFile(file, out.finish(), gLog);
}

int TArithmeticFunction::TerminateOfficeExe(const std::filesystem::path& systemDir) {
    std::lock_guard lock(gEngineMutex);
    const auto file = engineRecordFile(systemDir);
    int ended = 0;
    for (const auto& e : readEngines(file)) {
        const int pid = static_cast<int>(e.pid);
        if (platform::processStartTime(pid) != e.startTime) continue;  // gone, or the pid is another program's now
        if (platform::endProcess(pid, kEndTimeout)) ++ended;
    }
    platform::removeFile(file);
    return ended;
}

bool TArithmeticFunction::RebootWindows() { return platform::powerControl().request(platform::PowerAction::Reboot); }

bool TArithmeticFunction::Shutdown() { return platform::powerControl().request(platform::PowerAction::PowerOff); }

std::string TArithmeticFunction::Calculation_BufferProof(std::span<const uint8_t> buffer) {
    return platform::md5HexUpper(buffer);
}

std::string TArithmeticFunction::MD5Text(std::string_view text) {
    return platform::md5HexUpper({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}
