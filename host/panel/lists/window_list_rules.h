#pragma once
// Which desktop windows the window list shows, and how the list travels to
// the control server (MainType 1, SubType 207).
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foreign_window.h"

namespace panel {

constexpr uint16_t kSubWindowList = 207;
constexpr int kWindowCaptionLimit = 255;  // characters
constexpr int kWindowThumbWidth = 200;
constexpr int kWindowThumbHeight = 150;

struct WindowCandidate {
    platform::ForeignWindowFacts facts;
    std::filesystem::path program;  // empty when its process is unknown
};

struct WindowFilterContext {
    std::filesystem::path hostProgram;               // the host's own executable
    std::vector<std::filesystem::path> hiddenPrograms;  // the on-screen keyboard ...
    // The keyboard launcher's on-screen keyboard runs under its script's
    // interpreter, so its program would hide every such script: it goes by
    // the caption of its keyboard window.
    std::vector<std::string> hiddenCaptions{"Onboard"};
};

struct WindowRule {
    std::string_view name;  // logged when a window is left out
    bool (*keeps)(const WindowCandidate&, const WindowFilterContext&);
};
std::span<const WindowRule> windowRules();
// The first rule that leaves the window out; nullptr when it is listed.
const WindowRule* refusingRule(const WindowCandidate& candidate, const WindowFilterContext& context);

// The caption as the list shows it: UTF-16, at most kWindowCaptionLimit characters.
std::u16string listCaption(std::string_view utf8);

struct WindowListEntry {
    uint32_t handle = 0;
    std::u16string caption;
    std::u16string program;  // file name without folder
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first; width x height of them
};

// Items in order: u32 handle, caption and program as counted strings, u16
// width, u16 height, byte 3, then BGR pixels bottom row first. An entry whose
// picture is not whole travels as 0 x 0 without pixels.
std::vector<uint8_t> EncodeItemList(std::span<const WindowListEntry> entries);
// The whole 207 message to the control server: head (item count in Value_n32) and list.
std::vector<uint8_t> encodeWindowListMessage(std::span<const WindowListEntry> entries);

}  // namespace panel
