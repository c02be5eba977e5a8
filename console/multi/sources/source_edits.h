#pragma once
// The edits of the current host's web-site, application and desktop-sharer
// lists: each is a command to the host, which pushes the changed list back;
// the console keeps no copy (nor the web passwords it sends).
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/base/message.h"
#include "console/multi/zrpw_info.h"

namespace console {

// The stop-edit time travels in a signed 16-bit field, as the host's own
// desktops page keeps it.
constexpr int32_t kMinStopEditTime = 1;
constexpr int32_t kMaxStopEditTime = 32767;
bool stopEditTimeTaken(int64_t seconds);

struct RWebSiteEdit {
    std::u16string Name_s16, Site_s16;
    uint8_t Browser_u8 = 0;  // 0 Edge, 1 IE
    bool SmartAddress_b8 = true;
    bool AutoLogon_b8 = false;
    std::u16string UserName_s16, Password_s16;
    bool TimedUpdate_b8 = false;
    int32_t UpdateTime_n32 = 30;
};

// The selected sharer as its list item has it.
struct RSharerRecord {
    std::u16string ID_s16, Alias_s16, AlarmContent_s16;
    uint8_t CtrlOS_u8 = 0;
};

// The messages, from sender; nullopt where a required field is empty.
std::optional<std::vector<uint8_t>> addWebSiteMessage(uint64_t loginId, const RWebSiteEdit& edit,
                                                      uint16_t sender = kComponentMultiConsole);
std::optional<std::vector<uint8_t>> addAppMessage(uint64_t loginId, const std::u16string& name,
                                                  const std::u16string& program, const std::u16string& commandLine,
                                                  uint16_t sender = kComponentMultiConsole);
// 530 (web sites) and 532 (applications): one item's index, or -1 for all.
std::vector<uint8_t> deleteListItemMessage(uint16_t subType, uint64_t loginId, int32_t index,
                                           uint16_t sender = kComponentMultiConsole);
std::vector<uint8_t> modifySharerMessage(uint64_t loginId, const RSharerRecord& sharer, const std::u16string& alias,
                                         uint8_t os, uint32_t stopEditTime, uint16_t sender = kComponentMultiConsole);

constexpr uint16_t kSubAddWebSite = 529;
constexpr uint16_t kSubDeleteWebSite = 530;
constexpr uint16_t kSubAddApp = 531;
constexpr uint16_t kSubDeleteApp = 532;
constexpr uint16_t kSubModifySharer = 541;

// The case list's delete buttons, through the mirror's case delete command
// (which checks the login): the selected case, or all (id all ones) when the
// list has items.
using DeletePreviewCase = std::function<void(uint64_t caseId)>;
bool deleteSelectedCase(const DeletePreviewCase& deleteCase, std::optional<uint64_t> selected);
bool deleteAllCases(const DeletePreviewCase& deleteCase, size_t itemCount);

class TSourceEdits {
public:
    struct Links {
        std::function<PZRPWInfo()> currentHost;
        // The one send path to a host (the message manager's).
        std::function<int64_t(const PZRPWInfo&, std::span<const uint8_t>)> send;
        // Who the commands are from.
        uint16_t sender = kComponentMultiConsole;
        // A console of one host over its own link: a web site is sent also
        // while logged out (the link's send refuses it when it is down).
        bool webSiteWhileLoggedOut = false;
    };
    explicit TSourceEdits(Links links) : links_(std::move(links)) {}

    // Each: true when the command went out to the logged-in current host.
    bool AddWebSite(const RWebSiteEdit& edit);
    // selected: the selected item's index, none for no selection.
    bool DeleteWebSite(std::optional<int32_t> selected);
    bool DeleteAllWebSites(size_t itemCount);
    // Empties the three fields once the command went out.
    bool AddApp(std::u16string& name, std::u16string& program, std::u16string& commandLine);
    bool DeleteApp(std::optional<int32_t> selected);
    bool DeleteAllApps(size_t itemCount);
    // Nothing without a name, a selected sharer, or a stop-edit time out of
    // range, nor when nothing changed against the record and the last time.
    bool ModifySharer(const RSharerRecord* selected, const std::u16string& alias, uint8_t os, int32_t stopEditTime);

    // The host-wide stop-edit time last received (its input-list push) or sent.
    uint32_t StopEditTimes_MouseStatic_u32m = 30;

private:
    // The logged-in current host, or none.
    PZRPWInfo loggedHost() const;
    bool send(const PZRPWInfo& host, const std::vector<uint8_t>& message);
    Links links_;
};

}  // namespace console
