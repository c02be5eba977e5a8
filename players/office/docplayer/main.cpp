// docplayer: shows one office document inside a viewer of the host.
#include <QApplication>

#include <cstdlib>
#include <string>

#include "platform/log.h"
#include "platform/process.h"
#include "players/office/docplayer/doc_main_form.h"
#include "players/office/docplayer/office_command_line.h"

namespace {

const platform::Log gLog("docplayer");

// Tests shorten the start-up gate; the host never sets this.
std::chrono::milliseconds gateLimit() {
    const char* text = std::getenv("DOCPLAYER_GATE_MS");
    const long ms = text ? std::strtol(text, nullptr, 10) : 0;
    return std::chrono::milliseconds(ms > 0 ? ms : 60000);
}

}  // namespace

int main(int argc, char** argv) {
    // One office player starts at a time; the next waits until the first plays.
    auto gate = docplayer::waitForMutex("KWX_Office", gateLimit());
    if (!gate) {
        gLog.warn("KWX_Office stayed taken: giving up");
        return 1;
    }
    QApplication app(argc, argv);
    const std::string commandLine = argc > 1 ? argv[1] : "";
    auto parsed = docplayer::ProcessCommandLine(commandLine);
    if (!parsed.line) {
        gLog.warn("command line refused (%s): '%s'", parsed.refusal.c_str(), commandLine.c_str());
        return 2;
    }
    docplayer::TMainForm::Settings settings;
    settings.hostDir = platform::currentExecutableDir().parent_path().parent_path();
    docplayer::TMainForm form(settings, std::move(*parsed.line), std::move(gate));
    form.start();
    return app.exec();
}
