/*
 * Runs the player from its command line to the end of the message loop. The line is parsed and its
 * address checked before any window exists; then come the form, the caption and the link with its
 * two workers. The link's hooks refer to the form, so the form is created first and the workers
 * are joined before it is destroyed.
 */
#include "players/web/webplayer/web_player_app.h"

#include <QApplication>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "common/base/web_address.h"
#include "players/web/webplayer/auto_login.h"
#include "players/web/webplayer/web_command_line.h"
#include "players/web/webplayer/web_main_form.h"
#include "players/web/webplayer/web_player_link.h"
#include "platform/log.h"
#include "platform/presence.h"
#include "platform/process.h"
#include "platform/text.h"

// Stands outside the namespace because Q_INIT_RESOURCE declares an external function and cannot be
// used inside one.
static void initWebPlayerResources() { Q_INIT_RESOURCE(webplayer); }

namespace webplayer {

namespace {

const platform::Log gLog("webplayer");

// The page engine's sandbox refuses to run as root and takes the player
// down with it: as root the page runs without it, and says so.
void allowEngineAsRoot() {
    if (::geteuid() != 0) return;
    ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    gLog.warn("running as root: the page engine runs without its sandbox (run the wall as a normal user)");
}

}  // namespace

std::optional<platform::WindowPresence> claimPlayerCaption(const std::u16string& caption, QObject* form) {
    return platform::WindowPresence::claim(platform::toUtf8(caption), form, [](const platform::IncomingMessage& m) {
        return m.message == kMsgPageControler && m.lParam == -1;
    });
}

int runWebPlayer(int argc, char** argv) {
    if (argc < 2) {
        gLog.warn("no command line, the web player ends");
        return 0;
    }
    auto line = parseWebPlayerLine(platform::toUtf16(argv[1]));
    if (!line) {
        gLog.warn("command line refused, the web player ends");
        return 0;
    }
    // Login data is taken out first, so the address check, the form and the link all work with the
    // bare address.
    RSplitUrl split = extractAutoLoginInfo(line->url);
    line->url = split.address;
    const std::filesystem::path depot = common::depotOfStagedProgram(platform::currentExecutableDir());
    if (!line->url.empty() && line->url != u"about:blank" && !common::webAddressAllowed(line->url, depot)) {
        gLog.warn("the command line's page address is refused, no page is loaded");
        // The player carries on without a page: no load is requested below, but ready still is, so
        // the host can send another address.
        line->url.clear();
    }

    // Has to come before the page engine starts, because the engine reads this variable from its
    // environment then.
    allowEngineAsRoot();
    QApplication app(argc, argv);
    initWebPlayerResources();
    TMainForm form(*line, platform::currentExecutableDir());
    form.takeLogin(std::move(split));
    form.show();
    // Held in a local so the caption stays claimed until the function returns.
    auto presence = claimPlayerCaption(line->caption, &form);

    TWebPlayerLink::Hooks hooks;
    hooks.form = &form;
    hooks.setScrollStep = [&form](int32_t s) { form.SetScrollStep(s); };
    hooks.toggleScrollBars = [&form] { form.ToggleScrollBars(); };
    hooks.takeLogin = [&form](RSplitUrl u) { form.takeLogin(std::move(u)); };
    hooks.pageLoaded = [&form] { return form.loaded(); };
    // Runs on the web manager's thread. A list built per call shares no object with the form's own
    // list.
    hooks.inHiddenList = [folder = platform::currentExecutableDir()](const std::u16string& url) {
        return THiddenScrollList(folder / "HS" / "URLL.ifm").contains(url);
    };
    hooks.setScrollBarsHidden = [&form](bool h) { form.SetHiddenFlag(h); };
    // The page's engine holds nothing worth a clean-up; the player ends at once.
    hooks.end = [] { std::_Exit(0); };
    hooks.depot = depot;
    TWebPlayerLink link(*line, form.windowId(), std::move(hooks));
    form.setLink(&link);
    link.start();
    if (!line->url.empty()) link.requestLoad(0);
    link.requestReady();
    const int code = app.exec();
    gLog.info("the message loop ended (%d), the web player ends", code);
    // Joins the workers while the form they call through the hooks is still alive.
    link.stop();
    return code;
}

}  // namespace webplayer
