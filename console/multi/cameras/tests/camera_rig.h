#pragma once
// A console logged in at a fake control server, with the camera manager on
// its send path, and what the server received read up to a marker of our own
// (so nothing is waited for by time).
#include <cctype>
#include <string_view>
#include <vector>

#include "console/multi/cameras/video_device_manager.h"
#include "console/multi/tests/fake_control_server.h"
#include "console/multi/tests/link_rig.h"
#include "testsupport/bytes_at.h"

namespace cameras_test {

using Bytes = std::vector<uint8_t>;

using testsupport::hex;

struct LinkedCameras {
    console_test::FakeControlServer fake;
    console_test::LinkRig links{true};
    console::PZRPWInfo host = console_test::host(0, u"127.0.0.1");
    console::TVideoDeviceManager devices{{
        .currentHost = [this] { return links.manager->ZRPWInfo_Current_prp(); },
        .send = [this](const console::PZRPWInfo& h, std::span<const uint8_t> m) { return send(h, m); },
    }};
    size_t seen = 0;

    LinkedCameras() {
        host->Head_r.Port_u16 = fake.port();
        links.manager->AddZRPW(host);
        links.manager->SetZRPWInfo_Current_prp(host);
    }
    int64_t send(const console::PZRPWInfo& h, std::span<const uint8_t> m) {
        return links.links->SendDataToBXOG(h, m.data(), uint32_t(m.size()), true);
    }
    bool loggedIn() {
        return links.until([&] { return host->Logined_b8.load() && host->LoginReady_b8.load() && fake.loggedIn(); });
    }
    std::vector<Bytes> sent() {
        Bytes marker = makeHead(kMainCommand, 999, kComponentMultiConsole, kComponentControlServer, 32).bytes();
        marker.resize(32);
        for (size_t i = 0; i < 8; ++i) marker[24 + i] = uint8_t(host->LoginID_u64.load() >> (8 * i));
        send(host, marker);
        std::vector<Bytes> out;
        links.until([&] {
            const auto all = fake.received();
            for (size_t i = seen; i < all.size(); ++i)
                if (all[i] == marker) {
                    // Heartbeats (MainType 0) come whenever they are due.
                    for (size_t k = seen; k < i; ++k)
                        if (all[k].size() > 9 && all[k][9] != kMainSession) out.push_back(all[k]);
                    seen = i + 1;
                    return true;
                }
            return false;
        });
        return out;
    }
};

}  // namespace cameras_test
