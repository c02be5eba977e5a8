/*
 * Connects the port's camera messages and login pushes to the video device manager and the panel's
 * lists. Incoming reports and lists go through a wrapper that checks the sender before calling the
 * manager. Pushes after a control-server login run the other way: the manager's are called
 * directly on the clip thread, the panel's are queued to the thread that owns the lists.
 */
#include "host/core/port/video_device_routes.h"

#include <QMetaObject>
#include <QPointer>

#include "common/base/message.h"
#include "host/contents/video_device_manager.h"
#include "host/core/port/qfw_message_manager.h"
#include "host/panel/tiles/inputer_list_view.h"
#include "host/panel/tiles/video_device_list_view.h"
#include "platform/log.h"

namespace {

const platform::Log gLog("cameras");

// Only the named sender may change the cameras this way.
PortMessageHandler from(uint16_t sender, void (*handle)(contents::TVideoDeviceManager&, const RWallCommand&),
                        contents::TVideoDeviceManager& devices) {
    // The manager is captured by reference, so it must outlive the registered handlers. The sender
    // and the plain function pointer are copied.
    return [sender, handle, &devices](const RWallCommand& c) {
        const auto head = RMessageHead_Head::read(c.Data_pu8);
        if (!head || head->Sender_e16 != sender) {
            // Limited to one line per 30 seconds, so a stray sender cannot flood the log. Zeros
            // stand in when the head could not be read.
            gLog.warnEvery(std::chrono::seconds(30), "camera message %u from component %u ignored",
                           head ? head->SubType_e16 : 0, head ? head->Sender_e16 : 0);
            return;
        }
        handle(devices, c);
    };
}

}  // namespace

void routeVideoDevices(contents::TVideoDeviceManager& devices, TQFW_MessageManager& port) {
    using contents::TVideoDeviceManager;
    port.RegisterVideoDeviceLogin(
        [&devices](const RWallCommand& c) { devices.OnCamwatchLogin(c.Data_pu8, c.PeerAddrIn_r); });
    // The minimum size covers only the head, so a message with an empty body still reaches the
    // manager.
    port.RegisterQuery(contents::kSubOnlineDevices, kMessageHeadSize,
                       from(kComponentVideoDevice,
                            [](TVideoDeviceManager& d, const RWallCommand& c) { d.OnOnlineReport(c.Data_pu8); },
                            devices));
    port.RegisterQuery(contents::kSubDeviceStates, kMessageHeadSize,
                       from(kComponentVideoDevice,
                            [](TVideoDeviceManager& d, const RWallCommand& c) {
                                d.OnStateReport(c.Data_pu8, c.PeerAddrIn_r);
                            },
                            devices));
    port.RegisterQuery(contents::kSubDeviceList, kMessageHeadSize,
                       from(kComponentControlServer,
                            [](TVideoDeviceManager& d, const RWallCommand& c) { d.ReplaceFromConsole(c.Data_pu8); },
                            devices));
    port.RegisterLoginPush(ELoginPush::VideoDeviceList, [&devices] { devices.Do_VideoDeviceList_ToBXOG(); });
    port.RegisterLoginPush(ELoginPush::OnlineDeviceInfo, [&devices] { devices.Do_OnlineDeviceInfo_ToBXOG(); });
}

void routeSourceListPushes(panel::TVideoDeviceListView& cameras, panel::TInputerListView& inputs,
                           std::function<uint32_t()> idleTime, TQFW_MessageManager& port) {
    // The push runs on the port's clip thread; the tiles are the main thread's.
    QPointer<panel::TVideoDeviceListView> cameraList(&cameras);
    // A QPointer turns null when its list is destroyed, so each queued call tests it when it runs
    // rather than when it was posted.
    QPointer<panel::TInputerListView> inputList(&inputs);
    port.RegisterLoginPush(ELoginPush::VideoDeviceListView, [cameraList] {
        QMetaObject::invokeMethod(cameraList.data(), [cameraList] {
            if (cameraList) cameraList->Do_ItemChange_ToBXOG();
        }, Qt::QueuedConnection);
    });
    // idleTime is copied into every queued call because the step runs again after each login. It
    // is evaluated when the call runs, so the time is current at sending; an empty function gives
    // 0.
    port.RegisterLoginPush(ELoginPush::InputList, [inputList, idleTime = std::move(idleTime)] {
        QMetaObject::invokeMethod(inputList.data(), [inputList, idleTime] {
            if (inputList) inputList->Do_ItemChange_ToBXOG(idleTime ? idleTime() : 0);
        }, Qt::QueuedConnection);
    });
}
