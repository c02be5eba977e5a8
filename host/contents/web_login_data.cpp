#include "host/contents/web_login_data.h"

#include "platform/files.h"
#include "platform/log.h"
#include "platform/text.h"

namespace contents {

namespace {
constexpr std::u16string_view kMarker = u"\r\nAutoLogon:";
const platform::Log gLog("contents");
}  // namespace

std::optional<RWebLogin> splitWebLogin(const std::u16string& text) {
    const size_t at = text.find(kMarker);
    if (at == std::u16string::npos) return std::nullopt;
    RWebLogin out;
    out.address = text.substr(0, at);
    size_t from = at + kMarker.size();
    for (auto& v : out.values) {
        const size_t end = text.find(u"\r\n", from);
        if (end == std::u16string::npos) {
            v = text.substr(std::min(from, text.size()));
            from = text.size();
            continue;
        }
        v = text.substr(from, end - from);
        from = end + 2;
    }
    return out;
}

std::u16string webUrlForPlayer(const std::u16string& text, const std::filesystem::path& folder, uint32_t serial,
                               std::filesystem::path* written) {
    const auto login = splitWebLogin(text);
    if (!login) return text;
    std::string body;
    for (const auto& v : login->values) body += platform::toUtf8(v) + "\r\n";
    const auto file = folder / ("logon-" + std::to_string(serial));
    int error = platform::makeFolders(folder, platform::FileAccess::OwnerOnly);
    if (error == 0)
        error = platform::replaceFile(file, std::span(reinterpret_cast<const uint8_t*>(body.data()), body.size()),
                                      platform::FileAccess::OwnerOnly);
    if (error != 0) {
        // Without the file the page still opens; only the login is lost.
        gLog.warn("web login file %s not written: %s", file.c_str(), platform::errorText(error).c_str());
        return login->address;
    }
    if (written) *written = file;
    return login->address + u"\r\nAutoLogonFile:" + platform::toUtf16(file.string());
}

}  // namespace contents
