#include "platform/ini.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>

#include "platform/linux/file_replace.h"
#include "platform/linux/ini_text.h"
#include "platform/log.h"

namespace platform {
namespace {

using detail::IniText;
using detail::trim;

constexpr size_t kMaxFileBytes = 4 * 1024 * 1024;

Log& iniLog() {
    static Log log{"ini"};
    return log;
}

// Unreadable and missing files both give the defaults, as the profile functions do.
IniText load(const std::filesystem::path& path) {
    const auto file = detail::readWholeFile(path, kMaxFileBytes);
    if (file.status == detail::FileBytes::Status::Failed)
        iniLog().warnEvery(std::chrono::minutes(1), "%s: cannot read: %s", path.c_str(),
                           std::strerror(file.error));
    if (file.status != detail::FileBytes::Status::Read) return {};
    return detail::parseIni(file.bytes);
}

bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n", 0) != s.npos; }

bool validSection(std::string_view s) {
    return !s.empty() && !hasLineBreak(s) && s.find(']') == s.npos &&
           s.find('\0') == s.npos;
}

bool validKey(std::string_view k) {
    return !k.empty() && !hasLineBreak(k) && k.find('=') == k.npos &&
           k.find('\0') == k.npos && k.front() != ';' && k.front() != '[';
}

std::optional<std::string> lookUp(const std::filesystem::path& path, std::string_view section,
                                  std::string_view key) {
    const IniText text = load(path);
    const auto range = detail::findSection(text, trim(section));
    if (!range) return std::nullopt;
    const auto at = detail::findKey(text, *range, trim(key));
    if (!at) return std::nullopt;
    return text.lines[*at].value;
}

std::optional<uint32_t> parseMagnitude(std::string_view digits, int base, uint64_t limit) {
    if (digits.empty()) return std::nullopt;
    uint64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    if (ec != std::errc() || end != digits.data() + digits.size() || value > limit)
        return std::nullopt;
    return static_cast<uint32_t>(value);
}

// The rules of the original's string-to-integer conversion.
std::optional<int32_t> parseInteger(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) return std::nullopt;
    std::optional<uint32_t> magnitude;
    if (s.starts_with("$")) {
        magnitude = parseMagnitude(s.substr(1), 16, 0xFFFFFFFFu);
    } else if (s.starts_with("0x") || s.starts_with("0X")) {
        magnitude = parseMagnitude(s.substr(2), 16, 0xFFFFFFFFu);
    } else {
        magnitude = parseMagnitude(s, 10, negative ? 0x80000000u : 0x7FFFFFFFu);
    }
    if (!magnitude) return std::nullopt;
    const uint32_t bits = negative ? 0u - *magnitude : *magnitude;
    return static_cast<int32_t>(bits);
}

std::optional<double> parseFloat(std::string_view s) {
    if (s.starts_with("+")) {
        s.remove_prefix(1);
        if (s.starts_with("-")) return std::nullopt;
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::mutex& writeMutex() {
    static std::mutex mutex;  // one read-modify-write of any ini file at a time
    return mutex;
}

// Reads the file, lets change edit the lines (it returns false when it changed
// nothing) and saves the result.
bool edit(const std::filesystem::path& path, const std::function<bool(IniText&)>& change) {
    std::lock_guard lock(writeMutex());
    const auto file = detail::readWholeFile(path, kMaxFileBytes);
    if (file.status == detail::FileBytes::Status::Failed) {
        iniLog().warn("%s: cannot read before writing: %s", path.c_str(),
                      std::strerror(file.error));
        return false;
    }
    const bool exists = file.status == detail::FileBytes::Status::Read;
    IniText text = exists ? detail::parseIni(file.bytes) : IniText{};
    if (!change(text)) return true;
    if (const int error = detail::replaceFile(path, detail::formatIni(text))) {
        iniLog().warn("%s: cannot write: %s", path.c_str(), std::strerror(error));
        return false;
    }
    return true;
}

}  // namespace

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const {
    auto value = lookUp(path_, section, key);
    return value ? std::move(*value) : std::string(defaultValue);
}

int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                             int32_t defaultValue) const {
    const auto value = lookUp(path_, section, key);
    const auto number = value ? parseInteger(*value) : std::nullopt;
    return number.value_or(defaultValue);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

double IniFile::ReadFloat(std::string_view section, std::string_view key,
                          double defaultValue) const {
    const auto value = lookUp(path_, section, key);
    const auto number = value ? parseFloat(*value) : std::nullopt;
    return number.value_or(defaultValue);
}

bool IniFile::WriteString(std::string_view section, std::string_view key,
                          std::string_view value) {
    section = trim(section);
    key = trim(key);
    if (!validSection(section) || !validKey(key) || hasLineBreak(value) ||
        value.find('\0') != value.npos) {
        iniLog().warn("%s: [%.*s] %.*s: name or value cannot be stored, not written",
                      path_.c_str(), static_cast<int>(section.size()), section.data(),
                      static_cast<int>(key.size()), key.data());
        return false;
    }
    return edit(path_, [&](IniText& text) {
        detail::setValue(text, section, key, value);
        return true;
    });
}

bool IniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
    return WriteString(section, key, std::to_string(value));
}

bool IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    return WriteString(section, key, value ? "1" : "0");
}

bool IniFile::WriteFloat(std::string_view section, std::string_view key, double value) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) return false;
    return WriteString(section, key, std::string_view(buffer, static_cast<size_t>(end - buffer)));
}

bool IniFile::SectionExists(std::string_view section) const {
    return !ReadSection(section).empty();
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
    return lookUp(path_, section, key).has_value();
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const {
    const IniText text = load(path_);
    const auto range = detail::findSection(text, trim(section));
    return range ? detail::keyNames(text, *range) : std::vector<std::string>{};
}

std::vector<std::string> IniFile::ReadSections() const {
    const IniText text = load(path_);
    std::vector<std::string> names;
    for (size_t i = 0; i < text.lines.size(); ++i) {
        const auto& line = text.lines[i];
        if (line.kind == detail::IniLine::Kind::Section &&
            detail::findSection(text, line.name)->header == i)
            names.push_back(line.name);
    }
    return names;
}

bool IniFile::EraseSection(std::string_view section) {
    section = trim(section);
    return edit(path_, [&](IniText& text) { return detail::eraseSection(text, section); });
}

bool IniFile::DeleteKey(std::string_view section, std::string_view key) {
    section = trim(section);
    key = trim(key);
    return edit(path_, [&](IniText& text) { return detail::deleteKey(text, section, key); });
}

}  // namespace platform
