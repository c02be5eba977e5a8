/*
 * Runs a part's pass in a loop on one thread, waiting between passes on a condition variable that
 * a wake or the end request cuts short. Terminating sets the end flag, then wakes and joins, so a
 * pass under way finishes before the call returns.
 */
#include "players/media/engine/engine_thread.h"

#include <chrono>
#include <exception>

#include "platform/log.h"
#include "platform/thread.h"

namespace mediaengine {

bool TEngineThread::Start(std::string name, std::function<void()> pass) {
    if (thread_.joinable())
        return false;
    terminated_ = false;
    running_ = true;
    thread_ = std::thread([this, name = std::move(name), pass = std::move(pass)] { run(name, pass); });
    return true;
}

void TEngineThread::Terminate() {
    if (!thread_.joinable() || OnOwnThread())
        return;
    terminated_ = true;
    Wake();
    thread_.join();
    running_ = false;
}

void TEngineThread::run(const std::string& name, const std::function<void()>& pass) {
    platform::nameCurrentThread(name);
    static const platform::Log log{"mediaengine"};
    while (!terminated_) {
        try {
            pass();
        } catch (const std::exception& e) {
            log.warnEvery(std::chrono::seconds(5), "%s: a pass failed: %s", name.c_str(), e.what());
        } catch (...) {
            log.warnEvery(std::chrono::seconds(5), "%s: a pass failed", name.c_str());
        }
        // A requested rest covers one pause only; otherwise the wait is 1 ms.
        const auto pause = std::max(rest_, std::chrono::milliseconds(1));
        rest_ = std::chrono::milliseconds(0);
        std::unique_lock lock(wakeLock_);
        // A wake that arrives during the pass leaves woken_ set, so this returns at once.
        wake_.wait_for(lock, pause, [this] { return woken_ || terminated_.load(); });
        woken_ = false;
    }
    running_ = false;
}

void TEngineThread::Wake() {
    {
        std::lock_guard lock(wakeLock_);
        woken_ = true;
    }
    wake_.notify_one();
}

}  // namespace mediaengine
