#pragma once
// The LED clock program: its command line, its window and its link with the
// host, wired together. Host commands arrive on the link thread and are
// carried out on the main thread.
#include <functional>
#include <memory>

#include "common/base/rect.h"
#include "players/small/digitalclock/clock_window.h"
#include "players/small/helperbase/helper_command_line.h"
#include "players/small/helperbase/helper_link.h"

namespace ledclock {

constexpr const char* kClockMutexName = "KWX_LEDClocker";
constexpr uint16_t kClockStatusSubType = 320;
constexpr int32_t kDefaultTop = 488;

enum ClockCommand : uint16_t {
    kCloseClock = 1000,
    kSetLineWidth = 1002,
    kSetColour = 1003,
    kSetOpacity = 1004,
    kSetPosition = 1005,
};

struct ClockLinkOptions {
    uint16_t hostPort = helper::kHostPlayerPort;
    bool watchHost = true;
    std::function<void()> onClose;  // default: the process ends at once
};

class TDigitalClock {
public:
    TDigitalClock(const helper::HelperArgs& args, ClockLinkOptions options = {});
    TClockWindow& window() { return window_; }
    common::TPoint position() const { return position_; }

private:
    std::vector<helper::LinkCommand> commands(std::function<void()> onClose);
    void place(common::TPoint wanted);
    void publish();

    TClockWindow window_;
    const common::TRect limit_;
    common::TPoint position_;
    std::unique_ptr<helper::THelperLink> link_;  // after the window: stops first
};

// The whole program; the process's exit code.
int runDigitalClock(int argc, char** argv);

}  // namespace ledclock
