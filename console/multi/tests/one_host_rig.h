#pragma once
// A host manager over a scratch program folder, without discovery or ticks,
// holding one wall at 127.0.0.1 (id 5, a 1920 x 1080 work area, user
// "admin"): what the window cases on the test wall start from.
#include <chrono>
#include <filesystem>
#include <memory>

#include "console/multi/zrpw_manager.h"
#include "testsupport/scratch.h"

namespace console_test {

inline console::TZRPWManager::Settings quietManagerSettings(const std::filesystem::path& programDir) {
    console::TZRPWManager::Settings s;
    s.programDir = programDir;
    s.keyFile = programDir / "key" / "secret.key";
    s.discovery = false;
    s.tick = std::chrono::milliseconds(0);
    return s;
}

struct OneHostRig {
    explicit OneHostRig(bool loggedIn = true)
        : manager(quietManagerSettings(dir.path())), host(std::make_shared<console::RZRPWInfo>()) {
        host->Head_r.ID_u64 = 5;
        host->Head_r.WorkArea_r = {0, 0, 1920, 1080};
        host->Addr_pc16 = u"127.0.0.1";
        host->UserName_pc16 = u"admin";
        host->Logined_b8 = loggedIn;
        added = manager.AddZRPW(host);
    }

    testsupport::ScratchDir dir;
    console::TZRPWManager manager;
    console::PZRPWInfo host;
    bool added = false;  // the manager took the host
};

}  // namespace console_test
