#pragma once
// The dispatch of the hosts' messages (window message 2124) into the main
// window's lists and the wall mirror, without the window: one row per
// MainType / SubType with its conditions and handler, and the targets the
// main form gives it. Every read stays inside the message's Size_u32 and the
// payload that came with it.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/base/message.h"
#include "console/multi/sources/source_list_decoders.h"
#include "console/multi/zrpw_info.h"
#include "platform/log.h"

namespace console {

constexpr int64_t kReplayLParam = -10000;  // a replay of the current host's cache

// A whole host message: its head and the Size_u32 bytes that head covers.
class HostMessageReader {
public:
    // nullopt: shorter than a head, a wrong sign, or a Size_u32 below the
    // head or above the payload.
    static std::optional<HostMessageReader> open(std::span<const uint8_t> payload);

    const RMessageHead_Head& head() const { return head_; }
    std::span<const uint8_t> message() const { return message_; }
    // The bytes from offset to the end of the message; empty past it.
    std::span<const uint8_t> from(size_t offset) const;
    // The head's record count (Value_n32 at 20) and the records from 24.
    int32_t count() const { return head_.Value_n32; }
    std::span<const uint8_t> records() const { return from(kMessageHeadSize); }
    std::optional<uint64_t> u64At(size_t offset) const;

private:
    RMessageHead_Head head_;
    std::span<const uint8_t> message_;
};

// The lists that carry the id of the host they show.
enum class ESourceList : uint8_t { Cases, Inputs, Websites, Windows, Apps, VideoDevices };
constexpr size_t kSourceListCount = 6;

// One entry of the players' list (1 / 218).
struct RPlayerEntry {
    uint16_t Component_u16 = 0;
    uint16_t Index_u16 = 0;  // the slide of an office player
    uint64_t PlayerHWND_u64 = 0;
    uint64_t ViewerID_u64 = 0;
    std::u16string Text_s16;
    bool operator==(const RPlayerEntry&) const = default;
};
std::vector<RPlayerEntry> decodePlayerEntries(int32_t count, std::span<const uint8_t> data);

// A media player's play status (1 / 214), as it reports it about twice a second.
struct RMediaPlayStatus {
    uint64_t PlayerHWND_u64 = 0;
    uint64_t ViewerID_u64 = 0;
    int64_t Duration_n64 = 0;  // ms
    int64_t Position_n64 = 0;  // ms
    float Speed_f32 = 1.0f;
    int32_t State_n32 = 0;
    uint8_t Sound_u8 = 0;
    uint8_t Volume_u8 = 0;
};
// nullopt when the message is shorter than the status.
std::optional<RMediaPlayStatus> decodeMediaPlayStatus(const HostMessageReader& m);

class THostMessageDispatch {
public:
    // What the main form gives; an empty target is a list that does not exist
    // (yet), and its row does nothing.
    struct Targets {
        std::function<PZRPWInfo()> currentHost;
        // A console of one host over its own link (false): no row asks for a
        // current host, its login or the host a list shows.
        bool checksHost = true;
        // 1 / 202: the case list's decoder, then message 44051 sent for the host.
        std::function<void(int32_t count, std::span<const uint8_t> data)> cases;
        std::function<void(const PZRPWInfo& host)> caseButtons;
        // 1 / 204: the stop-edit time (Value_n16) and the inputs.
        std::function<void(int16_t stopEditTime, std::vector<panel::RInputerTile>)> inputs;
        std::function<void(std::vector<panel::RWebsiteSite>)> websites;
        std::function<void(std::vector<panel::WindowListEntry>)> windows;
        std::function<void(std::vector<panel::RAppProgram>)> apps;
        // The wall mirror's own decoder (1 / 212 and its MainType 2 changes);
        // empty while the mirror does not exist.
        std::function<bool(std::span<const uint8_t> message)> mirror;
        // 1 / 218: the entries of the three controller kinds, then a clear of
        // each kind the message held no entry of.
        std::function<void(const std::vector<RPlayerEntry>&)> players;
        std::function<void(uint16_t component)> clearControllers;
        // 2 / 513.
        std::function<void()> clearCases;
        std::function<void(uint64_t caseId)> deleteCase;
        // 2 / 541: the stop-edit time (Value_n16) for the number box, and the
        // input whose id matches takes the alias and OS kind (Kind_u8).
        std::function<void(int16_t stopEditTime, const std::u16string& inputId, const std::u16string& alias,
                           uint8_t os)>
            inputAlias;
        // 2 / 547: after the host record took its colour (Kind_u8 non-zero:
        // the viewers', else the wall's), message 1124 to the splitter form.
        std::function<void(const PZRPWInfo& host, uint8_t kind)> colours;
        // 1 / 250, 252 and 253: the camera lists' counts (Value_n32) and
        // bodies (the bytes after the head), for the device manager (250,
        // 253) and the channel list (252).
        std::function<void(int32_t count, std::span<const uint8_t> body)> onlineVideoDevices;
        std::function<void(int32_t count, std::span<const uint8_t> body)> cameraChannels;
        std::function<void(int32_t count, std::span<const uint8_t> body)> videoDevices;
        // 1 / 210: a material file list of the current host's login (file
        // type Kind_u8, count Value_n32, the records).
        std::function<void(uint64_t loginId, uint8_t fileType, uint32_t count, std::span<const uint8_t> data)>
            materialFiles;
        // 2 / 535: after the current host's record took it, whether the
        // split lines are hidden.
        std::function<void(bool hidden)> splitLines;
        // The controller tiles: 1 / 214 a media player's status, 1 / 270 an
        // office player's slide (the tile's, and the viewer editor's when it
        // is open on that viewer), 2 / 600 the media tile of a player that quit.
        std::function<void(const RMediaPlayStatus&)> mediaStatus;
        std::function<void(uint64_t playerHwnd, uint64_t viewerId, int16_t slide)> officeSlide;
        std::function<void(uint64_t playerHwnd, uint64_t viewerId, int16_t slide)> officeSlideShown;
        std::function<void(uint64_t controllerId)> playerClosed;
        // 1 / 203: the team rows' decoder (count @20, teams from 24); 2 / 512:
        // a case the host saved (body from 24) with the current host's id.
        std::function<void(int32_t count, std::span<const uint8_t> data)> cycleTeams;
        std::function<void(uint64_t hostId, std::span<const uint8_t> body)> caseCreated;
    };

