/*
 * Carries a login across a restart of the program and runs the four steps that follow a login.
 * restartArgument and parseRestart are two halves of one format, so a change to the separator or
 * the field order must be made in both. runStartupSteps runs its steps one after the other on the
 * calling thread. Steps 1 and 4 go through fetch, which uses the address, port and login id the
 * link holds at that moment.
 */
#include "console/touch/startup.h"

#include "common/base/message.h"
#include "console/multi/host_fetch.h"
#include "console/touch/qdmx_message_manager.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/process.h"
#include "platform/text.h"

namespace console::touch {
namespace {

constexpr uint16_t kSplitTemplatesFile = 2213;
constexpr uint16_t kLogoFile = 2207;

FetchOutcome fetch(const TQDMX_MessageManager& link, uint16_t subType, const std::filesystem::path& target) {
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    return fetchFile(kComponentTouchConsole, link.Address(), link.Port(), link.LoginID_u64p(), subType, target);
}

}  // namespace

std::string restartArgument(const std::string& address, std::u16string_view user) {
    return std::string(kRestartMark) + address + ";" + platform::toUtf8(user) + ";";
}

bool RestartSelf(const std::string& address, std::u16string_view user) {
    static const platform::Log log("touch.start");
    const auto program = platform::currentExecutablePath();
    const auto started = platform::spawnProcess(program, {restartArgument(address, user)}, program.parent_path());
    if (!started) log.warn("restart: %s not started", program.c_str());
    return static_cast<bool>(started);
}

std::optional<RestartLogin> parseRestart(std::string_view commandLine) {
    const auto at = commandLine.find(kRestartMark);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = commandLine.substr(at + kRestartMark.size());
    std::vector<std::string_view> fields;
    // Stops after two fields, so whatever follows the second semicolon is ignored. "wall;anna;"
    // gives the address "wall" and the user "anna"; "wall" alone gives an empty user, and a mark
    // with nothing after it gives two empty values, not nullopt.
    while (!rest.empty() && fields.size() < 2) {
        const auto end = rest.find(';');
        fields.push_back(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
    RestartLogin out;
    if (!fields.empty()) out.address = std::string(fields[0]);
    if (fields.size() > 1) out.user = platform::toUtf16(fields[1]);
    return out;
}

void runStartupSteps(const TQDMX_MessageManager& link, const TouchFolders& folders, const StartupHooks& hooks) {
    const auto done = [&](int step) {
        if (hooks.progress) hooks.progress(step);
    };
    std::error_code ec;
    // An existing template file is kept as it is and not compared with the server's.
    if (!std::filesystem::exists(folders.SplitTemplates(), ec)) fetch(link, kSplitTemplatesFile, folders.SplitTemplates());
    done(1);
    if (hooks.depot) hooks.depot(hooks.files);
    done(2);
    if (hooks.cases) hooks.cases(hooks.files);
    done(3);
    // The logo is always the server's current one.
    std::filesystem::remove(folders.Logo(), ec);
    fetch(link, kLogoFile, folders.Logo());
    done(4);
}

}  // namespace console::touch
