// Stands in for tickerband in the host's tests: holds its window caption as
// the real one does and writes its pid to a file beside itself when it
// starts. It opens no port, so a test may listen on the titles' port itself.
#include <fstream>

#include <QCoreApplication>
#include <unistd.h>

#include "common/base/title_record.h"
#include "platform/messages.h"
#include "platform/presence.h"
#include "platform/process.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    platform::MessageReceiver receiver("tickerband-standin");
    auto window = platform::WindowPresence::claim(common::kTickerWindowCaption, &receiver);
    if (!window) return 1;
    const auto dir = platform::currentExecutableDir();
    std::ofstream(dir / "tickerband.pid.tmp") << ::getpid() << "\n";
    std::rename((dir / "tickerband.pid.tmp").c_str(), (dir / "tickerband.pid").c_str());
    return app.exec();
}
