#include "host/panel/lists/website_list_file.h"

#include <QByteArray>

#include <limits>

#include "host/panel/lists/utf16_lines.h"
#include "platform/secret_store.h"

namespace panel {
namespace {

RWebsiteSite siteFrom(std::span<const std::u16string> g, const platform::SecretStore* store, WebsiteFileContent& c) {
    RWebsiteSite s;
    s.Name_s16 = g[0];
    s.Site_s16 = g[1];
    // A kind that is no number, or none a byte holds, is Edge.
    const auto browser = unsignedOf<unsigned>(g[2]);
    s.Browser_u8 = browser && *browser <= 0xFF ? static_cast<uint8_t>(*browser) : 0;
    s.AutoLogon_b8 = g[3] == u"1";
    s.UserName_s16 = g[4];
    switch (readPasswordLine(g[5], store, s.Password_s16)) {
    case PasswordLine::Plain: ++c.plainPasswords; break;
    case PasswordLine::Unopened: ++c.unopened; s.UnopenedPassword_s16 = g[5]; break;
    default: break;
    }
    s.TimedUpdate_b8 = !g[6].empty() && g[6][0] == u'Y';
    s.UpdateTime_u32 = g[6].empty() ? kDefaultUpdateTime
                                    : unsignedOf<uint32_t>(std::u16string_view(g[6]).substr(1)).value_or(kDefaultUpdateTime);
    return s;
}

}  // namespace

std::optional<std::u16string> protectPassword(std::u16string_view password, const platform::SecretStore& store) {
    if (password.empty()) return std::u16string{};
    const auto sealed = store.seal(utf16Bytes(password));
    if (!sealed) return std::nullopt;
    const auto base64 = QByteArray::fromRawData(sealed->data(), static_cast<qsizetype>(sealed->size())).toBase64();
    return fromAscii(std::string_view(base64.constData(), static_cast<size_t>(base64.size())));
}

PasswordLine readPasswordLine(std::u16string_view line, const platform::SecretStore* store, std::u16string& password) {
    password.assign(line);
    if (line.empty()) return PasswordLine::Empty;
    const auto text = asciiOf(line);
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    const std::string_view sealed(decoded.decoded.constData(), static_cast<size_t>(decoded.decoded.size()));
    if (text.empty() || !decoded || !platform::SecretStore::isSealed(sealed)) return PasswordLine::Plain;
    const auto opened = store ? store->open(sealed) : std::nullopt;
    if (!opened) {
        password.clear();
        return PasswordLine::Unopened;
    }
    password = fromUtf16Bytes(*opened);
    return PasswordLine::Sealed;
}

WebsiteFileContent decodeWebsiteFile(std::span<const uint8_t> bytes, const platform::SecretStore* store) {
    WebsiteFileContent c;
    const auto lines = utf16Lines(bytes);
    for (size_t k = 0; k + kWebsiteLines <= lines.size(); k += kWebsiteLines)
        c.sites.push_back(siteFrom(std::span(lines).subspan(k, kWebsiteLines), store, c));
    return c;
}

std::optional<std::vector<uint8_t>> encodeWebsiteFile(std::span<const RWebsiteSite> sites,
                                                      const platform::SecretStore& store) {
    std::vector<uint8_t> out;
    for (const auto& s : sites) {
        std::u16string passwordLine = s.UnopenedPassword_s16;
        if (passwordLine.empty() || !s.Password_s16.empty()) {
            auto line = protectPassword(s.Password_s16, store);
            if (!line) return std::nullopt;
            passwordLine = std::move(*line);
        }
        appendUtf16Line(out, s.Name_s16);
        appendUtf16Line(out, s.Site_s16);
        appendUtf16Line(out, fromAscii(std::to_string(s.Browser_u8)));
        appendUtf16Line(out, s.AutoLogon_b8 ? u"1" : u"0");
        appendUtf16Line(out, s.UserName_s16);
        appendUtf16Line(out, passwordLine);
        appendUtf16Line(out, (s.TimedUpdate_b8 ? u"Y" : u"N") + fromAscii(std::to_string(s.UpdateTime_u32)));
    }
    return out;
}

}  // namespace panel
