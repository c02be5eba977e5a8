#pragma once
// One worker thread of the engine, owned and joined by its part: it runs the
// part's pass every millisecond until asked to end. A pass that throws is
// logged (rate-limited) and repeated, as a pass must never take the thread
// down with it.
#include <atomic>
#include <functional>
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
    bool Running_b8p() const { return running_.load(); }
    bool Terminated_b8p() const { return terminated_.load(); }
    bool OnOwnThread() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    void run(const std::string& name, const std::function<void()>& pass);

    std::thread thread_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> running_{false};
};

}  // namespace mediaengine
