#include "host/panel/lists/window_list_rules.h"

#include <algorithm>

#include "common/base/bytes.h"
#include "common/base/message.h"
#include "platform/text.h"

namespace panel {
namespace {

using platform::WindowType;

bool shown(const WindowCandidate& c, const WindowFilterContext&) { return c.facts.viewable; }
bool managed(const WindowCandidate& c, const WindowFilterContext&) { return !c.facts.overrideRedirect; }
bool ownerless(const WindowCandidate& c, const WindowFilterContext&) { return !c.facts.transient; }
// What the desktop gives helper windows (panels, palettes, pop-ups) is no application window.
bool applicationType(const WindowCandidate& c, const WindowFilterContext&) {
    switch (c.facts.type) {
        case WindowType::Normal:
        case WindowType::Dialog:
        case WindowType::Other:
            return true;
        default:
            return false;
    }
}
bool sized(const WindowCandidate& c, const WindowFilterContext&) {
    return c.facts.rect.width > 0 && c.facts.rect.height > 0;
}
// The sub-controller's and the host's own main windows.
bool notOurCaption(const WindowCandidate& c, const WindowFilterContext&) {
    return c.facts.caption != "KWX_QDMX_QFW" && c.facts.caption != "KWX_QDMX";
}
bool notKeyboard(const WindowCandidate& c, const WindowFilterContext& context) {
    return std::find(context.hiddenCaptions.begin(), context.hiddenCaptions.end(), c.facts.caption) ==
           context.hiddenCaptions.end();
}
bool notOurProgram(const WindowCandidate& c, const WindowFilterContext& context) {
    if (c.program.empty()) return true;
    if (!context.hostProgram.empty() && c.program == context.hostProgram) return false;
    return std::find(context.hiddenPrograms.begin(), context.hiddenPrograms.end(), c.program) ==
           context.hiddenPrograms.end();
}

constexpr WindowRule kRules[] = {
    {"not viewable", shown},
    {"override-redirect", managed},
    {"transient for another window", ownerless},
    {"helper window type", applicationType},
    {"empty", sized},
    {"the system's own caption", notOurCaption},
    {"the host's own program", notOurProgram},
    {"the on-screen keyboard", notKeyboard},
};

}  // namespace

std::span<const WindowRule> windowRules() { return kRules; }

const WindowRule* refusingRule(const WindowCandidate& candidate, const WindowFilterContext& context) {
    for (const WindowRule& rule : kRules)
        if (!rule.keeps(candidate, context)) return &rule;
    return nullptr;
}

std::u16string listCaption(std::string_view utf8) {
    std::u16string text = platform::toUtf16(utf8);
    if (text.size() > size_t(kWindowCaptionLimit)) {
        size_t cut = kWindowCaptionLimit;
        // never half of a surrogate pair
        if (cut > 0 && text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF) --cut;
        text.resize(cut);
    }
    return text;
}

std::vector<uint8_t> EncodeItemList(std::span<const WindowListEntry> entries) {
    common::ByteWriter w;
    for (const WindowListEntry& e : entries) {
        w.u32(e.handle);
        writeCountedString(w, e.caption);
        writeCountedString(w, e.program);
        const bool whole = e.width > 0 && e.height > 0 && e.width <= 0xFFFF && e.height <= 0xFFFF &&
                           e.pixels.size() == size_t(e.width) * size_t(e.height);
        w.u16(whole ? uint16_t(e.width) : 0);
        w.u16(whole ? uint16_t(e.height) : 0);
        w.u8(3);
        if (!whole) continue;
        auto& out = w.data();
        out.reserve(out.size() + size_t(e.width) * e.height * 3);
        for (int y = e.height - 1; y >= 0; --y) {
            const uint32_t* row = e.pixels.data() + size_t(y) * e.width;
            for (int x = 0; x < e.width; ++x) {
                out.push_back(uint8_t(row[x]));        // blue
                out.push_back(uint8_t(row[x] >> 8));   // green
                out.push_back(uint8_t(row[x] >> 16));  // red
            }
        }
    }
    return w.take();
}

std::vector<uint8_t> encodeWindowListMessage(std::span<const WindowListEntry> entries) {
    const auto body = EncodeItemList(entries);
    RMessageHead_Head head = makeHead(kMainQuery, kSubWindowList, kComponentHost, kComponentControlServer,
                                      uint32_t(kMessageHeadSize + body.size()));
    head.Value_n32 = int32_t(entries.size());
    common::ByteWriter m;
    head.writeTo(m);
    m.bytes(body);
    return m.take();
}

}  // namespace panel
