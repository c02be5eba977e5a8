#include "controlserver/start/case_call_serial.h"

#include <array>
#include <cstring>

#include "platform/ini.h"
#include "platform/text.h"
#include "platform/thread.h"

using namespace std::chrono_literals;

namespace {

constexpr size_t kReadBytes = 1024;

std::string devicePath(std::string pattern, int port) {
    const std::string number = std::to_string(port);
    for (size_t at = pattern.find("{n}"); at != std::string::npos; at = pattern.find("{n}", at + number.size()))
        pattern.replace(at, 3, number);
    return pattern;
}

}  // namespace

int caseCallPort(const std::filesystem::path& sysCfgIni) {
    const int port = platform::IniFile(sysCfgIni).ReadInteger("COM", "CASE", -1);
    return port < 0 ? -1 : port;
}

TCaseCallSerialReader::TCaseCallSerialReader(CaseCallSerialSettings settings, CaseCallSerialLinks links)
    : settings_(std::move(settings)), links_(std::move(links)),
      thread_([this](std::stop_token stop) { run(stop); }) {}

TCaseCallSerialReader::~TCaseCallSerialReader() {
    thread_.request_stop();
    wake_.notify_all();
}

bool TCaseCallSerialReader::waitFor(std::stop_token& stop, std::chrono::milliseconds period) {
    std::unique_lock lock(waitMutex_);
    wake_.wait_for(lock, stop, period, [] { return false; });
    return !stop.stop_requested();
}

void TCaseCallSerialReader::run(std::stop_token stop) {
    platform::nameCurrentThread("casecall-serial");
    while (waitFor(stop, settings_.pollPeriod)) {
        if (!links_.hostLoggedIn || !links_.hostLoggedIn()) continue;
        if (!ensureOpen(stop)) continue;
        readOnce();
    }
    line_.close();
}

// The port setting and the line are tried again after the retry period.
bool TCaseCallSerialReader::ensureOpen(std::stop_token& stop) {
    if (line_.isOpen()) return true;
    if (port_ < 0 && links_.hostExeFile) {
        const auto exe = std::filesystem::path(platform::toUtf8(links_.hostExeFile()));
        port_ = caseCallPort(exe.parent_path() / "Config" / "SysCfg.ini");
    }
    if (port_ < 0) {
        waitFor(stop, settings_.retryPeriod);
        return false;
    }
    const std::string path = devicePath(settings_.devicePattern, port_);
    int error = line_.open(path);
    if (error == 0) error = line_.applyLine(platform::SerialLine{});
    if (error != 0) {
        line_.close();
        log_.warnEvery(60s, "case-call port %s does not open: %s", path.c_str(), std::strerror(error));
        waitFor(stop, settings_.retryPeriod);
        return false;
    }
    log_.info("case calls read from %s", path.c_str());
    return true;
}

void TCaseCallSerialReader::readOnce() {
    std::array<uint8_t, kReadBytes> bytes{};
    const auto got = line_.read(bytes, platform::SerialReadTimeouts{settings_.pollPeriod, 10ms});
    if (got.bytes > 0) {
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), got.bytes);
        for (const int n : text_.feed(text))
            if (n > 0 && links_.callCase) links_.callCase(n);
    }
    if (!got.ok()) {
        log_.warn("case-call port %s failed: %s", line_.path().c_str(), std::strerror(got.error));
        line_.close();
        port_ = -1;  // read the setting again: the port may have been changed
    }
}
