#pragma once
// The cameras' part of the host messages: the dispatch's camera rows reach
// the device manager (250, 253) and the channel list (252), the list and the
// dispatch's list check follow the current host, and the device states'
// message (44044) renews the channel list's online marks on the main thread.
#include <QPointer>

#include <cstdint>
#include <memory>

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

// The console's cameras as one object: the device manager on the send path,
// the channel list (a source view of the window, which then owns it), and
// the device states' receiver. Made once by the program, kept until it ends.
class TConsoleCameras {
public:
    struct Settings {
        std::function<PZRPWInfo()> currentHost;
        std::function<int64_t(const PZRPWInfo& host, std::span<const uint8_t> message)> send;
        uint16_t sender = kComponentMultiConsole;
    };
    explicit TConsoleCameras(Settings settings);
    ~TConsoleCameras();  // the list too while no window took it
    TConsoleCameras(const TConsoleCameras&) = delete;
    TConsoleCameras& operator=(const TConsoleCameras&) = delete;

    TVideoDeviceManager& Devices() { return *devices_; }
    // Null once the window that took it is gone.
    TVideoDeviceListView* List() const { return list_.data(); }
    const TDeviceStatesReceiver& States() const { return *states_; }
    void FillTargets(THostMessageDispatch::Targets& targets) { fillCameraTargets(targets, *devices_, *list_); }
    void Bind(THostMessageDispatch& dispatch, uint64_t hostId);
    void Clear();

private:
    QPointer<TVideoDeviceListView> list_;
    std::unique_ptr<TVideoDeviceManager> devices_;
    std::unique_ptr<TDeviceStatesReceiver> states_;
};

}  // namespace console
