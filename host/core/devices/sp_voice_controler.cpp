#include "host/core/devices/sp_voice_controler.h"

#include <cstring>
#include <memory>

#include "common/base/tthread.h"
#include "platform/log.h"
#include "platform/process.h"
#include "platform/text.h"

namespace {

const platform::Log gLog("speech");
constexpr auto kSpeakLimit = std::chrono::seconds(60);
constexpr int kMaxRepeats = 100;

bool runSpeechProgram(const std::string& program, const std::vector<std::string>& arguments) {
    const auto started = platform::spawnProcess(program, arguments);
    if (!started) {
        gLog.warnEvery(std::chrono::seconds(60), "cannot run %s: %s", program.c_str(), std::strerror(started.error));
        return false;
    }
    if (platform::waitForChildExit(started.pid, kSpeakLimit)) return true;
    platform::endProcess(started.pid, std::chrono::seconds(2));
    return false;
}

}  // namespace

class TThread_Speaker : public TThread {
public:
    explicit TThread_Speaker(std::shared_ptr<TSpVoiceControler*> link) : TThread(0, "speaker"), link_(link) { Resume(); }
    std::mutex mutex;  // held while the thread uses its owner

protected:
    void Execute() override {
        for (;;) {
            PassGate();
            std::lock_guard lock(mutex);
            TSpVoiceControler* owner = *link_;
            if (!owner) return;
            TSpVoiceControler::Entry entry;
            if (!owner->takeNext(entry)) continue;
            // a repeated alarm stops between repetitions when the host closes
            for (int i = 0; i < entry.count && !owner->stopping(); ++i) owner->speaker_({"--", entry.text});
            owner->spoken();
        }
    }

private:
    std::shared_ptr<TSpVoiceControler*> link_;
};

TSpVoiceControler::TSpVoiceControler() : TSpVoiceControler(Settings{}, nullptr) {}

TSpVoiceControler::TSpVoiceControler(Settings settings, Speaker speaker)
    : settings_(std::move(settings)),
      speaker_(speaker ? std::move(speaker)
                       : Speaker([program = settings_.program](const std::vector<std::string>& a) {
                             return runSpeechProgram(program, a);
                         })),
      link_(std::make_shared<TSpVoiceControler*>(this)) {
    thread_ = new TThread_Speaker(link_);
}

TSpVoiceControler::~TSpVoiceControler() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    std::lock_guard threadLock(thread_->mutex);  // waits for a text being spoken
    *link_ = nullptr;
}

bool TSpVoiceControler::Speak(std::u16string_view text) { return queue(text, 1); }

bool TSpVoiceControler::ToSpeak(std::u16string_view text, int count) {
    if (count < 1 || count > kMaxRepeats) return false;
    return queue(text, count);
}

bool TSpVoiceControler::queue(std::u16string_view text, int count) {
    if (text.empty()) return false;
    {
        std::lock_guard lock(mutex_);
        if (queue_.size() >= settings_.maxQueued) {
            gLog.warnEvery(std::chrono::seconds(30), "speech queue full: a text was dropped");
            return false;
        }
        queue_.push_back(Entry{platform::toUtf8(text), count});
    }
    queued_.notify_one();
    return true;
}

size_t TSpVoiceControler::Spoken() const {
    std::lock_guard lock(mutex_);
    return spoken_;
}

bool TSpVoiceControler::stopping() const {
    std::lock_guard lock(mutex_);
    return stopping_;
}

bool TSpVoiceControler::takeNext(Entry& entry) {
    std::unique_lock lock(mutex_);
    queued_.wait_for(lock, std::chrono::milliseconds(200), [this] { return stopping_ || !queue_.empty(); });
    if (stopping_ || queue_.empty()) return false;
    entry = std::move(queue_.front());
    queue_.pop_front();
    return true;
}

void TSpVoiceControler::spoken() {
    std::lock_guard lock(mutex_);
    ++spoken_;
}
