#pragma once
// Readers of the four source lists a host pushes to its consoles (inputs,
// web sites, windows, applications). Each reads the records exactly as the
// host's panel writes them and never past the data: a count above the
// records, a string running past the end or a picture larger than what
// remains ends the walk with the records that were whole.
#include <cstdint>
#include <span>
#include <vector>

#include "host/panel/lists/app_list_file.h"
#include "host/panel/lists/website_list_file.h"
#include "host/panel/lists/window_list_rules.h"
#include "host/panel/tiles/inputer_list_view.h"

namespace console {

// count: the record count the message head announces (Value_n32, may be
// negative or a lie); data: the bytes after the head.
std::vector<panel::RInputerTile> decodeInputList(int32_t count, std::span<const uint8_t> data);
std::vector<panel::RWebsiteSite> decodeWebsiteList(int32_t count, std::span<const uint8_t> data);
// Pictures come back as 0x00RRGGBB, top row first, as the host keeps them.
std::vector<panel::WindowListEntry> decodeWindowList(int32_t count, std::span<const uint8_t> data);
std::vector<panel::RAppProgram> decodeAppList(int32_t count, std::span<const uint8_t> data);

}  // namespace console
