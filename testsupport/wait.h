#pragma once
// Waiting for events in tests: with a deadline, never a bare sleep.
#include <chrono>
#include <functional>

namespace testsupport {

// Polls condition every few milliseconds until it holds or the time runs out.
bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

}  // namespace testsupport
