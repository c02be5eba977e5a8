#include "players/web/webplayer/auto_login.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/process.h"
#include "platform/text.h"

namespace webplayer {

namespace {

const platform::Log gLog("webplayer");
constexpr std::u16string_view kInline = u"\r\nAutoLogon:";
constexpr std::u16string_view kFile = u"\r\nAutoLogonFile:";
constexpr size_t kLoginFileMax = 64 * 1024;

RAutoLogin fiveValues(std::u16string_view text) {
    std::array<std::u16string, 5> v;
    for (auto& value : v) {
        const size_t end = text.find(u"\r\n");
        value = std::u16string(text.substr(0, end));
        text = end == std::u16string_view::npos ? std::u16string_view{} : text.substr(end + 2);
    }
    return {v[0], v[1], v[2], v[3], v[4]};
}

// Only a file of our own user that nobody else may read is taken: anyone
// could plant a path in a URL.
std::optional<RAutoLogin> takeLoginFile(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) != 0) {
        gLog.warn("login file %s is no owner-only file of this user, not taken", path.c_str());
        return std::nullopt;
    }
    const auto read = platform::readFile(path, kLoginFileMax);
    platform::removeFile(path);
    if (read.status != platform::FileRead::Status::Read) return std::nullopt;
    const std::string bytes(read.bytes.begin(), read.bytes.end());
    return fiveValues(platform::toUtf16(bytes));
}

void hex4(std::u16string& out, char16_t c) {
    static const char16_t digits[] = u"0123456789abcdef";
    out += u"\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += digits[(c >> shift) & 0xF];
}

}  // namespace

bool RAutoLogin::armed() const {
    return !userName.empty() && !password.empty() && !userNameId.empty() && !passwordId.empty() && !loginId.empty();
}

RSplitUrl extractAutoLoginInfo(const std::u16string& url) {
    if (const size_t at = url.find(kFile); at != std::u16string::npos) {
        std::u16string path = url.substr(at + kFile.size());
        if (const size_t end = path.find(u"\r\n"); end != std::u16string::npos) path.resize(end);
        return {url.substr(0, at), takeLoginFile(platform::toUtf8(path))};
    }
    if (const size_t at = url.find(kInline); at != std::u16string::npos)
        return {url.substr(0, at), fiveValues(std::u16string_view(url).substr(at + kInline.size()))};
    return {url, std::nullopt};
}

std::u16string escapeScriptString(std::u16string_view text) {
    std::u16string out;
    for (char16_t c : text) {
        switch (c) {
        case u'\\': out += u"\\\\"; break;
        case u'\'': out += u"\\'"; break;
        case u'"': out += u"\\\""; break;
        case u'\n': out += u"\\n"; break;
        case u'\r': out += u"\\r"; break;
        case u'<': case u'>': case u'&': case u'`': case 0x2028: case 0x2029: hex4(out, c); break;
        default:
            if (c < 0x20) hex4(out, c);
            else out += c;
        }
    }
    return out;
}

std::u16string escapeIdSelector(std::u16string_view id) {
    std::u16string out;
    for (size_t i = 0; i < id.size(); ++i) {
        const char16_t c = id[i];
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u'-' ||
                           c >= 0x80 || (c >= u'0' && c <= u'9' && i > 0);
        if (plain) {
            out += c;
            continue;
        }
        // CSS's hex escape, ended by a space.
        char buf[12];
        std::snprintf(buf, sizeof buf, "\\%x ", static_cast<unsigned>(c));
        out += platform::toUtf16(buf);
    }
    return out;
}

std::u16string autoLoginScript(const RAutoLogin& l) {
    auto sel = [](const std::u16string& id) { return escapeScriptString(u"#" + escapeIdSelector(id)); };
    return u"$('" + sel(l.userNameId) + u"').val('" + escapeScriptString(l.userName) + u"');\r\n" + u"$('" +
           sel(l.passwordId) + u"').val('" + escapeScriptString(l.password) + u"');\r\n" + u"$('" +
           sel(l.loginId) + u"').click();";
}

}  // namespace webplayer
