#pragma once
// The capture devices plugged into the wall PC, listed once at start beside
// the desktop sharers, and the previews that show them in viewers. Created by
// the desktop-sharer manager and kept for the whole run; used on the main
// thread (frames are drawn on each preview's own thread).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "host/core/capture/capture_backend.h"
#include "host/core/capture/desktop_sharer_info.h"
#include "host/core/capture/video_input_info.h"
#include "host/core/capture/video_intupter.h"

class TDirect3D;

class TDS_VideoInputManager {
public:
    // The frame halving settings as they are when a preview starts.
    using FFrameLimit = std::function<TInputFrameLimit()>;

    // Lists the backend's devices at once.
    TDS_VideoInputManager(TDirect3D& renderer, std::unique_ptr<ICaptureBackend> backend, FFrameLimit limit = {});
    ~TDS_VideoInputManager();  // stops every preview still running
    TDS_VideoInputManager(const TDS_VideoInputManager&) = delete;
    TDS_VideoInputManager& operator=(const TDS_VideoInputManager&) = delete;

    const std::vector<RVideoInputInfo>& List_VideoInput_tp() const { return List_VideoInput_tm; }
    // One source record per input, in the same order.
    const std::vector<RDesktopSharer_Info>& List_DesktopInfo_tp() const { return List_DesktopInfo_tm; }

    // Takes the stored settings (alias, alarm text, control flag) of the
    // sources whose ID_pc16 matches; null entries are passed over.
    void UpdateAlias(std::span<const RDesktopSharer_Info* const> List_Alias_ti);

    // A preview handle (a number, never 0), or 0 when the window is 0, the
    // input number is not listed, the input has no format to show, or its
    // device does not open.
    uint32_t StartPreview(int32_t Inputer_n32i, uint64_t PlayWindow_u64i);
    void Run(uint32_t Handle_u32i);
    void StopPreview(uint32_t Handle_u32i);
    // The running preview of a handle, or null.
    const TVideoIntupter* Preview(uint32_t Handle_u32i) const;

private:
    void Enumerate();
    // The device of a name, index-th of that name in a fresh list.
    std::optional<TCaptureDevice> FindDevice(const std::u16string& name, int32_t index);

    TDirect3D& renderer_;
    std::unique_ptr<ICaptureBackend> backend_;
    FFrameLimit limit_;
    std::vector<RVideoInputInfo> List_VideoInput_tm;
    std::vector<RDesktopSharer_Info> List_DesktopInfo_tm;
    std::map<uint32_t, std::unique_ptr<TVideoIntupter>> previews_;
    uint32_t lastPreview_ = 0;
};
