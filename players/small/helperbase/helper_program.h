#pragma once
// What the helper programs' main parts do alike: the host's commands that move
// or fade the window, carried out on the main thread and reported; placing the
// window on the desktop; and the program's start (command line, one instance,
// the application's loop).
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/base/rect.h"
#include "platform/log.h"
#include "players/small/helperbase/helper_command_line.h"
#include "players/small/helperbase/helper_link.h"

namespace helper {

// Runs work on target's thread (a window's: the main thread).
void onMainOf(QObject& target, std::function<void()> work);

// The window moved to where it may stand (placeHelperWindow on the desktop);
// the position it took.
common::TPoint placeOnDesktop(QWidget& window, common::TPoint wanted, const common::TRect& limit, int32_t defaultTop);

// The close command: onClose on the link thread; without one the process ends at once.
LinkCommand closeCommand(uint16_t subType, std::function<void()> onClose);

// A command's work done on the window's thread, then reported by publish.
struct WindowSteps {
    QWidget* window = nullptr;
    std::function<void()> publish;
    void run(std::function<void()> work) const;
};
LinkCommand opacityOnMain(uint16_t subType, const WindowSteps& steps, std::function<void(uint8_t)> apply);
LinkCommand positionOnMain(uint16_t subType, const WindowSteps& steps, std::function<void(common::TPoint)> apply);

struct HelperProgram {
    const platform::Log& log;
    ECityField city;
    const char* mutexName;  // one instance on the machine
    const char* form;       // the command line's form, for the refusal
    const char* name;       // "clock", "weather panel"
};
// Parses the command line, claims the instance, makes the program's parts by
// make (kept while the loop runs) and runs the loop; the exit code.
int runHelperProgram(int argc, char** argv, const HelperProgram& program,
                     const std::function<std::shared_ptr<void>(const HelperArgs&)>& make);

}  // namespace helper
