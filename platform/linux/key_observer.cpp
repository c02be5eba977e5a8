#include "platform/key_observer.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <poll.h>

#include <atomic>
#include <thread>

#include "platform/input_injection.h"
#include "platform/log.h"

namespace platform {
namespace {

const Log gLog("keys");
constexpr int kPollMs = 100;  // how soon the thread sees that it is to end

}  // namespace

struct KeyObserver::State {
    Display* display = nullptr;
    int opcode = 0;
    Handler handler;
    std::atomic<bool> stop{false};
    std::thread thread;

    void run() {
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        while (!stop) {
            if (XPending(display) == 0) {
                ::poll(&fd, 1, kPollMs);
                continue;
            }
            XEvent event;
            XNextEvent(display, &event);
            XGenericEventCookie* cookie = &event.xcookie;
            if (cookie->type != GenericEvent || cookie->extension != opcode || !XGetEventData(display, cookie))
                continue;
            if (cookie->evtype == XI_RawKeyPress || cookie->evtype == XI_RawKeyRelease) {
                const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
                const KeySym keysym = XkbKeycodeToKeysym(display, static_cast<KeyCode>(raw->detail), 0, 0);
                if (const auto vk = virtualKeyOfKeysym(static_cast<uint32_t>(keysym)))
                    handler(*vk, cookie->evtype == XI_RawKeyPress);
            }
            XFreeEventData(display, cookie);
        }
    }
};

std::unique_ptr<KeyObserver> KeyObserver::open(Handler handler) {
    auto state = std::make_unique<State>();
    state->display = XOpenDisplay(nullptr);
    if (!state->display) {
        gLog.warn("no display: keys are not observed");
        return nullptr;
    }
    int event = 0, error = 0, major = 2, minor = 0;
    if (!XQueryExtension(state->display, "XInputExtension", &state->opcode, &event, &error) ||
        XIQueryVersion(state->display, &major, &minor) != Success) {
        gLog.warn("the display has no XInput 2: keys are not observed");
        XCloseDisplay(state->display);
        return nullptr;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawKeyRelease);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof(bits)), bits};
    XISelectEvents(state->display, DefaultRootWindow(state->display), &mask, 1);
    XSync(state->display, False);
    state->handler = std::move(handler);
    State* s = state.get();
    state->thread = std::thread([s] { s->run(); });
    return std::unique_ptr<KeyObserver>(new KeyObserver(std::move(state)));
}

KeyObserver::KeyObserver(std::unique_ptr<State> state) : state_(std::move(state)) {}

KeyObserver::~KeyObserver() {
    state_->stop = true;
    state_->thread.join();
    XCloseDisplay(state_->display);
}

std::optional<uint8_t> virtualKeyOfKeysym(uint32_t keysym) {
    if (keysym == 0) return std::nullopt;
    for (int vk = 255; vk > 0; --vk)
        if (keysymOfVirtualKey(static_cast<uint8_t>(vk)) == keysym) return static_cast<uint8_t>(vk);
    return std::nullopt;
}

}  // namespace platform
