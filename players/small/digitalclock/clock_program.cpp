#include "players/small/digitalclock/clock_program.h"

#include <QApplication>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "platform/log.h"
#include "platform/presence.h"
#include "platform/screens.h"

namespace ledclock {
namespace {

const platform::Log gLog("digitalclock");

common::TRect desktop() {
    const auto r = platform::desktopRect();
    return {r.left, r.top, r.right, r.bottom};
}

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
    if (!onClose) onClose = [] { sharing::TerminateApplication(); };
    return {
        {kCloseClock, kMessageHeadSize, [onClose](std::span<const uint8_t>) { onClose(); }},
        {kSetLineWidth, kMessageHeadSize,
         [this](std::span<const uint8_t> d) {
             const int width = headOf(d).Value_n16;
             onMain([this, width] {
                 if (!window_.setLineWidth(width))
                     gLog.warnEvery(std::chrono::seconds(30), "line width %d refused", width);
                 publish();
             });
         }},
        {kSetColour, kMessageHeadSize,
         [this](std::span<const uint8_t> d) {
             const auto bgr = static_cast<uint32_t>(headOf(d).Value_n32);
             onMain([this, bgr] {
                 window_.setColour(colourOfBgr(bgr));
                 publish();
             });
         }},
        helper::opacityCommand(kSetOpacity,
                               [this](uint8_t opacity) {
                                   onMain([this, opacity] {
                                       window_.setOpacity(opacity);
                                       publish();
                                   });
                               }),
        helper::positionCommand(kSetPosition,
                                [this](common::TPoint wanted) {
                                    onMain([this, wanted] {
                                        place(wanted);
                                        publish();
                                    });
                                }),
    };
}

void TDigitalClock::onMain(std::function<void()> work) {
    QMetaObject::invokeMethod(&window_, std::move(work), Qt::QueuedConnection);
}

void TDigitalClock::place(common::TPoint wanted) {
    position_ = helper::placeHelperWindow(wanted, limit_, window_.width(), window_.height(), desktop(), kDefaultTop);
    window_.move(position_.X, position_.Y);
}

void TDigitalClock::publish() {
    if (link_) link_->publish({window_.opacity(), position_, {}});
}

int runDigitalClock(int argc, char** argv) {
    const std::string line = helper::commandLineOf(argc, argv);
    const auto args = helper::parseHelperCommandLine(line, helper::ECityField::Without);
    if (!args) {
        gLog.error("command line \"%s\" is not \";opacity;X,Y;L,T,R,B;\": ending", line.c_str());
        return 1;
    }
    auto single = platform::NamedMutex::claim(kClockMutexName);
    if (!single) {
        gLog.info("another clock runs: ending");
        return 0;
    }
    QApplication app(argc, argv);
    TDigitalClock clock(*args);
    return app.exec();
}

}  // namespace ledclock
