// Paths on a host as the host names them: each host writes its paths with
// its own separator, so a path sent to it is joined with the separator its
// depot path (from its login reply) already uses.
#pragma once

#include <string>
#include <string_view>

namespace console {

// The separator a host path uses: its last '/' or '\', '/' when it has none.
char16_t hostSeparator(std::u16string_view hostPath);
// What follows the last '/' or '\' of a path.
std::u16string bareFileName(std::u16string_view path);
// A host path and a name joined with the path's own separator (none added
// when the path ends with one or is empty).
std::u16string hostJoin(std::u16string_view hostPath, std::u16string_view name);
// The folder of a host file, its last separator included ("" when none).
std::u16string hostFolderOf(std::u16string_view hostFile);
// The host's depot sub-folder ("Video", "Image", "Office") with the depot
// path's own separator after it.
std::u16string hostDepotFolder(std::u16string_view depotPath, std::u16string_view folder);
// The host's copy of a console item: the host's depot folder and the item's
// bare name.
std::u16string hostDepotFile(std::u16string_view depotPath, std::u16string_view folder, std::u16string_view item);

}  // namespace console
