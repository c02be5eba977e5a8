/*
 * Carries a helper from its command line to the running event loop and moves the host's commands
 * from the link thread to the window's thread. The opacity and position commands are decoded on
 * the link thread, queued to the main thread, applied there and then published as the new state.
 * Closing is the exception: it runs directly on the link thread.
 */
#include "players/small/helperbase/helper_program.h"

#include <QApplication>

#include "common/base/message.h"
#include "platform/presence.h"
#include "platform/screens.h"
#include "sharing/base/player_watchdog.h"

namespace helper {

// The queued connection defers the work to the event loop even when the caller is already on
// target's thread.
void onMainOf(QObject& target, std::function<void()> work) {
    QMetaObject::invokeMethod(&target, std::move(work), Qt::QueuedConnection);
}

common::TPoint placeOnDesktop(QWidget& window, common::TPoint wanted, const common::TRect& limit, int32_t defaultTop) {
    const auto r = platform::desktopRect();
    const common::TRect desktop{r.left, r.top, r.right, r.bottom};
    const auto position = placeHelperWindow(wanted, limit, window.width(), window.height(), desktop, defaultTop);
    window.move(position.X, position.Y);
    return position;
}

LinkCommand closeCommand(uint16_t subType, std::function<void()> onClose) {
    if (!onClose) onClose = [] { sharing::TerminateApplication(); };
    return {subType, kMessageHeadSize, [onClose = std::move(onClose)](std::span<const uint8_t>) { onClose(); }};
}

// The lambda holds its own copy of publish because it may run after this object is gone.
// Publishing follows the work so that the report shows the new state.
void WindowSteps::run(std::function<void()> work) const {
    onMainOf(*window, [work = std::move(work), publish = publish] {
        work();
        if (publish) publish();
    });
}

LinkCommand opacityOnMain(uint16_t subType, const WindowSteps& steps, std::function<void(uint8_t)> apply) {
    return opacityCommand(subType, [steps, apply = std::move(apply)](uint8_t opacity) {
        steps.run([apply, opacity] { apply(opacity); });
    });
}

LinkCommand positionOnMain(uint16_t subType, const WindowSteps& steps, std::function<void(common::TPoint)> apply) {
    return positionCommand(subType, [steps, apply = std::move(apply)](common::TPoint wanted) {
        steps.run([apply, wanted] { apply(wanted); });
    });
}

int runHelperProgram(int argc, char** argv, const HelperProgram& program,
                     const std::function<std::shared_ptr<void>(const HelperArgs&)>& make) {
    // The line is joined before QApplication is built, since that removes the arguments it
    // recognises from argv.
    const std::string line = commandLineOf(argc, argv);
    const auto args = parseHelperCommandLine(line, program.city);
    if (!args) {
        program.log.error("command line \"%s\" is not \"%s\": ending", line.c_str(), program.form);
        return 1;
    }
    auto single = platform::NamedMutex::claim(program.mutexName);
    if (!single) {
        program.log.info("another %s runs: ending", program.name);
        return 0;
    }
    QApplication app(argc, argv);
    // On return parts is destroyed first, then app, then single: widgets must not outlive the
    // application, and the instance stays claimed until both are gone.
    const auto parts = make(*args);
    return app.exec();
}

}  // namespace helper
