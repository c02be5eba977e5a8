#pragma once
// The manager thread of a text document or workbook (suite flag "Y"): it
// registers the player with the control server (491 text, 492 workbook,
// naming the document), keeps the registration with 40-byte heartbeats and takes the consoles'
// zoom steps (757), which it posts to the form.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "common/net/udp_client.h"

class QObject;

namespace docplayer {

class TThread_DocumentManager {
public:
    struct Settings {
        uint16_t sender = 0;        // 30020 text, 30021 workbook
        uint16_t registration = 0;  // 491 text, 492 workbook
        uint64_t form = 0;
        uint64_t viewer = 0;
        std::u16string document;  // what the consoles' player list names
        std::chrono::milliseconds heartEvery{5001};
    };
    TThread_DocumentManager(QObject* form, Settings settings);
    ~TThread_DocumentManager();
    TThread_DocumentManager(const TThread_DocumentManager&) = delete;
    TThread_DocumentManager& operator=(const TThread_DocumentManager&) = delete;

private:
    void run();
    bool registerWithServer();

    QObject* form_;
    const Settings settings_;
    TClientSocket_UDP socket_;
    std::atomic<bool> exit_{false};
    uint64_t serverId_ = 0;
    std::thread thread_;
};

}  // namespace docplayer
