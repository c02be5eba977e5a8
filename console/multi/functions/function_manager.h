#pragma once
// The console's function buttons: groups of fixed commands kept in
// System/KBG/gfb.ifm beside the executable, and the sending of one command to
// an outside device over TCP or UDP, out of a serial port of this PC, or out
// of a serial port of a wall PC through its host's control link.
//
// Main thread, but for the sends: they run in order on a worker of the
// manager's own, so a peer that does not answer never holds the window.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/multi/functions/function_records.h"
#include "host/core/devices/tcom_controler.h"
#include "platform/log.h"

namespace console {
class TZRPWManager;
class TQDMX_MessageManager;
}  // namespace console

namespace console::functions {

constexpr uint16_t kSubSerialPassThrough = 550;
constexpr uint32_t kSendPauseMs = 200;       // after a whole send, so the device takes it before the close
constexpr int32_t kConnectTimeoutMs = 2000;
constexpr size_t kSendQueueLimit = 32;       // sends waiting; more give false at once

// The bytes a command sends: hex text upper-cased, spaces dropped, each pair of
// digits one byte (nullopt for any other character or an odd digit count); a
// plain text as it stands. nullopt too for an empty command.
std::optional<std::vector<uint8_t>> commandBytes(const RMulticonsole_FunctionInfo& function);
// The serial pass-through a wall PC's control server writes out of its port:
// 44 + text length bytes, the text unconverted with its NUL; nullopt for a text
// its u16 length cannot count.
std::optional<std::vector<uint8_t>> serialPassThroughMessage(uint64_t loginId,
                                                            const RMulticonsole_FunctionInfo& function);
// The serial device pattern of this PC: [COM] DEVICE of the console's
// Config/Config.ini, "/dev/ttyS{n}" when it names none.
std::string consoleSerialPattern(const std::filesystem::path& configIni);

class TMulticonsole_FunctionManager {
public:
    struct Settings {
        std::filesystem::path programDir;  // holds System/ and Config/
        TZRPWManager* hosts = nullptr;            // for sends through a host
        TQDMX_MessageManager* links = nullptr;
        // The console PC's ports; the pattern is read from Config/Config.ini
        // unless serialFromConfig is off.
        TCOMControlerSettings serial;
        bool serialFromConfig = true;
    };

    explicit TMulticonsole_FunctionManager(Settings settings);
    // Waits for the send under way (bounded by its time-outs); queued ones give false.
    ~TMulticonsole_FunctionManager();
    TMulticonsole_FunctionManager(const TMulticonsole_FunctionManager&) = delete;
    TMulticonsole_FunctionManager& operator=(const TMulticonsole_FunctionManager&) = delete;

    const GroupList& List_Group_tp() const { return List_Groups_tm; }
    // The first group whose button is selected; -1 and none without one.
    int32_t SelectedIndex_n32p() const;
    PGroup SelectedGroup_prp() const;

    // Reads the file; a file that is missing, foreign or does not parse whole
    // leaves the list as it is. The groups replaced go to OnGroupsDropped_fm.
    bool Load();
    // Writes the list (an empty one deletes the file). With a list that is not
    // the manager's own, the own groups missing from it are dropped and it
    // becomes the manager's. False when the file could not be written.
    bool Save();
    bool Save(const GroupList& List_Groups_ti);
    // Appends and saves; the position, -1 for none.
    int32_t AddGroup(PGroup Group_pri);
    // Removes and drops the group (out of range: nothing); the caller saves.
    void DeleteGroup(int32_t Index_n32i);
    // The first with exactly these bytes as its name, or none.
    PGroup GetGroup(std::string_view Name_s8i) const;
    static PFunction GetFunction(const PGroup& Group_pri, std::string_view Name_s8i);

    // Queues the function's command (a copy of it); the result comes when it
    // was sent: false at once for no function, nothing to send or a send kind
    // above 3; always false for a wall PC's port, whose result is not known.
    std::future<bool> SendCommand(const PFunction& Function_pri);

    std::filesystem::path FileName() const { return file_; }
    TZRPWManager* Hosts() const { return settings_.hosts; }
    // Told the groups that left the list, so that their controls go on the
    // main thread; the records live on while anything still holds them.
    std::function<void(const GroupList&)> OnGroupsDropped_fm;

private:
    struct Send {
        RMulticonsole_FunctionInfo info;
        std::vector<uint8_t> bytes;
        std::promise<bool> result;
    };
    void drop(GroupList groups);
    void run(std::stop_token stop);
    bool send(const Send& s);
    bool sendTcp(const Send& s);
    bool sendUdp(const Send& s);
    bool sendLocalSerial(const Send& s);
    bool sendHostSerial(const Send& s);

    Settings settings_;
    std::filesystem::path file_;
    platform::Log log_{"console.functions"};
    GroupList List_Groups_tm;
    TCOMControler serial_;  // worker only

    std::mutex queueLock_;  // guards queue_
    std::condition_variable_any queued_;
    std::deque<Send> queue_;
    std::jthread worker_;  // last: it starts once everything above exists
};

}  // namespace console::functions
