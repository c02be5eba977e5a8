#pragma once
// The capture side of a window docker: while its viewer is narrower than the
// configured width (and the cover is down), the docked window lives in a
// full-size window off the wall and this thread copies its picture into the
// viewer five times a second. The thread reads the docker's state only as a
// copy taken under CS_tm, and talks to the main thread by the docker's id:
// a docker freed meanwhile is never touched, its posts are dropped.
#include <QImage>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace contents {

// What one pass of the capture thread decides on.
struct DockerCaptureState {
    bool parented = false;      // the docker has a viewer and something docked
    bool capturing = false;     // Capturing_b8m
    bool coverVisible = true;   // the cover is down (not editing)
    int viewerWidth = 0;        // W
    uint64_t source = 0;        // the window to copy while capturing
};

enum class DockerCaptureStep : uint8_t {
    Idle,        // no parent, capture off
    SwitchMode,  // capturing and no longer small, or small and not capturing
    Capture,     // capturing and small
};
// C = captureWidth; "small" is cover down and W < C.
DockerCaptureStep dockerCaptureStep(const DockerCaptureState& state, int32_t captureWidth);

// One picture of the window as the viewer shows it; nullopt when it could not
// be read whole.
std::optional<QImage> captureDockerPicture(uint64_t window);

// The main thread's side of the posts, by docker id. Registering and
// unregistering are main-thread only; a post for an id no longer registered
// is dropped and counted.
struct DockerInbox {
    std::function<void()> SwitchDockMode;           // message 1127
    std::function<void(const QImage&)> picture;
};
uint64_t registerDockerInbox(DockerInbox inbox);  // gives the docker's id
void unregisterDockerInbox(uint64_t id);
// Safe from any thread.
bool postDockerSwitch(uint64_t id);
bool postDockerPicture(uint64_t id, QImage image);
uint64_t droppedDockerPosts();

class TThread_CaptureDocker {
public:
    static constexpr auto kPeriod = std::chrono::milliseconds(200);
    static constexpr auto kSwitchDelay = std::chrono::milliseconds(50);

    TThread_CaptureDocker(int32_t captureWidth, uint64_t dockerId);
    ~TThread_CaptureDocker();  // stops and joins
    TThread_CaptureDocker(const TThread_CaptureDocker&) = delete;
    TThread_CaptureDocker& operator=(const TThread_CaptureDocker&) = delete;

    // The docker's side: each change of what the thread reads.
    void publish(const DockerCaptureState& state);
    // Exited_b8m: the loop ends within one wait (at most kPeriod).
    void stop();
    uint64_t passes() const { return passes_.load(); }

private:
    void run();
    bool pause(std::chrono::milliseconds ms);  // true once stopping

    const int32_t captureWidth_;
    const uint64_t dockerId_;
    std::mutex CS_tm;  // guards state_, stopping_
    std::condition_variable wake_;
    DockerCaptureState state_;
    bool stopping_ = false;
    std::atomic<uint64_t> passes_{0};
    std::thread thread_;
};

}  // namespace contents
