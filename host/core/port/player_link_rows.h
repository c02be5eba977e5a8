#pragma once
// The command port's rows for the heartbeats of clipdeck (30008) and
// pictureplayer (30009): the port checks their length, the links run on the
// main thread with the proxies.
#include <memory>

class TQFW_MessageManager;
namespace viewers {
class TWindowViewerFace;
}
namespace contents {
class PlayerLinks;
struct PlayerLinkEnvironment;
}

// The rows reach the returned links, which must outlive the port's pending
// deliveries; a refused row is logged by the port.
std::unique_ptr<contents::PlayerLinks> registerPlayerLinks(TQFW_MessageManager& port, viewers::TWindowViewerFace& face);
// The same with the links' surroundings given (the quit answers still leave from the port).
std::unique_ptr<contents::PlayerLinks> registerPlayerLinks(TQFW_MessageManager& port,
                                                           contents::PlayerLinkEnvironment env);
