#pragma once
// A console with one or two hosts logged in at fake control servers, the
// proxies over its links, and the commands the servers received between a
// step and a marker sent after it (so "nothing sent" is not only "late").
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "common/base/message.h"
#include "console/multi/settings/led_clocker.h"
#include "console/multi/settings/wall_setting_command.h"
#include "console/multi/tests/fake_control_server.h"
#include "console/multi/tests/link_rig.h"
#include "testsupport/wait.h"

namespace settings_test {

using Bytes = std::vector<uint8_t>;
constexpr uint16_t kMarker = 9999;
inline const uint64_t kLoginId = console_test::FakeReply{}.loginId;

struct HostAtFake {
    console_test::FakeControlServer fake;
    console::PZRPWInfo record;
};

class ClockWeatherRig {
public:
    explicit ClockWeatherRig(int hosts = 1) {
        for (int i = 0; i < hosts; ++i) {
            auto h = std::make_unique<HostAtFake>();
            h->record = console_test::host(0, u"127.0.0.1", u"wall" + std::u16string(1, char16_t(u'A' + i)));
            h->record->Head_r.Port_u16 = h->fake.port();
            console_test::FakeReply reply;
            reply.hostId = 0x1000 + static_cast<uint64_t>(i);
            h->fake.setReply(reply);
            hosts_.push_back(std::move(h));
        }
        for (auto& h : hosts_) {
            rig.manager->AddZRPW(h->record);
            loggedIn = loggedIn && rig.links->Login_BXOG(h->record) == console::kLoginOk;
            // The fake's reply has the host cycling cases; these walls do not.
            h->record->CaseCycling_b8 = false;
        }
        rig.manager->SetZRPWInfo_Current_prp(hosts_.front()->record);
    }
    console::PZRPWInfo host(size_t i = 0) const { return hosts_[i]->record; }
    console_test::FakeControlServer& fake(size_t i = 0) { return hosts_[i]->fake; }

    // The console commands of host i's server after the previous call, up to a
    // marker sent now; empty when the marker does not arrive.
    std::vector<Bytes> drain(size_t i = 0) {
        auto& h = *hosts_[i];
        const auto marker = console::wallSettingCommand(kMarker, kLoginId);
        if (rig.links->SendDataToBXOG(h.record, marker.data(), uint32_t(marker.size()), true) !=
            int64_t(marker.size()))
            return {};
        std::vector<Bytes> got;
        testsupport::waitFor(
            [&] {
                got = h.fake.received();
                return std::any_of(got.begin() + std::min(seen_[i], got.size()), got.end(),
                                   [](const Bytes& m) { return subType(m) == kMarker; });
            },
            std::chrono::seconds(20));
        std::vector<Bytes> between;
        for (size_t k = std::min(seen_[i], got.size()); k < got.size(); ++k)
            if (subType(got[k]) != kMarker && mainType(got[k]) != kMainSession) between.push_back(got[k]);
        seen_[i] = got.size();
        return between;
    }
    static uint8_t mainType(const Bytes& m) {
        const auto h = RMessageHead_Head::read(m);
        return h ? h->MainType_e8 : 0xFF;
    }
    static uint16_t subType(const Bytes& m) {
        const auto h = RMessageHead_Head::read(m);
        return h ? h->SubType_e16 : 0;
    }

    console_test::LinkRig rig;
    bool loggedIn = true;

private:
    std::vector<std::unique_ptr<HostAtFake>> hosts_;
    size_t seen_[4] = {0, 0, 0, 0};
};

// A 320 (clock) or 330 (weather) as a host reports it.
inline Bytes statusMessage(uint16_t subType, bool opened, uint8_t alpha, int32_t x, int32_t y,
                           std::u16string_view city = {}) {
    common::ByteWriter w;
    makeHead(kMainQuery, subType, kComponentControlServer, kComponentMultiConsole).writeTo(w);
    w.u8(opened ? 1 : 0);
    w.u8(alpha);
    w.i32(x);
    w.i32(y);
    if (subType == 330) writeCountedString(w, city);
    w.patchU32(4, static_cast<uint32_t>(w.size()));
    return w.take();
}

// The bytes a command must have, built field by field.
inline Bytes expectedCommand(uint16_t subType, int16_t value16 = 0, int32_t value32 = 0, const Bytes& body = {}) {
    common::ByteWriter w;
    w.u16(0x4B57);
    w.u8(32);
    w.u8(0);
    w.u32(static_cast<uint32_t>(32 + body.size()));
    w.u8(0);
    w.u8(2);
    w.u16(subType);
    w.u16(1);
    w.u16(30019);
    w.u16(30014);
    w.i16(value16);
    w.i32(value32);
    w.u64(kLoginId);
    w.bytes(body);
    return w.take();
}

}  // namespace settings_test
