#pragma once
// A host manager and a message manager over a scratch program folder, with
// a sink in the main form's place that takes 2074, 2124 and 44051 as the
// main form does: a failed attempt is stamped and freed for the picker, a
// login is taken at once.
#include <QCoreApplication>

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "common/base/window_messages.h"
#include "console/multi/host_wire.h"
#include "console/multi/qdmx_message_manager.h"
#include "console/multi/tests/manager_rig.h"
#include "platform/clock.h"
#include "testsupport/wait.h"

namespace console_test {

struct LoginEvent {
    int result;
    uint64_t tick;  // when the sink took it
    console::PZRPWInfo host;
};

class LinkRig : public ManagerRig {
public:
    explicit LinkRig(bool heartThread = false) {
        receiver.table().route(kMsgConsoleLogin, [this](platform::MessageEvent& e) {
            auto* host = e.payloadAs<console::PZRPWInfo>();
            if (!host) return;
            const auto result = static_cast<int>(e.lParam());
            logins.push_back({result, platform::GetTickCount64(), *host});
            if (result == console::kLoginOk) {
                (*host)->LogoutTime_u64 = 0;
            } else if (result != console::kLoginDropped) {
                (*host)->LogoutTime_u64 = platform::GetTickCount64();
                (*host)->Logining_b8 = false;
            }
        });
        receiver.table().route(kMsgConsoleHostMessage, [this](platform::MessageEvent& e) {
            if (auto* m = e.payloadAs<console::RHostMessage>()) hostMessages.push_back(*m);
        });
        receiver.table().route(kMsgConsoleCaseCycling, [this](platform::MessageEvent& e) {
            if (auto* h = e.payloadAs<console::PZRPWInfo>()) caseCycling.push_back(*h);
        });
        make();
        console::TQDMX_MessageManager::Settings s;
        s.heartThread = heartThread;
        links = std::make_unique<console::TQDMX_MessageManager>(*manager, s);
        links->SetMainFormShown();
    }
    ~LinkRig() { links.reset(); }
    // Delivers what was posted until the condition holds.
    bool until(const std::function<bool()>& condition, std::chrono::milliseconds within = std::chrono::seconds(20)) {
        return testsupport::waitFor(
            [&] {
                QCoreApplication::sendPostedEvents();
                return condition();
            },
            within);
    }
    size_t count(int result) const {
        size_t n = 0;
        for (const auto& l : logins) n += l.result == result;
        return n;
    }

    std::vector<LoginEvent> logins;
    std::vector<console::RHostMessage> hostMessages;
    std::vector<console::PZRPWInfo> caseCycling;
    std::unique_ptr<console::TQDMX_MessageManager> links;
};

}  // namespace console_test
