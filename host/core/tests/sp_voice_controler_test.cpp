#include "host/core/devices/sp_voice_controler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <mutex>

#include "testsupport/wait.h"

using namespace std::chrono_literals;

namespace {

struct Recorder {
    std::mutex mutex;
    std::vector<std::vector<std::string>> calls;
    std::atomic<bool> hold{false};
    std::atomic<int> entered{0};
    TSpVoiceControler::Speaker speaker() {
        return [this](const std::vector<std::string>& a) {
            ++entered;
            testsupport::waitFor([&] { return !hold.load(); }, 5s);
            std::lock_guard lock(mutex);
            calls.push_back(a);
            return true;
        };
    }
};

TEST(Speech, SpeaksEachTextWholeAsOneArgumentInOrder) {
    Recorder recorder;
    TSpVoiceControler voice({}, recorder.speaker());
    EXPECT_TRUE(voice.Speak(u"Camera 3: door open"));
    EXPECT_TRUE(voice.Speak(u"-rf ; $(reboot) \u8B66\u62A5"));
    ASSERT_TRUE(testsupport::waitFor([&] { return voice.Spoken() == 2; }, 5s));
    std::lock_guard lock(recorder.mutex);
    ASSERT_EQ(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[0], (std::vector<std::string>{"--", "Camera 3: door open"}));
    EXPECT_EQ(recorder.calls[1], (std::vector<std::string>{"--", "-rf ; $(reboot) \xE8\xAD\xA6\xE6\x8A\xA5"}));
}

TEST(Speech, RefusesEmptyTextsAndAFullQueue) {
    Recorder recorder;
    recorder.hold = true;
    TSpVoiceControler::Settings settings;
    settings.maxQueued = 2;
    TSpVoiceControler voice(settings, recorder.speaker());
    EXPECT_FALSE(voice.Speak(u""));
    EXPECT_TRUE(voice.Speak(u"one"));
    ASSERT_TRUE(testsupport::waitFor([&] { return recorder.entered == 1; }, 2s));  // "one" is being spoken
    EXPECT_TRUE(voice.Speak(u"two"));
    EXPECT_TRUE(voice.Speak(u"three"));
    EXPECT_FALSE(voice.Speak(u"four")) << "the queue holds two";
    recorder.hold = false;
    EXPECT_TRUE(testsupport::waitFor([&] { return voice.Spoken() == 3; }, 5s));
}

}  // namespace

namespace {

struct RepeatCase {
    int count;
    size_t calls;  // 0: refused
};

class SpeechRepeats : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(SpeechRepeats, SpeaksOneEntryCountTimesWithinTheBounds) {
    const auto [count, calls] = GetParam();
    Recorder recorder;
    TSpVoiceControler voice({}, recorder.speaker());
    EXPECT_EQ(voice.ToSpeak(u"window lost", count), calls > 0);
    EXPECT_FALSE(voice.ToSpeak(u"", 1)) << "an empty text is ignored";
    // a marker behind it shows the entry was taken whole before it
    ASSERT_TRUE(voice.Speak(u"marker"));
    const size_t entries = calls > 0 ? 2 : 1;
    ASSERT_TRUE(testsupport::waitFor([&] { return voice.Spoken() == entries; }, 20s));
    std::lock_guard lock(recorder.mutex);
    ASSERT_EQ(recorder.calls.size(), calls + 1);
    for (size_t i = 0; i < calls; ++i) EXPECT_EQ(recorder.calls[i], (std::vector<std::string>{"--", "window lost"}));
    EXPECT_EQ(recorder.calls.back(), (std::vector<std::string>{"--", "marker"}));
}

INSTANTIATE_TEST_SUITE_P(Counts, SpeechRepeats,
                         ::testing::Values(RepeatCase{1, 1}, RepeatCase{10, 10}, RepeatCase{100, 100},
                                           RepeatCase{0, 0}, RepeatCase{101, 0}, RepeatCase{-1, 0},
                                           RepeatCase{INT_MAX, 0}, RepeatCase{INT_MIN, 0}));

TEST(Speech, ARepeatedTextTakesOnePlaceInTheQueue) {
    Recorder recorder;
    recorder.hold = true;
    TSpVoiceControler::Settings settings;
    settings.maxQueued = 1;
    TSpVoiceControler voice(settings, recorder.speaker());
    EXPECT_TRUE(voice.Speak(u"busy"));
    ASSERT_TRUE(testsupport::waitFor([&] { return recorder.entered == 1; }, 2s));
    EXPECT_TRUE(voice.ToSpeak(u"alarm", 10));
    EXPECT_FALSE(voice.ToSpeak(u"alarm", 10)) << "the queue holds one entry";
    recorder.hold = false;
    EXPECT_TRUE(testsupport::waitFor([&] { return voice.Spoken() == 2; }, 5s));
}

}  // namespace
