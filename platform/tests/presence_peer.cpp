// Peer of the presence tests: presence_peer <caption> <mutex> <reply caption>.
// Claims the mutex, then the caption, and sends back to the reply caption every
// message and copy-data it receives. Ends when the test kills it.
#include <QCoreApplication>

#include <cstdio>

#include "platform/messages.h"
#include "platform/presence.h"

namespace {

class Echo : public QObject {
public:
    explicit Echo(std::string replyCaption) : replyCaption_(std::move(replyCaption)) {}

protected:
    bool event(QEvent* event) override {
        const auto reply = platform::findWindow(replyCaption_);
        if (auto* m = dynamic_cast<platform::MessageEvent*>(event)) {
            if (reply) platform::postMessage(*reply, m->message(), m->wParam(), m->lParam());
            return true;
        }
        if (auto* c = dynamic_cast<platform::CopyDataEvent*>(event)) {
            if (reply) platform::copyData(*reply, c->dwData(), c->data());
            return true;
        }
        return QObject::event(event);
    }

private:
    std::string replyCaption_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: presence_peer <caption> <mutex> <reply caption>\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    Echo echo(argv[3]);
    const auto mutex = platform::NamedMutex::claim(argv[2]);
    if (!mutex) return 3;
    const auto window = platform::WindowPresence::claim(argv[1], &echo);
    if (!window) return 4;
    return app.exec();
}
