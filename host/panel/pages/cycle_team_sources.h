#pragma once
// What the team editor's four source lists show, as the panel gathers it from
// the depot, the shared desktops, the web-site list and the cameras.
#include <QString>

#include <cstdint>
#include <vector>

namespace panel {

struct RCycleTeamSources {
    struct DepotFile {
        int32_t FileType_n32 = 0;  // the depot's file type, 0 .. 4
        QString FileName_s16;      // inside its type's folder
    };
    struct Desktop {
        QString Name_s16;
        QString SharerID_s16;
    };
    struct WebSite {
        QString Name_s16;
        QString Address_s16;
        QString Browser_s16;      // "0": the default browser
        QString TimedUpdate_s16;  // "1": reloaded every UpdateTime_s16 seconds
        QString UpdateTime_s16;
    };
    struct CameraChannel {
        QString DeviceName_s16;
        QString Host_s16;
        uint16_t Channel_u16 = 0;
        uint64_t DeviceID_u64 = 0;
        uint8_t DeviceKind_u8 = 0;
    };
    std::vector<DepotFile> depotFiles;
    std::vector<Desktop> desktops;
    std::vector<WebSite> webSites;
    std::vector<CameraChannel> cameras;
};

}  // namespace panel
