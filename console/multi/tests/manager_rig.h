#pragma once
// A host manager over a scratch program folder, its key file inside it and
// its messages going to a receiver the case reads.
#include <filesystem>
#include <memory>
#include <vector>

#include "console/multi/zrpw_manager.h"
#include "platform/messages.h"
#include "testsupport/qt_app.h"
#include "testsupport/scratch.h"

namespace console_test {

struct Posted {
    int message;
    int64_t wParam;
    int64_t lParam;
    std::optional<common::RScrollTitle_Info> title;
};

class ManagerRig {
public:
    explicit ManagerRig(bool discovery = false) : receiver("console.test") {
        testsupport::coreApp();
        for (int m : {2126, 2127, 44049})
            receiver.table().route(m, [this](platform::MessageEvent& e) {
                auto* t = e.payloadAs<common::RScrollTitle_Info>();
                posted.push_back({e.message(), e.wParam(), e.lParam(), t ? std::optional(*t) : std::nullopt});
            });
        settings.programDir = dir.path();
        settings.keyFile = dir.path() / "key" / "secret.key";
        settings.mainForm = &receiver;
        settings.localId = 0x0000123456789ABCull;
        settings.discovery = discovery;
        settings.tick = std::chrono::milliseconds(0);
    }
    console::TZRPWManager& make() {
        manager = std::make_unique<console::TZRPWManager>(settings);
        return *manager;
    }
    std::vector<Posted>& deliver() {
        QCoreApplication::sendPostedEvents();
        return posted;
    }
    std::filesystem::path file() const { return dir.path() / "System" / "XKLM" / "xklm.ifm"; }

    testsupport::ScratchDir dir;
    platform::MessageReceiver receiver;
    std::vector<Posted> posted;
    console::TZRPWManager::Settings settings;
    std::unique_ptr<console::TZRPWManager> manager;
};

inline console::PZRPWInfo host(uint64_t id, std::u16string addr, std::u16string name = u"wall") {
    auto h = std::make_shared<console::RZRPWInfo>();
    h->Head_r.ID_u64 = id;
    h->Head_r.Port_u16 = console::kControlServerPort;
    h->Addr_pc16 = std::move(addr);
    h->Name_pc16 = std::move(name);
    h->UserName_pc16 = u"admin";
    return h;
}

}  // namespace console_test
