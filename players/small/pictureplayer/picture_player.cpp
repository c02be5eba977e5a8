#include "players/small/pictureplayer/picture_player.h"

#include <QApplication>

#include "common/base/player_exit.h"
#include "platform/log.h"
#include "platform/session_bus.h"
#include "platform/window_geometry.h"

namespace pictureplayer {
namespace {

const platform::Log gLog("pictureplayer");

// The message thread talks to the host only for a real viewer window.
constexpr uint32_t kFirstLinkedWindow = 2;

void quitApplication(int code) {
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
}

}  // namespace

TPicturePlayer::TPicturePlayer(const RPictureCommandLine& line, std::function<void()> ended, PictureLinkCounts counts,
                               std::function<void()> cannotShow) {
    state_.userData = line.userData;
    state_.viewerId = line.viewerId;
    form_ = std::make_unique<TMainForm>(
        state_, line.caption, line.viewerWindow,
        TMainForm::Hooks{[this] { return loader_ ? loader_->latestRequest() : 0; }, ended, std::move(cannotShow),
                         [this] { loader_->load(state_.imageFile()); }});
    // Pictures are read for the viewer's size, which the form takes on only later.
    const uint32_t viewer = line.viewerWindow;
    loader_ = std::make_unique<TPictureLoader>(form_.get(), [viewer]() -> std::optional<QSize> {
        if (viewer < kFirstLinkedWindow) return std::nullopt;
        const auto geometry = platform::windowGeometry(viewer);
        if (!geometry) return std::nullopt;
        return QSize(geometry->width, geometry->height);
    });
    state_.replaceImageFile(line.imageFile);
    loader_->load(line.imageFile);
    if (line.viewerWindow < kFirstLinkedWindow) return;
    PictureLinkHooks hooks;
    hooks.close = ended;
    hooks.show = [this](const std::string& file) { loader_->load(file); };
    hooks.fit = [this] { platform::postMessage(form_.get(), kFitMessage, 0, 0); };
    link_ = std::make_unique<TPictureLink>(state_, std::move(hooks), counts);
}

TPicturePlayer::~TPicturePlayer() {
    link_.reset();
    loader_.reset();
    form_.reset();
}

int runPicturePlayer(int argc, char** argv) {
    const auto line = argc > 1 ? parsePictureCommandLine(argv[1]) : std::nullopt;
    if (!line) {
        gLog.warn("command line not understood, ending");
        return 0;
    }
    platform::shutOutSessionBus();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // A picture that does not load: the host hears from the exit code that
    // starting it again is no use.
    TPicturePlayer player(*line, [] { quitApplication(0); }, {}, [] { quitApplication(common::kExitCannotShow); });
    return app.exec();
}

}  // namespace pictureplayer
