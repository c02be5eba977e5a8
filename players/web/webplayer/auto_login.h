#pragma once
// Login data that come with a page: after the address, CR LF and either
// "AutoLogon:" with five values each ended by CR LF, or "AutoLogonFile:" and
// the path of an owner-only file of the same five values, which is read once
// and deleted. The data stay in memory; the script that fills the page's
// form quotes every value as a script string literal.
#include <array>
#include <optional>
#include <string>

namespace webplayer {

struct RAutoLogin {
    std::u16string userName, password, userNameId, passwordId, loginId;
    bool armed() const;  // all five present
};

struct RSplitUrl {
    std::u16string address;
    std::optional<RAutoLogin> login;  // nullopt: no marker, or a file that could not be taken
};
RSplitUrl extractAutoLoginInfo(const std::u16string& url);

// "$('#<id>').val('<user>');\r\n$('#<id>').val('<password>');\r\n$('#<id>').click();"
std::u16string autoLoginScript(const RAutoLogin& login);
// A JavaScript string literal's inside (for single or double quotes).
std::u16string escapeScriptString(std::u16string_view text);
// An id as a CSS selector needs it after '#'.
std::u16string escapeIdSelector(std::u16string_view id);

}  // namespace webplayer
