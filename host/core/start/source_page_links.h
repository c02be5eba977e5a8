#pragma once
// What the operator panel's web-site and application pages do on the wall: a
// double-click shows a site or docks a program in the current viewer, and a
// site with automatic login takes the login block of the host's settings.
#include <cstdint>
#include <string>

namespace common {
class TKindConfigSet;
}
namespace viewers {
class TWindowViewerFace;
}

// False without a current viewer; otherwise its play (and cycling) stops first.
bool showWebSiteInCurrentViewer(viewers::TWindowViewerFace& face, const std::u16string& text, uint8_t browser,
                                uint32_t updateSeconds, bool timedUpdate);
bool dockAppInCurrentViewer(viewers::TWindowViewerFace& face, uint64_t id, const std::u16string& program,
                            const std::u16string& parameters, const std::u16string& alarmContent);
// Empty when the settings know no login page at that address.
std::u16string webAutoLoginText(const common::TKindConfigSet& config, const std::u16string& address,
                                const std::u16string& user, const std::u16string& password);