    struct Conditions {
        bool current = false;  // a current host is set
        std::optional<ESourceList> list;  // the list shows the current host
        bool logged = false;   // the current host is logged in
        bool mirror = false;   // the wall mirror exists
    };
    using Handler = void (THostMessageDispatch::*)(const HostMessageReader&, const PZRPWInfo& host);
    struct Row {
        uint8_t mainType;
        uint16_t subType;
        Conditions conditions;
        Handler handler;
    };
    static std::span<const Row> Rows();
    static const Row* FindRow(uint8_t mainType, uint16_t subType);

    explicit THostMessageDispatch(Targets targets);

    // ID_ZRPW_u64m of a list view: the host it shows, 0 for none.
    void SetListHost(ESourceList list, uint64_t hostId) { listHosts_[size_t(list)] = hostId; }
    uint64_t ListHost(ESourceList list) const { return listHosts_[size_t(list)]; }

    // One 2124: the payload (the caller keeps and frees it) and the record the
    // link received it for; LParam kReplayLParam stands for the current host.
    // True when a row's conditions held and its handler ran.
    bool Dispatch(std::span<const uint8_t> payload, const PZRPWInfo& from, int64_t lParam = 0);

private:
    bool conditionsHold(const Conditions& c) const;
    void onCases(const HostMessageReader& m, const PZRPWInfo& host);
    void onInputs(const HostMessageReader& m, const PZRPWInfo& host);
    void onWebsites(const HostMessageReader& m, const PZRPWInfo& host);
    void onWindows(const HostMessageReader& m, const PZRPWInfo& host);
    void onApps(const HostMessageReader& m, const PZRPWInfo& host);
    void onMirror(const HostMessageReader& m, const PZRPWInfo& host);
    void onPlayers(const HostMessageReader& m, const PZRPWInfo& host);
    void onCaseDeleted(const HostMessageReader& m, const PZRPWInfo& host);
    void onInputAlias(const HostMessageReader& m, const PZRPWInfo& host);
    void onColours(const HostMessageReader& m, const PZRPWInfo& host);
    void onOnlineVideoDevices(const HostMessageReader& m, const PZRPWInfo& host);
    void onCameraChannels(const HostMessageReader& m, const PZRPWInfo& host);
    void onVideoDevices(const HostMessageReader& m, const PZRPWInfo& host);
    void onMaterialFiles(const HostMessageReader& m, const PZRPWInfo& host);
    void onSplitLines(const HostMessageReader& m, const PZRPWInfo& host);
    void onMediaStatus(const HostMessageReader& m, const PZRPWInfo& host);
    void onOfficeSlide(const HostMessageReader& m, const PZRPWInfo& host);
    void onPlayerClosed(const HostMessageReader& m, const PZRPWInfo& host);
    void onCycleTeams(const HostMessageReader& m, const PZRPWInfo& host);
    void onCaseCreated(const HostMessageReader& m, const PZRPWInfo& host);

    Targets targets_;
    std::array<uint64_t, kSourceListCount> listHosts_{};
    platform::Log log_{"console.dispatch"};
};

}  // namespace console
