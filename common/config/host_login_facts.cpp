#include "common/config/host_login_facts.h"

#include "common/base/bytes.h"
#include "common/base/message.h"

std::vector<uint8_t> encodeHostLoginBody(const RHostLoginFacts& f, bool forControlServer) {
    common::ByteWriter w;
    if (forControlServer) w.u64(f.HostId);
    w.u8(f.AppKind);
    w.u8(f.DktKind);
    w.u8(f.RegDevKind);
    w.u8(f.HideSplitLine ? 1 : 0);
    w.i32(f.LanguageKind);
    w.u32(f.CurrentLanguageID);
    w.u8(f.CaseCycling ? 1 : 0);
    w.u8(f.CaseCycleKind);
    w.i32(f.ViewerColor);
    w.i32(f.WallColor);
    for (const auto* text : {&f.Version, &f.EXEFile, &f.SystemPath, &f.DepotPath}) writeCountedString(w, *text);
    if (forControlServer)
        for (const auto* text : {&f.WEBListFile, &f.CaseListFile, &f.ViewerCycleTeamsPath})
            writeCountedString(w, *text);
    return w.take();
}

std::optional<RHostLoginFacts> parseHostLoginBody(std::span<const uint8_t> body, bool forControlServer) {
    common::ByteReader r(body);
    RHostLoginFacts f;
    if (forControlServer) f.HostId = r.u64();
    f.AppKind = r.u8();
    f.DktKind = r.u8();
    f.RegDevKind = r.u8();
    f.HideSplitLine = r.u8() != 0;
    f.LanguageKind = r.i32();
    f.CurrentLanguageID = r.u32();
    f.CaseCycling = r.u8() != 0;
    f.CaseCycleKind = r.u8();
    f.ViewerColor = r.i32();
    f.WallColor = r.i32();
    std::vector<std::u16string*> texts{&f.Version, &f.EXEFile, &f.SystemPath, &f.DepotPath};
    if (forControlServer) texts.insert(texts.end(), {&f.WEBListFile, &f.CaseListFile, &f.ViewerCycleTeamsPath});
    for (auto* text : texts) {
        const auto s = readCountedString(r);
        if (!s) return std::nullopt;
        *text = *s;
    }
    if (r.failed()) return std::nullopt;
    return f;
}
