#pragma once
// The window messages that other programs may send the host's main window.
// Any local process of the user can reach the caption "KWX_QDMX", and some
// numbers carry objects of this process (3029 frees its wParam) or are posted
// only by the host's own parts (2124, 4024): from outside they would crash or
// steer the host. Each admitted row names who sends it; every other number
// from another process is dropped, counted and logged once per number. Posts
// inside the process never come this way.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <span>
#include <string_view>

#include "platform/log.h"
#include "platform/presence.h"

enum class EOutsideRule : uint8_t {
    Admitted,        // another program of the system sends it
    CarriesPointer,  // its wParam or lParam is an object of this process
};

struct OutsideMessage {
    int message;
    EOutsideRule rule;
    std::string_view what;  // who sends it, or what its argument is
    // Admitted rows only: false for arguments an outsider may not give; nullptr takes any.
    bool (*argumentsFit)(int64_t wParam, int64_t lParam);
};

// Every row, for the tests that check each one.
std::span<const OutsideMessage> outsideMessages();
// The row of a number, or nullptr when the number is not one for outsiders.
const OutsideMessage* findOutsideMessage(int message);

// Both arguments of 2024 set to this also reboot the PC.
constexpr int64_t kRebootMark = -10000;

struct OutsideMessageStats {
    uint64_t Admitted = 0;
    uint64_t NotForOutsiders = 0;   // a number no other program sends
    uint64_t CarriesPointer = 0;
    uint64_t ArgumentsRefused = 0;  // an admitted number with arguments outsiders may not give
};

// The main window's admission of what other processes send; it runs on the
// window's receiver thread.
class OutsideMessageGate {
public:
    bool admit(const platform::IncomingMessage& m);
    OutsideMessageStats stats() const;

private:
    bool refuse(const platform::IncomingMessage& m, std::atomic<uint64_t>& counter, const char* why);

    platform::Log log_{"main-form"};
    std::mutex mutex_;      // guards logged_
    std::set<int> logged_;  // numbers whose refusal was logged already
    std::atomic<uint64_t> admitted_{0}, notForOutsiders_{0}, carriesPointer_{0}, argumentsRefused_{0};
};
