/*
 * Runs the pointer overlay as a process of its own. Host messages pass through onTeach into the
 * logic, and the order that comes back hides or shows the window or starts the follow timer. On
 * each follow tick the cursor is read, the logic gives a step, and its picture, place and raise
 * are applied to the window. A slower check hides a resting pointer and quits once the host's
 * window is gone.
 */
#include "players/small/pointerhalo/pointerhalo_program.h"

#include <QApplication>
#include <QTimer>

#include "common/config/host_names.h"
#include "platform/cursor.h"
#include "platform/log.h"
#include "platform/messages.h"
#include "platform/presence.h"
#include "players/small/pointerhalo/cursor_form.h"
#include "players/small/pointerhalo/halo_logic.h"

namespace pointerhalo {
namespace {

const platform::Log gLog("pointerhalo");

constexpr int kFollowMs = 10;
constexpr int kCheckMs = 1000;
constexpr int kSecondLookMs = 500;

// Everything the program runs, made once the application exists.
class TPointerHalo {
public:
    TPointerHalo() {
        // The route is in place before claim announces the window, so the first teaching message
        // already finds its handler.
        window_.table().route(kMsgTeachCursor, [this](platform::MessageEvent& m) { onTeach(m.wParam(), m.lParam()); });
        follow_.setTimerType(Qt::PreciseTimer);
        follow_.setInterval(kFollowMs);
        QObject::connect(&follow_, &QTimer::timeout, [this] { onFollow(); });
        check_.setInterval(kCheckMs);
        QObject::connect(&check_, &QTimer::timeout, [this] { onCheck(); });
    }
    bool claim() {
        presence_ = platform::WindowPresence::claim(
            kPointerOverlayWindowCaption, &window_,
            [](const platform::IncomingMessage& m) { return m.message == kMsgTeachCursor; });
        if (!presence_) return false;
        check_.start();
        return true;
    }

private:
    void onTeach(int64_t wParam, int64_t lParam) {
        switch (logic_.Message(wParam, lParam)) {
        case THaloLogic::EOrder::Hide: form_.hide(); break;
        case THaloLogic::EOrder::Show:
            // Before the follow timer runs no picture has been made, so there is nothing to show
            // yet; onFollow shows the window later.
            if (follow_.isActive()) form_.show();
            break;
        case THaloLogic::EOrder::StartTimer: follow_.start(); break;
        case THaloLogic::EOrder::SizeChanged:
        case THaloLogic::EOrder::None: break;
        }
    }
    void onFollow() {
        // A hidden halo does no following at all. onCheck goes on regardless, since its SecondTick
        // is what notices movement and sets visible again.
        if (!logic_.visible()) return;
        const auto now = platform::currentCursor();
        if (!now) return;
        const auto step = logic_.Tick(now->x, now->y, now->nameAtom);
        // The picture comes before the move and the show, so the window has its size and shape
        // when it first appears.
        if (step.newPicture) form_.showPicture(*step.newPicture, logic_.cursorSize());
        form_.placeAt(step.at);
        if (!form_.isVisible()) form_.show();
        if (step.raise) form_.keepOnTop();
    }
    void onCheck() {
        if (logic_.visible() && form_.isVisible()) form_.keepOnTop();
        if (const auto now = platform::currentCursor()) {
            switch (logic_.SecondTick(now->x, now->y)) {
            case THaloLogic::EIdle::Hide: form_.hide(); break;
            case THaloLogic::EIdle::Show:  // the next step shows it where the pointer is
            case THaloLogic::EIdle::Stay: break;
            }
        }
        if (platform::isWindowPresent(kHostWindowCaption)) return;
        // Looks a second time after half a second, so a window that is missing only for a moment
        // does not end the program.
        QTimer::singleShot(kSecondLookMs, [] {
            if (platform::isWindowPresent(kHostWindowCaption)) return;
            gLog.info("the host's window is gone: ending");
            QCoreApplication::quit();
        });
    }

    THaloLogic logic_;
    TCursorForm form_;
    // Declared before presence_, which is given its address, so it is destroyed after it.
    platform::MessageReceiver window_{"pointerhalo"};
    std::optional<platform::WindowPresence> presence_;
    QTimer follow_;
    QTimer check_;
};

}  // namespace

int runPointerHalo(int argc, char** argv) {
    // Held until this function returns, so a second start during exec ends here with 0.
    auto instance = platform::NamedMutex::claim(kPointerOverlayWindowCaption);
    if (!instance) return 0;  // an overlay runs already
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    TPointerHalo halo;
    if (!halo.claim()) {
        gLog.error("the window \"%s\" is held by another program", kPointerOverlayWindowCaption);
        return 1;
    }
    return app.exec();
}

}  // namespace pointerhalo
