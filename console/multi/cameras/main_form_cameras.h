#pragma once
// The cameras in the multi-host console's main window: the channel list is
// the camera page's view, and the camera button opens the settings form on
// the current host. Header only: the window's library links the cameras',
// not the other way round.
#include <memory>

#include "common/config/language_manager.h"
#include "console/multi/cameras/camera_host_messages.h"
#include "console/multi/cameras/video_device_set_form.h"
#include "console/multi/qdmx_message_manager.h"
#include "console/multi/window/main_form.h"
#include "console/multi/zrpw_manager.h"

namespace console {

// links: null for a console without host links (nothing is then sent).
inline std::unique_ptr<TConsoleCameras> makeConsoleCameras(TZRPWManager& hosts, TQDMX_MessageManager* links) {
    TConsoleCameras::Settings settings;
    settings.currentHost = [&hosts] { return hosts.ZRPWInfo_Current_prp(); };
    if (links)
        settings.send = [links](const PZRPWInfo& host, std::span<const uint8_t> message) {
            return links->SendDataToBXOG(host, message.data(), uint32_t(message.size()), true);
        };
    return std::make_unique<TConsoleCameras>(std::move(settings));
}

// The camera button's form, modal, kept inside the window.
inline void hookCameras(RMainFormHooks& hooks, TConsoleCameras& cameras, TZRPWManager& hosts,
                        const TLanguageManager* language) {
    hooks.OpenVideoDeviceSettings = [&cameras, &hosts, language](TMainForm& form) {
        TMirrorFormLinks links;
        links.language = language;
        links.mainFormBounds = [&form] { return form.frameGeometry(); };
        OpenVideoDeviceSetForm(cameras.Devices(), hosts.ZRPWInfo_Current_prp(), std::move(links), &form);
    };
}

inline void showCameraList(TMainForm& form, TConsoleCameras& cameras) {
    form.SetSourceView(ESourcePage::VideoDevice, cameras.List());
}

}  // namespace console
