#pragma once
// Settings files in the Windows profile format (Config/SysCfg.ini and the other
// ini files of the system), read and written the way the original programs saw
// them through their ini class, so files copied from a Windows installation read
// the same:
// - section and key names compare without regard to ASCII letter case; spaces
//   and tabs around names and values are ignored; a value in matching double or
//   single quotes loses them; nothing else (no inline comments, no escapes);
// - lines starting with ';' are comments; lines without '=' inside a section and
//   all text before the first section are ignored;
// - of duplicate keys the first counts, and of duplicate sections the first;
// - a missing file, section or key gives the default, but a key with an empty
//   value reads as "" with ReadString.
// Texts are UTF-8; a file may start with a UTF-8 or UTF-16LE byte-order mark.
//
// Every read reads the file again (the files are small), so a change made on
// disk by another program is seen at once. Every write rewrites the file at
// once, keeping all other lines, comments and their order, through a temporary
// file that is flushed and renamed over the old one. Writes are serialised
// across all IniFile objects of the process, so concurrent writers lose nothing;
// the object may be used from any thread.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class IniFile {
public:
    explicit IniFile(std::filesystem::path path) : path_(std::move(path)) {}

    const std::filesystem::path& FileName() const { return path_; }

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // Decimal with an optional sign, or hexadecimal as "$1F" or "0x1F" (a 32-bit
    // pattern: "$FFFFFFFF" is -1); anything else, or a value outside 32 bits,
    // gives the default.
    int32_t ReadInteger(std::string_view section, std::string_view key,
                        int32_t defaultValue) const;
    // ReadInteger(key, default ? 1 : 0) != 0, so "1", "-1" and "$10" are true and
    // "true" is the default.
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
    // A decimal number with '.' (whatever the locale); the default otherwise.
    double ReadFloat(std::string_view section, std::string_view key, double defaultValue) const;

    // False when the file could not be written (the old file is then unchanged)
    // or when a name or the value cannot be stored in the format: an empty name,
    // a line break, '=' in a key, ']' in a section name.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);
    bool WriteInteger(std::string_view section, std::string_view key, int32_t value);
    bool WriteBool(std::string_view section, std::string_view key, bool value);  // "1" / "0"
    bool WriteFloat(std::string_view section, std::string_view key, double value);

    // As the ini class had it: a section exists when it holds at least one key.
    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    // Key names of the section in file order, each once.
    std::vector<std::string> ReadSection(std::string_view section) const;
    // Section names in file order, each once.
    std::vector<std::string> ReadSections() const;
    // Removes the section with all its lines (every section of that name).
    bool EraseSection(std::string_view section);
    bool DeleteKey(std::string_view section, std::string_view key);

private:
    std::filesystem::path path_;
};

}  // namespace platform
