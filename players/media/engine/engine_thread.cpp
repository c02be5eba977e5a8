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
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    running_ = false;
}

}  // namespace mediaengine
