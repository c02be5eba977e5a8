/*
 * Brings the sender up and runs its event loop until exit. A claimed named mutex keeps it to one
 * copy; a start with the restart mark first ends older copies and then waits for their claim to
 * lapse. The objects are built in dependency order, settings, capturer, encoder, manager, form and
 * key observer, each holding pointers or references to earlier ones. As locals they are destroyed
 * in reverse, so the observer goes before the form it posts to.
 */
#include "sharing/sender/screencaster/screencaster_program.h"

#include <QApplication>

#include <chrono>
#include <optional>
#include <string_view>
#include <thread>

#include "media/binding/bound_libraries.h"
#include "platform/key_observer.h"
#include "platform/log.h"
#include "platform/presence.h"
#include "sharing/base/arithmetic_function.h"
#include "sharing/sender/desktop_capturer.h"
#include "sharing/sender/desktop_encoder.h"
#include "sharing/sender/qdmx_manager.h"
#include "sharing/sender/screencaster/main_form.h"
#include "sharing/sender/system_basic_info.h"

namespace screencaster {

int runScreencaster(int argc, char** argv, const ProgramOptions& options) {
    static const platform::Log log("screencaster");
    QApplication app(argc, argv);
    // The tray keeps the program; a hidden dialog is not its end.
    QApplication::setQuitOnLastWindowClosed(false);

    bool restart = false;
    // Looks for the mark anywhere inside an argument, starting at 1 to pass over the program path.
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]).find(kRestartMark) != std::string_view::npos) restart = true;
    if (restart) log.info("restart: %d older copies ended", sharing::TArithmeticFunction::Terminate_OldSelf());

    // A normal start gives up at the first refusal. A restart tries 101 times with 20 ms pauses,
    // about two seconds, and after that runs without the claim. The holder lives to the end of the
    // function, so the claim covers the whole run.
    std::optional<platform::NamedMutex> instance;
    for (int attempt = 0; attempt < kInstanceTries; ++attempt) {
        instance = platform::NamedMutex::claim(kInstanceName);
        if (instance) break;
        if (!restart) {
            log.info("another copy runs on this desktop; this one ends");
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kInstanceTryPauseMs));
    }
    if (!instance)
        log.warn("\"%s\" is still held after %d tries; starting without it", kInstanceName, kInstanceTries);

    sender::TSystemBasicInfo info;
    TSharedName name;
    name.set(nameOf(info.LocalConfigInfo_rp()));
    binding::boundLibraries();
    sender::TDXGICapturer capturer;
    sender::TDesktopEncoder encoder(capturer, info.LocalConfigInfo_rp());
    // Rate 0 starts no capture here. A failed start is logged and the program goes on.
    if (options.captureRate != 0 && !capturer.StartCapture(options.captureRate))
        log.warn("no capture at %d frames a second", options.captureRate);
    sender::TQDMX_Manager manager({.localId = info.LocalID_u64p(),
                                   .name = [&name] { return name.get(); },
                                   .capturer = &capturer,
                                   .encoder = &encoder});
    TMainForm form({.info = &info, .manager = &manager, .name = &name});
    // Keys arrive on the observer's thread; the decision reads the settings
    // the dialog changes, so it runs on the main thread.
    const auto keys = platform::KeyObserver::open([&form](uint8_t virtualKey, bool down) {
        QMetaObject::invokeMethod(&form, [&form, virtualKey, down] { form.OnKeyboardEvent(virtualKey, down); },
                                  Qt::QueuedConnection);
    });
    if (!keys) log.warn("no key observer: the share hot key is off");
    form.show();
    return app.exec();
}

}  // namespace screencaster
