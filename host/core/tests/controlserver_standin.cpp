// Stands in for the control server in the host's tests: holds its window
// caption, answers every console login on the console port with a 24-byte
// refusal (enough for the host's liveness check) and writes its pid to a file
// beside itself when it starts.
#include <csignal>
#include <fstream>
#include <thread>

#include "common/config/host_names.h"
#include "common/base/message.h"
#include "common/net/tcp_server.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/presence.h"
#include "platform/process.h"

#include <QCoreApplication>
#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    platform::MessageReceiver receiver("standin");
    auto window = platform::WindowPresence::claim(kControlServerWindowCaption, &receiver);
    if (!window) return 1;
    TServerSocket_TCP server;
    server.OnRead = [](TConnector_TCP& c) {
        uint8_t login[256];
        if (c.ReceiveBuf(login, sizeof login) <= 0) return;
        const auto answer = makeHead(kMainSession, 2, kComponentControlServer, kComponentTouchConsole).bytes();
        c.SendBuf_AppointSize(answer.data(), static_cast<int>(answer.size()), 2000);
    };
    server.SetPort_u16p(32123);
    server.Open(1);
    std::ofstream(platform::currentExecutableDir() / "controlserver.pid") << ::getpid() << "\n";
    return app.exec();
}
