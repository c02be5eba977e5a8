#pragma once
// The lists the consoles are shown, as the control server keeps their latest
// copy: the depot's file lists and the host's pushed lists. Each has its own
// lock and an update stamp; a console is sent a list again whenever the stamp
// differs from the one it was last sent, so a list changed twice between two
// passes goes out once, in its latest form.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace csrv {

enum class EKeptList : uint8_t {
    ViewerInfo,
    VideoFiles,
    ImageFiles,
    PptFiles,
    WordFiles,
    ExcelFiles,
    WebList,
    Desktops,
    VideoDeviceList,
    VideoDeviceChannels,
    OnlineVideoDevices,
    AppDock,
    WindowDock,
    PreviewCases,
    ViewerCycles,
    ScrollTitles,
};

struct KeptListRow {
    EKeptList list;
    uint16_t hostSubType;  // the host's push that fills it; 0 for the depot's lists
    int8_t depotFileType;  // 0 video ... 4 Excel; -1 for the host's lists
    std::string_view name;
};

inline constexpr KeptListRow kKeptLists[] = {
    {EKeptList::ViewerInfo, 212, -1, "viewer info"},
    {EKeptList::VideoFiles, 0, 0, "video files"},
    {EKeptList::ImageFiles, 0, 1, "image files"},
    {EKeptList::PptFiles, 0, 2, "PowerPoint files"},
    {EKeptList::WordFiles, 0, 3, "Word files"},
    {EKeptList::ExcelFiles, 0, 4, "Excel files"},
    {EKeptList::WebList, 206, -1, "web list"},
    {EKeptList::Desktops, 204, -1, "desktop info list"},
    {EKeptList::VideoDeviceList, 253, -1, "video-device list"},
    {EKeptList::VideoDeviceChannels, 252, -1, "video-device channel items"},
    {EKeptList::OnlineVideoDevices, 250, -1, "online video devices"},
    {EKeptList::AppDock, 208, -1, "app dock list"},
    {EKeptList::WindowDock, 207, -1, "window dock list"},
    {EKeptList::PreviewCases, 202, -1, "preview cases"},
    {EKeptList::ViewerCycles, 203, -1, "viewer cycles"},
    {EKeptList::ScrollTitles, 211, -1, "scroll-title info"},
};
inline constexpr size_t kKeptListCount = std::size(kKeptLists);

const KeptListRow* keptListOfHostPush(uint16_t subType);
const KeptListRow* keptListOfDepotType(uint8_t fileType);

// One kept message, shared with the senders that still send it.
using SharedMessage = std::shared_ptr<const std::vector<uint8_t>>;

class TKeptLists {
public:
    // Replaces the kept message (readdressed from this server to the consoles)
    // and gives it a new stamp. An empty message is refused.
    bool Set(EKeptList list, std::span<const uint8_t> message);
    struct Kept {
        SharedMessage message;
        uint64_t stamp = 0;  // 0: nothing kept yet
    };
    Kept Get(EKeptList list) const;

private:
    struct Slot {
        mutable std::mutex mutex;  // guards message and stamp
        SharedMessage message;
        uint64_t stamp = 0;
    };
    std::array<Slot, kKeptListCount> slots_;
    std::atomic<uint64_t> lastStamp_{0};
};

}  // namespace csrv
