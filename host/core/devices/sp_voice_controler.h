#pragma once
// Speech of the host: texts (a shared desktop's alarm text, for one) are
// spoken one after another by the speaker thread through the speech program
// (espeak-ng), each text handed over as one argument, never through a shell.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class TThread_Speaker;

class TSpVoiceControler {
public:
    // Runs the speech program with its arguments and waits for it; false when it
    // could not be run. Tests put a recorder here.
    using Speaker = std::function<bool(const std::vector<std::string>& arguments)>;

    struct Settings {
        std::string program = "espeak-ng";
        size_t maxQueued = 16;  // a flood of alarms must not pile up for minutes
    };

    TSpVoiceControler();
    TSpVoiceControler(Settings settings, Speaker speaker);
    ~TSpVoiceControler();
    TSpVoiceControler(const TSpVoiceControler&) = delete;
    TSpVoiceControler& operator=(const TSpVoiceControler&) = delete;

    // Queues a text; false when it is empty or the queue is full.
    bool Speak(std::u16string_view text);
    // Queues a text to be spoken count times in a row (1..100) as one entry, so a
    // repeated alarm takes one place in the queue; other counts are ignored.
    bool ToSpeak(std::u16string_view text, int count);
    size_t Spoken() const;

private:
    friend class TThread_Speaker;
    struct Entry {
        std::string text;
        int count = 1;
    };
    bool queue(std::u16string_view text, int count);
    bool takeNext(Entry& entry);  // waits a little; false when none
    bool stopping() const;
    void spoken();

    const Settings settings_;
    const Speaker speaker_;
    mutable std::mutex mutex_;  // guards queue_, spoken_ and stopping_
    std::condition_variable queued_;
    std::deque<Entry> queue_;
    size_t spoken_ = 0;
    bool stopping_ = false;
    std::shared_ptr<TSpVoiceControler*> link_;  // the speaker thread's way back; cleared on destruction
    TThread_Speaker* thread_ = nullptr;
};
