#pragma once
// What the host's login reply tells a peer about the host: the body datagram
// that follows the reply's 28-byte head on the command port. The control
// server (30014) gets the host id first and three texts more; the
// sub-controller neither. Both sides use this one layout.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct RHostLoginFacts {
    uint64_t HostId = 0;  // control server only
    uint8_t AppKind = 0;
    uint8_t DktKind = 0;
    uint8_t RegDevKind = 0;
    bool HideSplitLine = false;
    int32_t LanguageKind = 3;
    uint32_t CurrentLanguageID = 0;
    bool CaseCycling = false;
    uint8_t CaseCycleKind = 0;
    int32_t ViewerColor = 0;
    int32_t WallColor = 0;
    std::u16string Version, EXEFile, SystemPath, DepotPath;
    std::u16string WEBListFile, CaseListFile, ViewerCycleTeamsPath;  // control server only
};

std::vector<uint8_t> encodeHostLoginBody(const RHostLoginFacts& facts, bool forControlServer);
// nullopt when the body is cut short or a text is malformed.
std::optional<RHostLoginFacts> parseHostLoginBody(std::span<const uint8_t> body, bool forControlServer);
