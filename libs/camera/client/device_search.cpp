// Device search and network setting by broadcast, one local address at a time.
#include <cstdlib>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include <pugixml.hpp>

#include "libs/camera/client/multi_socket.h"
#include "libs/camera/client/search_head.h"
#include "libs/camera/include/camclient.h"
#include "libs/camera/util/logger.h"
#include "libs/camera/util/timestamp.h"
#include "libs/camera/util/xml_reader.h"

namespace camclient {
namespace {

constexpr uint64_t kCollectMs = 5000;
constexpr uint64_t kWaitMs = 500;
constexpr uint16_t kDefaultDevicePort = 9090;

using AnswerHandler = std::function<void(const SearchHead&, const uint8_t*, size_t, const std::string& from)>;

// Sends request from every local address and hands each answer heard there
// within five seconds to handler.
void broadcastAndCollect(const std::vector<uint8_t>& request, const AnswerHandler& handler) {
    uint8_t buffer[kBufferBytes];
    for (const LocalAddress& local : localAddresses()) {
        CMultiSocket socket;
        if (!socket.open(local)) continue;
        if (!socket.sendPacket(request.data(), request.size())) {
            CAM_ERR("multiSocket.SendPacket() error");
            continue;
        }
        const uint64_t sent = camsdk::tickCountMs();
        for (uint64_t passed = 0; passed < kCollectMs; passed = camsdk::tickCountMs() - sent) {
            std::string from;
            uint16_t fromPort = 0;
            const int n = socket.receivePacket(buffer, sizeof buffer, static_cast<int>(std::min(kWaitMs, kCollectMs - passed)),
                                               &from, &fromPort);
            if (n < 0) continue;
            if (auto head = parseAnswer(buffer, static_cast<size_t>(n))) handler(*head, buffer, static_cast<size_t>(n), from);
        }
    }
}

uint16_t portOf(const std::optional<std::string>& text) {
    if (!text || text->empty()) return kDefaultDevicePort;
    char* end = nullptr;
    const long v = std::strtol(text->c_str(), &end, 10);
    if (*end != '\0' || v <= 0 || v > 65535) return kDefaultDevicePort;
    return static_cast<uint16_t>(v);
}

std::string setNetParamBody(const char* id, int32_t dhcp, const char* ip, const char* mask, const char* gateway) {
    pugi::xml_document doc;
    pugi::xml_node e = doc.append_child("SetNetParam");
    e.append_attribute("ID") = id ? id : "";
    e.append_attribute("DHCP") = dhcp;
    e.append_attribute("IP") = ip ? ip : "";
    e.append_attribute("Submask") = mask ? mask : "";
    e.append_attribute("Gateway") = gateway ? gateway : "";
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
}

}  // namespace
}  // namespace camclient

extern "C" {

int32_t KQNET_DevSearch(KQNET_DevSearchCallBack callback, void* user) {
    CAM_INFO("KQNET_DevSearch(%p, %p)", reinterpret_cast<void*>(callback), user);
    if (!callback) return 0;
    using namespace camclient;
    std::set<std::string> reported;  // over every address: two cards on one network hear a device twice
    int32_t result = 0;
    const char search[4] = {'G', 'B', 'S', 'I'};
    broadcastAndCollect(buildRequest(search, {}), [&](const SearchHead&, const uint8_t* data, size_t size,
                                                      const std::string& from) {
        camsdk::XmlReader xml;
        if (!xml.loadText(answerBody(data, size))) return;
        const auto id = xml.attribute("Dev_ID");
        if (!id || id->empty() || !reported.insert(*id).second) return;
        callback(from.c_str(), portOf(xml.attribute("Port")), id->c_str(), user);
        result = 1;
    });
    return result;
}

int32_t KQNET_DevSetNetParam(const char* deviceId, int32_t dhcp, const char* address, const char* subnetMask,
                             const char* gateway) {
    CAM_INFO("KQNET_DevSetNetParam(%s, %d, %s, %s, %s)", deviceId ? deviceId : "", dhcp, address ? address : "",
             subnetMask ? subnetMask : "", gateway ? gateway : "");
    using namespace camclient;
    int32_t result = 0;
    const char set[4] = {'S', 'B', 'S', 'I'};
    broadcastAndCollect(buildRequest(set, setNetParamBody(deviceId, dhcp, address, subnetMask, gateway)),
                        [&](const SearchHead& head, const uint8_t*, size_t, const std::string&) {
                            if (head.result == 0) result = 1;
                        });
    return result;
}

}  // extern "C"
