#include "host/panel/pages/smart_address.h"

#include <QString>

#include "host/panel/kit/edit.h"

namespace panel {
namespace {

std::u16string lowered(std::u16string_view text) {
    std::u16string out(text);
    for (auto& c : out)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return out;
}

// The prefix has to be given in lower case, as only the text is lowered before the comparison.
bool startsWith(std::u16string_view text, std::u16string_view prefix) {
    return text.size() >= prefix.size() && lowered(text.substr(0, prefix.size())) == prefix;
}

// "www." in front of these would name a host that does not exist.
bool hasNoWwwName(std::u16string_view address) {
    const auto host = address.substr(0, address.find_first_of(u":/"));
    if (lowered(host) == u"localhost") return true;
    return parseDottedIPv4(QString::fromStdU16String(std::u16string(host))).has_value();
}

}  // namespace

std::u16string smartAddress(const std::u16string& typed) {
    if (startsWith(typed, u"file:///")) return typed;
    if (typed.size() >= 3 && typed[1] == u':' && typed[2] == u'\\') return typed;
    std::u16string rest = typed;
    const size_t colon = typed.find(u"://");
    if (colon != std::u16string::npos) {
        const size_t schemeEnd = colon + 3;
        const auto scheme = lowered(std::u16string_view(typed).substr(0, schemeEnd));
        if (colon >= 3 && (scheme == u"https://" || scheme == u"http://")) return typed;
        rest = typed.substr(schemeEnd);
    }
    if (startsWith(rest, u"www.") || hasNoWwwName(rest)) return u"https://" + rest;
    return u"https://www." + rest;
}

}  // namespace panel
