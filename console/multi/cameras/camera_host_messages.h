#pragma once
// The cameras' part of the host messages: the dispatch's camera rows reach
// the device manager (250, 253) and the channel list (252), the list and the
// dispatch's list check follow the current host, and the device states'
// message (44044) renews the channel list's online marks on the main thread.
#include <cstdint>

#include "console/multi/cameras/camera_channel_list.h"
#include "console/multi/cameras/video_device_manager.h"
#include "console/multi/sources/host_message_dispatch.h"
#include "platform/messages.h"

namespace console {

void fillCameraTargets(THostMessageDispatch::Targets& targets, TVideoDeviceManager& devices,
                       TVideoDeviceListView& list);

// The host the list shows (0: none), for the list and the dispatch's check.
void bindCameraList(THostMessageDispatch& dispatch, TVideoDeviceListView& list, uint64_t hostId);

// The host views' clear when no host is current: the channels and both device lists go.
void clearCameraViews(TVideoDeviceManager& devices, TVideoDeviceListView& list);

// Takes 44044 on the main thread; postDeviceStates() is the manager's link.
class TDeviceStatesReceiver : public platform::MessageReceiver {
public:
    TDeviceStatesReceiver(TVideoDeviceManager& devices, TVideoDeviceListView& list);
    // Safe from any thread.
    void postDeviceStates();
    uint64_t Handled() const { return handled_; }

private:
    uint64_t handled_ = 0;
};

}  // namespace console
