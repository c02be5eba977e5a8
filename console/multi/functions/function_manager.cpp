#include "console/multi/functions/function_manager.h"

#include <algorithm>
#include <exception>
#include <limits>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "common/net/socket_util.h"
#include "common/net/tcp_client.h"
#include "common/net/udp_client.h"
#include "console/controls/button.h"
#include "console/multi/qdmx_message_manager.h"
#include "console/multi/zrpw_manager.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/text.h"
#include "platform/clock.h"
#include "platform/thread.h"

namespace console::functions {
namespace {

constexpr size_t kLargestFile = 64u << 20;

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::vector<uint8_t>> hexBytes(std::string_view text) {
    std::string digits;
    for (char c : text) {
        if (c == ' ') continue;
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (hexValue(c) < 0) return std::nullopt;
        digits.push_back(c);
    }
    if (digits.size() % 2 != 0) return std::nullopt;
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < digits.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(hexValue(digits[i]) << 4 | hexValue(digits[i + 1])));
    return bytes;
}

std::future<bool> ready(bool value) {
    std::promise<bool> p;
    p.set_value(value);
    return p.get_future();
}

}  // namespace

std::optional<std::vector<uint8_t>> commandBytes(const RMulticonsole_FunctionInfo& function) {
    const std::string& command = function.Command_pc8;
    if (command.empty()) return std::nullopt;
    auto bytes = function.Head_r.CommandKind_u8 == kCommandHex
                     ? hexBytes(command)
                     : std::optional(std::vector<uint8_t>(command.begin(), command.end()));
    if (bytes && bytes->empty()) return std::nullopt;
    return bytes;
}

