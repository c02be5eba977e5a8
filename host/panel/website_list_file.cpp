#include "host/panel/website_list_file.h"

#include <QByteArray>

#include <charconv>
#include <limits>

#include "platform/secret_store.h"

namespace panel {
namespace {

std::vector<uint8_t> utf16Bytes(std::u16string_view text) {
    std::vector<uint8_t> b;
    b.reserve(text.size() * 2);
    for (char16_t c : text) {
        b.push_back(static_cast<uint8_t>(c));
        b.push_back(static_cast<uint8_t>(c >> 8));
    }
    return b;
}

std::u16string fromUtf16Bytes(std::span<const uint8_t> b) {
    std::u16string text;
    text.reserve(b.size() / 2);
    for (size_t k = 0; k + 1 < b.size(); k += 2)
        text.push_back(static_cast<char16_t>(b[k] | (b[k + 1] << 8)));
    return text;
}

std::string ascii(std::u16string_view text) {
    std::string s;
    for (char16_t c : text) {
        if (c > 0x7F) return {};
        s.push_back(static_cast<char>(c));
    }
    return s;
}

std::u16string fromAscii(std::string_view s) { return std::u16string(s.begin(), s.end()); }

// The whole text as an unsigned number of type T, or nullopt.
template <class T>
std::optional<T> whole(std::u16string_view text) {
    const auto s = ascii(text);
    T value{};
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return value;
}

void appendLine(std::vector<uint8_t>& out, std::u16string_view line) {
    const auto b = utf16Bytes(line);
    out.insert(out.end(), b.begin(), b.end());
    out.insert(out.end(), {uint8_t{'\r'}, 0, uint8_t{'\n'}, 0});
}

RWebsiteSite siteFrom(std::span<const std::u16string> g, const platform::SecretStore* store, WebsiteFileContent& c) {
    RWebsiteSite s;
    s.Name_s16 = g[0];
    s.Site_s16 = g[1];
    // A kind that is no number, or none a byte holds, is Edge.
    const auto browser = whole<unsigned>(g[2]);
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
                                    : whole<uint32_t>(std::u16string_view(g[6]).substr(1)).value_or(kDefaultUpdateTime);
    return s;
}

}  // namespace

std::vector<std::u16string> utf16Lines(std::span<const uint8_t> bytes) {
    const auto text = fromUtf16Bytes(bytes);
    std::vector<std::u16string> lines;
    size_t start = 0;
    while (start < text.size()) {
        auto end = text.find(u'\n', start);
        if (end == std::u16string::npos) end = text.size();
        auto line = text.substr(start, end - start);
        if (!line.empty() && line.back() == u'\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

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
    const auto text = ascii(line);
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
        appendLine(out, s.Name_s16);
        appendLine(out, s.Site_s16);
        appendLine(out, fromAscii(std::to_string(s.Browser_u8)));
        appendLine(out, s.AutoLogon_b8 ? u"1" : u"0");
        appendLine(out, s.UserName_s16);
        appendLine(out, passwordLine);
        appendLine(out, (s.TimedUpdate_b8 ? u"Y" : u"N") + fromAscii(std::to_string(s.UpdateTime_u32)));
    }
    return out;
}

}  // namespace panel
