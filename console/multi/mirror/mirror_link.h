#pragma once
// The wall mirror's way to the host it shows: the current host of the host
// list, and the console's one send path to it. Every command the mirror
// builds goes out only while that host is logged in, so a command typed
// against a host that just dropped is lost rather than sent to another.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "console/multi/qdmx_message_manager.h"
#include "console/multi/zrpw_manager.h"

namespace console {

class TMirrorLink {
public:
    // Sends the bytes to the host; a negative result is a failed send.
    using Send = std::function<int64_t(const PZRPWInfo& host, std::span<const uint8_t> data)>;

    TMirrorLink(TZRPWManager& hosts, TQDMX_MessageManager& links)
        : hosts_(hosts), send_([&links](const PZRPWInfo& host, std::span<const uint8_t> data) {
              return links.SendDataToBXOG(host, data.data(), static_cast<uint32_t>(data.size()), true);
          }) {}
    // A console whose one host has a link of its own.
    TMirrorLink(TZRPWManager& hosts, Send send) : hosts_(hosts), send_(std::move(send)) {}

    // The current host, logged in or not; nullptr when none is chosen.
    PZRPWInfo CurrentHost() const { return hosts_.ZRPWInfo_Current_prp(); }
    // The current host while it is logged in, else nullptr.
    PZRPWInfo LoggedInCurrentHost() const {
        auto h = CurrentHost();
        return h && h->Logined_b8 ? h : nullptr;
    }
    // To the logged-in current host; false when there is none or the send failed.
    bool SendToCurrent(const std::vector<uint8_t>& data) const {
        const auto h = LoggedInCurrentHost();
        return h && SendTo(h, data);
    }
    bool SendTo(const PZRPWInfo& host, const std::vector<uint8_t>& data) const {
        return !data.empty() && send_ && send_(host, data) >= 0;
    }
    TZRPWManager& Hosts() const { return hosts_; }

private:
    TZRPWManager& hosts_;
    Send send_;
};

}  // namespace console
