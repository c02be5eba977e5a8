#include "host/viewers/viewer/viewer_content.h"

#include <algorithm>

namespace viewers {

namespace {

// Only the kinds that a start operation can name; a docked window and a
// docked application share 254 (their objects tell them apart).
constexpr ContentKind kContentKinds[] = {
    {0, "media file", true, true},
    {1, "picture", true, false},
    {2, "web page", false, false},
    {3, "office document", true, false},
    {4, "shared desktop", false, true},
    {6, "camera", false, false},
    {254, "docked window", false, false},
};

}  // namespace

std::span<const ContentKind> contentKinds() { return kContentKinds; }

const ContentKind* contentKind(uint8_t kind) {
    const auto* it = std::find_if(std::begin(kContentKinds), std::end(kContentKinds),
                                  [kind](const ContentKind& k) { return k.kind == kind; });
    return it == std::end(kContentKinds) ? nullptr : it;
}

std::u16string sourceNameOf(uint8_t kind, const std::u16string& text) {
    std::u16string name = text;
    // A docked application's text: id, program, parameters, alarm, one a line.
    if (const size_t line = name.find(u"\r\n"); line != std::u16string::npos) {
        name = name.substr(line + 2);
        name = name.substr(0, name.find(u"\r\n"));
    } else if (const ContentKind* k = contentKind(kind); !k || !k->needsFile) {
        return name;
    }
    const size_t slash = name.find_last_of(u"/\\");
    return slash == std::u16string::npos ? name : name.substr(slash + 1);
}

std::string_view playResultName(PlayResult r) {
    switch (r) {
        case PlayResult::Started: return "started";
        case PlayResult::Prepared: return "prepared for the case";
        case PlayResult::CasePending: return "a case start is pending";
        case PlayResult::Busy: return "another start runs";
        case PlayResult::FileMissing: return "no such regular file";
        case PlayResult::NoContentObject: return "the host has no player for it yet";
        case PlayResult::BadArgument: return "nothing to show";
        case PlayResult::ContentFailed: return "the player did not start";
        case PlayResult::AddressRefused: return "only http, https and files of the material depot are shown";
    }
    return "?";
}

void ContentMakers::add(uint8_t kind, ContentMaker maker) { makers_[kind] = std::move(maker); }

const ContentMaker* ContentMakers::find(uint8_t kind) const { return makers_[kind] ? &makers_[kind] : nullptr; }

}  // namespace viewers
