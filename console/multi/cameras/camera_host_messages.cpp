#include "console/multi/cameras/camera_host_messages.h"

#include "common/base/window_messages.h"

namespace console {

void fillCameraTargets(THostMessageDispatch::Targets& targets, TVideoDeviceManager& devices,
                       TVideoDeviceListView& list) {
    targets.onlineVideoDevices = [&devices](int32_t count, std::span<const uint8_t> body) {
        devices.OnOnlineList(count, body);
    };
    targets.cameraChannels = [list = QPointer(&list)](int32_t count, std::span<const uint8_t> body) {
        if (list) list->DecodeItemListData(count, body);
    };
    targets.videoDevices = [&devices](int32_t count, std::span<const uint8_t> body) {
        devices.OnDeviceList(count, body);
    };
}

void bindCameraList(THostMessageDispatch& dispatch, TVideoDeviceListView& list, uint64_t hostId) {
    list.SetID_ZRPW_u64p(hostId);
    dispatch.SetListHost(ESourceList::VideoDevices, hostId);
}

void clearCameraViews(TVideoDeviceManager& devices, TVideoDeviceListView& list) {
    list.SetID_ZRPW_u64p(0);
    list.Clear();
    devices.Clear();
}

TDeviceStatesReceiver::TDeviceStatesReceiver(TVideoDeviceManager& devices, TVideoDeviceListView& list)
    : platform::MessageReceiver("console.cameras") {
    table().route(kMsgDeviceStates, [this, &devices, list = QPointer(&list)](platform::MessageEvent& e) {
        if (e.lParam() != 0 || !list) return;
        list->RefreshOnline(
            [&devices](uint64_t device, uint16_t channel) { return devices.ChannelOnline(device, channel); });
        ++handled_;
    });
}

void TDeviceStatesReceiver::postDeviceStates() { platform::postMessage(this, kMsgDeviceStates, 0, 0); }

TConsoleCameras::TConsoleCameras(Settings settings) : list_(new TVideoDeviceListView()) {
    devices_ = std::make_unique<TVideoDeviceManager>(TVideoDeviceManager::Links{
        std::move(settings.currentHost), std::move(settings.send),
        // The receiver outlives every call: both go in the destructor, the manager last.
        [this] { states_->postDeviceStates(); }, settings.sender});
    states_ = std::make_unique<TDeviceStatesReceiver>(*devices_, *list_);
}

TConsoleCameras::~TConsoleCameras() {
    states_.reset();
    if (list_ && !list_->parent()) delete list_.data();
}

void TConsoleCameras::Bind(THostMessageDispatch& dispatch, uint64_t hostId) {
    if (list_) bindCameraList(dispatch, *list_, hostId);
}

void TConsoleCameras::Clear() {
    if (list_) clearCameraViews(*devices_, *list_);
    else devices_->Clear();
}

}  // namespace console
