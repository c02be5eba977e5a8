// A content named by kind, sub-kind and text, as cases and consoles name it:
// one row per kind, each reading the text its own way.
#include <charconv>
#include <optional>

#include "host/viewers/viewer/window_viewer.h"
#include "platform/text.h"

namespace viewers {

namespace {

std::vector<std::u16string> linesOf(const std::u16string& text) {
    std::vector<std::u16string> out;
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(u"\r\n", from);
        out.push_back(text.substr(from, at == std::u16string::npos ? std::u16string::npos : at - from));
        if (at == std::u16string::npos) return out;
        from = at + 2;
    }
}

using ByContent = PlayResult (*)(TWindowViewer&, const std::u16string&, uint8_t subKind);

PlayResult media(TWindowViewer& v, const std::u16string& c, uint8_t) {
    v.StopPlay(true);
    bool hd = false;
    if (v.context().takeHdSlot) hd = v.context().takeHdSlot();
    return v.StartPlay_MediaFile(c, hd, true, 50, false);
}
PlayResult picture(TWindowViewer& v, const std::u16string& c, uint8_t) {
    if (v.PlayContext_prp().Head_r.PlayKind_r.MainKind_u8 != 1 || v.Cycling_b8p()) v.StopPlay(true);
    return v.ShowPicture(c, false);
}
PlayResult web(TWindowViewer& v, const std::u16string& c, uint8_t sub) {
    if (v.PlayContext_prp().Head_r.PlayKind_r.MainKind_u8 != 2) v.StopPlay(true);
    return v.Start_WebViewer(c, sub, false, 30, false);
}
PlayResult office(TWindowViewer& v, const std::u16string& c, uint8_t sub) {
    v.StopPlay(true);
    const bool readOnly = v.context().documentPlaying && v.context().documentPlaying(c);
    return v.StartPlay_OfficeFile(sub, c, false, readOnly);
}
PlayResult desktop(TWindowViewer& v, const std::u16string& c, uint8_t) {
    v.StopPlay(true);
    return v.StartPlayScreencaster(c, 0, false);
}
PlayResult camera(TWindowViewer& v, const std::u16string& c, uint8_t sub) {
    const auto device = platform::parseDecimal(c);
    if (!device || *device == 0) return PlayResult::BadArgument;
    v.StopPlay(true);
    return v.StartPlay_Camera(*device, sub, false);
}
PlayResult window(TWindowViewer& v, const std::u16string& c, uint8_t) {
    const auto handle = platform::parseDecimal(c);
    if (!handle || *handle == 0 || *handle > UINT32_MAX) return PlayResult::BadArgument;
    v.StopPlay(true);
    return v.DockWindow(static_cast<uint32_t>(*handle));
}
PlayResult application(TWindowViewer& v, const std::u16string& c, uint8_t) {
    const auto lines = linesOf(c);
    const auto id = platform::parseDecimal(lines[0]);
    if (!id || *id == 0 || lines.size() < 2 || lines[1].empty()) return PlayResult::BadArgument;
    v.StopPlay(true);
    return v.DockApp(*id, lines[1], lines.size() > 2 ? lines[2] : u"", lines.size() > 3 ? lines[3] : u"");
}

PlayResult team(TWindowViewer& v, const std::u16string& c, uint8_t) {
    v.StopPlay(true);
    const auto id = platform::parseDecimal(c);
    if (!id || *id == 0) return PlayResult::BadArgument;
    return v.StartCycle(*id) ? PlayResult::Started : PlayResult::BadArgument;
}

struct ByContentRow {
    uint8_t kind;
    ByContent start;
};
constexpr ByContentRow kByContent[] = {
    {0, media}, {1, picture}, {2, web}, {3, office}, {4, desktop}, {6, camera}, {20, window}, {21, application},
    {30, team},
};

}  // namespace

PlayResult TWindowViewer::StartPlay_ByContent(const std::u16string& content, uint8_t kind, uint8_t subKind) {
    if (content.empty()) return PlayResult::BadArgument;
    for (const ByContentRow& row : kByContent)
        if (row.kind == kind) return row.start(*this, content, subKind);
    return PlayResult::BadArgument;
}

}  // namespace viewers
