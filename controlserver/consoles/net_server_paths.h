#pragma once
// Where the console file service may reach: the depot's kind folders (with
// their thumbnail folders) and the case-picture folder, compared on their
// canonical paths so that "..", links and doubled separators lead nowhere else.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace netserver {

struct HostLoginInfo;

// The folder of the host's executable, as its login reply names it.
std::filesystem::path hostFolder(const HostLoginInfo& host);
// The folders the file service serves: the depot's (as its sends serve them)
// and the case pictures'.
std::vector<std::filesystem::path> servedFolders(std::vector<std::filesystem::path> depotFolders,
                                                 const HostLoginInfo& host);
// True when path lies inside one of the folders (after resolving both).
bool insideServedFolders(const std::filesystem::path& path, const std::vector<std::filesystem::path>& folders);
// The file-name part of a name as a console sends it ('/' or '\' separated),
// as the file system spells it (platform::fileNameFromUtf16); nullopt for an
// empty part, "." or "..".
std::optional<std::filesystem::path> fileNamePart(std::u16string_view name);
// A NUL-ended UTF-16 text at offset, at most maxCharacters, inside the message.
std::u16string utf16At(std::span<const uint8_t> message, size_t offset, size_t maxCharacters);

}  // namespace netserver
