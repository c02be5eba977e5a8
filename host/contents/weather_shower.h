#pragma once
// The host's handle on the weather panel on the wall (weatherpanel), the LED
// clock's twin with a city: System/WShower/WS.ifm keeps what it shows and the
// city, which the next host start reopens. Main thread, except SendInfoTo,
// which the command port calls after a peer's login on its own thread.
#include <netinet/in.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "common/base/message.h"
#include "common/base/rect.h"
#include "host/contents/desk_helper.h"

namespace contents {

struct RWeatherShowerInfo {
    static constexpr size_t kCityCharacters = 64;  // 63 and the NUL
    bool Opened_b8 = false;
    uint8_t AlphaBlend_u8 = 120;
    uint16_t Idle_u16 = 0;
    uint32_t Idle_u32 = 0;
    common::TPoint Position_r{kPositionNotSet, kPositionNotSet};
    std::u16string City_ac16;

    static constexpr size_t kSize = 144;  // also the whole weather file
    std::array<uint8_t, kSize> bytes() const;
    static RWeatherShowerInfo read(std::span<const uint8_t, kSize> bytes);
};

// The city of a weather status (330): read within the message, at most 63
// characters kept; nullopt when its length runs past the message or is odd.
std::optional<std::u16string> statusCity(std::span<const uint8_t> message);

class TWeatherShower : public TDeskHelper<RWeatherShowerInfo> {
public:
    static constexpr uint16_t kComponent = kComponentWeatherPanel;
    static constexpr uint16_t kStatusSubType = 330;
    static constexpr size_t kStatusMinSize = 38;

    explicit TWeatherShower(Settings settings);

    bool OpenShower(const std::u16string& city);
    void SwitchCity(const std::u16string& city);
    void CloseShower();
    // The panel's own 330; false (nothing changed) when it does not decode.
    bool UpdateInfo_ByMsg(std::span<const uint8_t> message);

    RWeatherShowerInfo ShowerInfo_rp() const { return record(); }

private:
    void writeStatusTail(common::ByteWriter& w, const RWeatherShowerInfo& info) const override;
};

}  // namespace contents
