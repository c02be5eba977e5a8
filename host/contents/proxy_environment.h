#pragma once
// What every content proxy of the host needs beyond its viewer: the launcher
// that starts and ends its player, and the host's running counter that numbers
// the players' captions.
#include <cstdint>
#include <functional>
#include <string>

class TLanguageManager;

namespace viewers {
class ContentMakers;
}

namespace contents {

class TPlayerLauncher;

struct ProxyEnvironment {
    TPlayerLauncher* launcher = nullptr;
    std::function<uint32_t()> counter;  // TSystemBasicInfo::Counter_u32p
    std::function<void(const std::u16string&, int)> speak;  // TSpVoiceControler::ToSpeak; empty: silent
    // Docked windows are shown by copy in viewers narrower than this (0 or
    // less: never); TKindConfigSet::DockerCaptureWidth_n32p.
    int32_t dockerCaptureWidth = 0;
    std::function<uint8_t()> captureKind;  // TKindConfigSet::CaptureKind_u8p; empty: 0
    // The hints of the proxies' tool bars; none: they have no text.
    const TLanguageManager* language = nullptr;
};

// Registers the proxies of the kinds the host can show (media files, pictures).
void registerContentMakers(viewers::ContentMakers& makers, const ProxyEnvironment& env);

}  // namespace contents
