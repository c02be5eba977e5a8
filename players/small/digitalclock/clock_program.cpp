/*
 * Ties the clock's window to its link with the host. Each command is received on the link thread,
 * where its value is read. The change is then carried out as a step on the main thread, after
 * which the new opacity and position are published back to the host. The window is therefore
 * placed and shown before the link starts, and the first status goes out once the link exists.
 */
#include "players/small/digitalclock/clock_program.h"

#include "common/base/message.h"
#include "platform/log.h"
#include "players/small/helperbase/helper_program.h"

namespace ledclock {
namespace {

const platform::Log gLog("digitalclock");

// Dereferences the result unchecked, so the datagram must hold a complete message head.
RMessageHead_Head headOf(std::span<const uint8_t> datagram) { return *RMessageHead_Head::read(datagram); }

}  // namespace

TDigitalClock::TDigitalClock(const helper::HelperArgs& args, ClockLinkOptions options)
    : window_(args.opacity), limit_(args.limit) {
    place(args.position);
    window_.show();
    helper::LinkConfig config;
    config.component = kComponentLedClock;
    config.statusSubType = kClockStatusSubType;
    config.hostPort = options.hostPort;
    config.watchHost = options.watchHost;
    link_ = std::make_unique<helper::THelperLink>(config, commands(std::move(options.onClose)));
    publish();
}

std::vector<helper::LinkCommand> TDigitalClock::commands(std::function<void()> onClose) {
    // Bundles the window with the report that follows a change, so each handler names just the
    // change itself.
    const helper::WindowSteps steps{&window_, [this] { publish(); }};
    return {
        helper::closeCommand(kCloseClock, std::move(onClose)),
        {kSetLineWidth, kMessageHeadSize,
         [this, steps](std::span<const uint8_t> d) {
             // Read before the step is handed over: the step captures the number and does not
             // depend on the datagram's bytes still being there.
             const int width = headOf(d).Value_n16;
             steps.run([this, width] {
                 if (!window_.setLineWidth(width))
                     gLog.warnEvery(std::chrono::seconds(30), "line width %d refused", width);
             });
         }},
        {kSetColour, kMessageHeadSize,
         [this, steps](std::span<const uint8_t> d) {
             const auto bgr = static_cast<uint32_t>(headOf(d).Value_n32);
             steps.run([this, bgr] { window_.setColour(colourOfBgr(bgr)); });
         }},
        helper::opacityOnMain(kSetOpacity, steps, [this](uint8_t opacity) { window_.setOpacity(opacity); }),
        helper::positionOnMain(kSetPosition, steps, [this](common::TPoint wanted) { place(wanted); }),
    };
}

void TDigitalClock::place(common::TPoint wanted) {
    // Keeps the position that the helper returns, not the one wanted, so the status reports where
    // the window really stands.
    position_ = helper::placeOnDesktop(window_, wanted, limit_, kDefaultTop);
}

void TDigitalClock::publish() {
    // link_ is null until the constructor has finished making it.
    if (link_) link_->publish({window_.opacity(), position_, {}});
}

int runDigitalClock(int argc, char** argv) {
    return helper::runHelperProgram(
        argc, argv, {gLog, helper::ECityField::Without, kClockMutexName, ";opacity;X,Y;L,T,R,B;", "clock"},
        [](const helper::HelperArgs& args) { return std::make_shared<TDigitalClock>(args); });
}

}  // namespace ledclock