std::optional<std::vector<uint8_t>> serialPassThroughMessage(uint64_t loginId,
                                                            const RMulticonsole_FunctionInfo& function) {
    const std::string& text = function.Command_pc8;
    if (text.size() + 1 > std::numeric_limits<uint16_t>::max()) return std::nullopt;
    const auto size = static_cast<uint32_t>(44 + text.size());
    auto head = makeHead(kMainCommand, kSubSerialPassThrough, kComponentMultiConsole, kComponentControlServer, size);
    head.Session_u16 = 0;
    common::ByteWriter w;
    head.writeTo(w);
    w.u64(loginId);
    const auto& com = function.Head_r.COM_r;
    w.u8(com.Index_u8);
    w.u8(com.Parity_u8);
    w.u8(com.ByteSize_u8);
    w.u8(com.StopBits_u8);
    w.u32(com.Baudrate_u32);
    w.u8(function.Head_r.CommandKind_u8);
    w.u16(static_cast<uint16_t>(text.size() + 1));
    w.bytes({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    w.u8(0);
    return w.take();
}

std::string consoleSerialPattern(const std::filesystem::path& configIni) {
    constexpr std::string_view kDefault = "/dev/ttyS{n}";
    const std::string pattern = platform::IniFile(configIni).ReadString("COM", "DEVICE", kDefault);
    return pattern.empty() ? std::string(kDefault) : pattern;
}

namespace {

TCOMControlerSettings serialSettings(const TMulticonsole_FunctionManager::Settings& s) {
    TCOMControlerSettings serial = s.serial;
    if (s.serialFromConfig) serial.devicePattern = consoleSerialPattern(s.programDir / "Config" / "Config.ini");
    return serial;
}

}  // namespace

TMulticonsole_FunctionManager::TMulticonsole_FunctionManager(Settings settings)
    : settings_(std::move(settings)),
      file_(settings_.programDir / "System" / "KBG" / "gfb.ifm"),
      serial_(serialSettings(settings_)),
      worker_([this](std::stop_token stop) { run(stop); }) {
    Load();
}

TMulticonsole_FunctionManager::~TMulticonsole_FunctionManager() {
    worker_.request_stop();
    queued_.notify_all();
    worker_ = {};
    for (auto& s : queue_) s.result.set_value(false);
}

int32_t TMulticonsole_FunctionManager::SelectedIndex_n32p() const {
    for (size_t i = 0; i < List_Groups_tm.size(); ++i) {
        const auto& button = List_Groups_tm[i]->Button_t;
        if (button && button->Selected_b8p()) return static_cast<int32_t>(i);
    }
    return -1;
}

PGroup TMulticonsole_FunctionManager::SelectedGroup_prp() const {
    const int32_t i = SelectedIndex_n32p();
    return i < 0 ? nullptr : List_Groups_tm[static_cast<size_t>(i)];
}

void TMulticonsole_FunctionManager::drop(GroupList groups) {
    if (!groups.empty() && OnGroupsDropped_fm) OnGroupsDropped_fm(groups);
}

bool TMulticonsole_FunctionManager::Load() {
    const auto read = platform::readFile(file_, kLargestFile);
    if (read.status != platform::FileRead::Status::Read) return false;
    auto groups = decodeFunctionFile(read.bytes);
    if (!groups) {
        log_.warn("%s does not parse whole (%zu bytes): the list stays", file_.c_str(), read.bytes.size());
        return false;
    }
    auto old = std::exchange(List_Groups_tm, std::move(*groups));
    drop(std::move(old));
    return true;
}

bool TMulticonsole_FunctionManager::Save() { return Save(List_Groups_tm); }

bool TMulticonsole_FunctionManager::Save(const GroupList& List_Groups_ti) {
    if (&List_Groups_ti != &List_Groups_tm) {
        GroupList gone;
        for (const auto& g : List_Groups_tm)
            if (std::find(List_Groups_ti.begin(), List_Groups_ti.end(), g) == List_Groups_ti.end()) gone.push_back(g);
        List_Groups_tm = List_Groups_ti;
        drop(std::move(gone));
    }
    if (const int error = platform::makeFolders(file_.parent_path()); error != 0) {
        log_.error("%s: %s", file_.parent_path().c_str(), platform::errorText(error).c_str());
        return false;
    }
    if (List_Groups_tm.empty()) return platform::removeFile(file_) == 0;
    const auto bytes = encodeFunctionFile(List_Groups_tm);
    if (!bytes) {
        log_.error("%s: a text is too long for the file; the old file stays", file_.c_str());
        return false;
    }
    if (const int error = platform::replaceFileKeepingBackup(file_, *bytes); error != 0) {
        log_.error("%s: %s; the old file stays", file_.c_str(), platform::errorText(error).c_str());
        return false;
    }
    return true;
}

int32_t TMulticonsole_FunctionManager::AddGroup(PGroup Group_pri) {
    if (!Group_pri) return -1;
    List_Groups_tm.push_back(std::move(Group_pri));
    Save();
    return static_cast<int32_t>(List_Groups_tm.size()) - 1;
}

void TMulticonsole_FunctionManager::DeleteGroup(int32_t Index_n32i) {
    if (Index_n32i < 0 || static_cast<size_t>(Index_n32i) >= List_Groups_tm.size()) return;
    auto gone = List_Groups_tm[static_cast<size_t>(Index_n32i)];
    List_Groups_tm.erase(List_Groups_tm.begin() + Index_n32i);
    drop({std::move(gone)});
}

PGroup TMulticonsole_FunctionManager::GetGroup(std::string_view Name_s8i) const {
    for (const auto& g : List_Groups_tm)
        if (g->Info_r.Name_pc8 == Name_s8i) return g;
    return nullptr;
}

PFunction TMulticonsole_FunctionManager::GetFunction(const PGroup& Group_pri, std::string_view Name_s8i) {
    if (!Group_pri) return nullptr;
    for (const auto& f : Group_pri->List_Functions_t)
        if (f->Info_r.Name_pc8 == Name_s8i) return f;
    return nullptr;
}

std::future<bool> TMulticonsole_FunctionManager::SendCommand(const PFunction& Function_pri) {
    if (!Function_pri || Function_pri->Info_r.Head_r.SendKind_u8 > kSendHostSerial) return ready(false);
    auto bytes = commandBytes(Function_pri->Info_r);
    if (!bytes) return ready(false);
    std::lock_guard lock(queueLock_);
    if (queue_.size() >= kSendQueueLimit) {
        log_.warnEvery(std::chrono::seconds(30), "%zu sends wait: one more is dropped", queue_.size());
        return ready(false);
    }
    queue_.push_back(Send{Function_pri->Info_r, std::move(*bytes), {}});
    auto result = queue_.back().result.get_future();
    queued_.notify_one();
    return result;
}

void TMulticonsole_FunctionManager::run(std::stop_token stop) {
    platform::nameCurrentThread("function-send");
    for (;;) {
        std::unique_lock lock(queueLock_);
        if (!queued_.wait(lock, stop, [this] { return !queue_.empty(); })) return;
        Send s = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        bool sent = false;
        try {
            sent = send(s);
        } catch (const std::exception& e) {
            log_.error("send of %s: %s", s.info.Name_pc8.c_str(), e.what());
        }
        s.result.set_value(sent);
    }
}

bool TMulticonsole_FunctionManager::send(const Send& s) {
    switch (s.info.Head_r.SendKind_u8) {
        case kSendTcp: return sendTcp(s);
        case kSendUdp: return sendUdp(s);
        case kSendLocalSerial: return sendLocalSerial(s);
        case kSendHostSerial: return sendHostSerial(s);
        default: return false;
    }
}

bool TMulticonsole_FunctionManager::sendTcp(const Send& s) {
    if (s.info.Head_r.SocketPort_u16 == 0 || s.info.SocketAddr_pc8.empty()) return false;
    TClientSocket_TCP client;
    client.SetHost_s8p(s.info.SocketAddr_pc8);
    client.SetPort_u16p(s.info.Head_r.SocketPort_u16);
    if (!client.Open(false, kConnectTimeoutMs)) {
        log_.warn("function %s: %s:%u does not answer", s.info.Name_pc8.c_str(), s.info.SocketAddr_pc8.c_str(),
                  s.info.Head_r.SocketPort_u16);
        return false;
    }
    const bool sent =
        client.SendBuf_AppointSize(s.bytes.data(), static_cast<int32_t>(s.bytes.size()), kConnectTimeoutMs);
    if (sent) platform::Sleep(kSendPauseMs);
    client.Close();
    return sent;
}

bool TMulticonsole_FunctionManager::sendUdp(const Send& s) {
    if (s.info.Head_r.SocketPort_u16 == 0 || s.info.SocketAddr_pc8.empty()) return false;
    auto to = common::net::makeAddress(s.info.SocketAddr_pc8, s.info.Head_r.SocketPort_u16);
    if (!to) {
        const auto resolved = common::net::lookupHost(s.info.SocketAddr_pc8);
        if (!resolved) return false;
        to = common::net::anyAddress(s.info.Head_r.SocketPort_u16);
        to->sin_addr = *resolved;
    }
    TClientSocket_UDP client;
    const auto size = static_cast<int32_t>(s.bytes.size());
    return client.SendBuffer_NOCS(*to, s.bytes.data(), size) == size;
}

bool TMulticonsole_FunctionManager::sendLocalSerial(const Send& s) {
    const auto& com = s.info.Head_r.COM_r;
    const int32_t written = serial_.WriteData(com.Index_u8, com.Baudrate_u32, com.Parity_u8, com.ByteSize_u8,
                                              com.StopBits_u8, s.bytes, kSendPauseMs);
    return written >= 0;
}

bool TMulticonsole_FunctionManager::sendHostSerial(const Send& s) {
    if (!settings_.hosts || !settings_.links) return false;
    PZRPWInfo host;
    for (const auto& h : settings_.hosts->List_ZRPWInfo_tp()) {
        std::string address;
        {
            auto lock = settings_.hosts->LockRecords();
            address = platform::toUtf8(h->Addr_pc16);
        }
        if (address == s.info.ZRPW_Addr_pc8) {
            host = h;
            break;
        }
    }
    if (!host || !host->Logined_b8) return false;
    const auto message = serialPassThroughMessage(host->LoginID_u64, s.info);
    if (message) settings_.links->SendDataToBXOG(host, message->data(), static_cast<uint32_t>(message->size()), true);
    return false;
}

}  // namespace console::functions
