#pragma once
// One worker thread of the engine, owned and joined by its part: it runs the
// part's pass every millisecond until asked to end. A pass that finds nothing
// to do for a while (full queues, a second of pictures ahead) may rest a few
// milliseconds instead: each wake costs CPU, and a thousand a second add up to
// a good part of what a player spends. A pass that throws is logged
// (rate-limited) and repeated, as a pass must never take the thread down with it.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace mediaengine {

class TEngineThread {
public:
    TEngineThread() = default;
    ~TEngineThread() { Terminate(); }
    TEngineThread(const TEngineThread&) = delete;
    TEngineThread& operator=(const TEngineThread&) = delete;

    // False when it runs already.
    bool Start(std::string name, std::function<void()> pass);
    // Asks the thread to end and waits until it has; never from the thread itself.
    void Terminate();
    // From the pass: the next one comes after pause (at most kLongestRest),
    // not after a millisecond.
    void Rest(std::chrono::milliseconds pause = kRest) { rest_ = std::min(pause, kLongestRest); }
    // From any thread: the next pass comes now, resting or not.
    void Wake();
    static constexpr std::chrono::milliseconds kRest{5};
    static constexpr std::chrono::milliseconds kLongestRest{20};
    bool Running_b8p() const { return running_.load(); }
    bool Terminated_b8p() const { return terminated_.load(); }
    bool OnOwnThread() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    void run(const std::string& name, const std::function<void()>& pass);

    std::thread thread_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> running_{false};
    std::chrono::milliseconds rest_{0};  // the thread's own; 0: none
    std::mutex wakeLock_;  // guards woken_
    std::condition_variable wake_;
    bool woken_ = false;
};

}  // namespace mediaengine
