/*
 * Runs the capture loop beside the main thread and carries its results back. The loop waits,
 * copies the published state, lets dockerCaptureStep decide, and then posts either a switch
 * request or a picture. Both posts go to one mailbox on the main thread, which looks up the
 * docker's inbox by id at the moment of delivery. The thread therefore holds no pointer to a
 * docker.
 */
#include "host/contents/docker_capture.h"

#include <QEvent>
#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <exception>
#include <unordered_map>

#include "common/base/window_messages.h"
#include "platform/messages.h"

#include "platform/foreign_window.h"
#include "platform/log.h"
#include "platform/thread.h"

namespace contents {
namespace {

const platform::Log gLog("docker");

// Lives as long as the process, on the main thread, so a post never finds it gone.
class DockerMailbox : public QObject {
public:
    std::unordered_map<uint64_t, DockerInbox> inboxes;
    uint64_t lastId = 0;

protected:
    bool event(QEvent* e) override {
        // Other events must reach the base class: the queued calls of postDockerPicture arrive as
        // events of this object too.
        if (e->type() != QEvent::Type(kMsgDockerMode)) return QObject::event(e);
        if (auto* m = dynamic_cast<platform::MessageEvent*>(e)) deliver(uint64_t(m->wParam()), [](DockerInbox& in) {
            if (in.SwitchDockMode) in.SwitchDockMode();
        });
        return true;
    }

public:
    template <class F>
    void deliver(uint64_t id, F&& f) {
        const auto it = inboxes.find(id);
        if (it == inboxes.end()) {
            ++gDropped;
            return;
        }
        // f works on the entry inside the map, so a handler must not unregister its own id while
        // it runs.
        f(it->second);
    }
    static inline std::atomic<uint64_t> gDropped{0};
};

std::atomic<DockerMailbox*> gMailbox{nullptr};

}  // namespace

// The first call makes the mailbox, and a QObject belongs to the thread that creates it, so this
// has to be the main thread. Ids count up from 1 and are not reused, so a late post cannot reach a
// newer docker.
uint64_t registerDockerInbox(DockerInbox inbox) {
    DockerMailbox* box = gMailbox.load();
    if (!box) {
        box = new DockerMailbox;
        gMailbox.store(box);
    }
    const uint64_t id = ++box->lastId;
    box->inboxes.emplace(id, std::move(inbox));
    return id;
}

void unregisterDockerInbox(uint64_t id) {
    if (DockerMailbox* box = gMailbox.load()) box->inboxes.erase(id);
}

// False when no docker has registered yet or the post fails; true does not mean that the inbox
// will still be there.
bool postDockerSwitch(uint64_t id) {
    DockerMailbox* box = gMailbox.load();
    return box && platform::postMessage(box, kMsgDockerMode, int64_t(id), 0);
}

bool postDockerPicture(uint64_t id, QImage image) {
    DockerMailbox* box = gMailbox.load();
    if (!box) return false;
    return QMetaObject::invokeMethod(
        box,
        [box, id, image = std::move(image)] {
            box->deliver(id, [&](DockerInbox& in) {
                if (in.picture) in.picture(image);
            });
        },
        Qt::QueuedConnection);
}

uint64_t droppedDockerPosts() { return DockerMailbox::gDropped.load(); }

// With a width of 400 and the cover down, a viewer 300 wide gives SwitchMode until capturing is
// on, then Capture; widened to 500 it gives SwitchMode again until capturing is off.
DockerCaptureStep dockerCaptureStep(const DockerCaptureState& s, int32_t captureWidth) {
    if (!s.parented || captureWidth < 1) return DockerCaptureStep::Idle;
    const bool small = s.coverVisible && s.viewerWidth < captureWidth;
    if (s.capturing != small) return DockerCaptureStep::SwitchMode;
    return s.capturing ? DockerCaptureStep::Capture : DockerCaptureStep::Idle;
}

std::optional<QImage> captureDockerPicture(uint64_t window) {
    auto picture = platform::captureForeignWindow(window);
    // The copy below reads width times height pixels, so a buffer of another size is refused.
    if (!picture || picture->pixels.size() != size_t(picture->width) * size_t(picture->height)) return std::nullopt;
    QImage image(picture->width, picture->height, QImage::Format_RGB32);
    if (image.isNull()) return std::nullopt;
    for (int y = 0; y < picture->height; ++y)
        std::copy_n(picture->pixels.data() + size_t(y) * picture->width, picture->width,
                    reinterpret_cast<uint32_t*>(image.scanLine(y)));
    return image;
}

TThread_CaptureDocker::TThread_CaptureDocker(int32_t captureWidth, uint64_t dockerId)
    : captureWidth_(captureWidth), dockerId_(dockerId) {
    // Started in the body, when the mutex, the condition and the state it uses are already built.
    thread_ = std::thread([this] {
        platform::nameCurrentThread("dockcapture");
        run();
    });
}

TThread_CaptureDocker::~TThread_CaptureDocker() {
    stop();
    if (thread_.joinable()) thread_.join();
}

void TThread_CaptureDocker::publish(const DockerCaptureState& state) {
    std::lock_guard lock(CS_tm);
    state_ = state;
}

void TThread_CaptureDocker::stop() {
    {
        std::lock_guard lock(CS_tm);
        // Set under the lock, so the change cannot slip in between the waiter's check of the flag
        // and its sleep.
        stopping_ = true;
    }
    wake_.notify_all();
}

bool TThread_CaptureDocker::pause(std::chrono::milliseconds ms) {
    std::unique_lock lock(CS_tm);
    return wake_.wait_for(lock, ms, [this] { return stopping_; });
}

void TThread_CaptureDocker::run() {
    // Waits before the pass, so the 200 ms lie between passes and the time a pass takes comes on
    // top.
    while (!pause(kPeriod)) {
        DockerCaptureState state;
        {
            // Held for the copy alone: publish on the main thread does not have to wait for a
            // capture.
            std::lock_guard lock(CS_tm);
            state = state_;
        }
        try {
            switch (dockerCaptureStep(state, captureWidth_)) {
                case DockerCaptureStep::Idle:
                    break;
                case DockerCaptureStep::SwitchMode:
                    // the layout is the main thread's: it switches, this thread only asks
                    if (!pause(kSwitchDelay)) postDockerSwitch(dockerId_);
                    break;
                case DockerCaptureStep::Capture:
                    // A failed read posts nothing, so the viewer keeps the last picture.
                    if (auto image = captureDockerPicture(state.source)) postDockerPicture(dockerId_, std::move(*image));
                    break;
            }
        } catch (const std::exception& e) {
            // An exception leaving the thread function would end the process, so it is logged and
            // the loop goes on.
            gLog.warnEvery(std::chrono::seconds(30), "docker capture pass failed: %s", e.what());
        }
        ++passes_;
    }
}

}  // namespace contents
