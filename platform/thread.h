#pragma once
// Native threads for the system's own thread base. pthreads cannot suspend a
// thread from outside, so suspension is cooperative: the thread holds at a gate
// that it passes at start and between passes of its loop.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string_view>

namespace platform {

class ThreadGate {
public:
    explicit ThreadGate(bool open) : open_(open) {}
    void open();
    void close();
    bool isOpen() const;
    // Returns at once while open; otherwise waits until opened.
    void pass();

private:
    mutable std::mutex mutex_;  // guards open_
    std::condition_variable changed_;
    bool open_;
};

// Starts a detached thread running body; false when the platform refused.
// The stack is at least what Linux frames need, whatever smaller size was asked.
bool startDetachedThread(uint32_t stackSizeBytes, std::function<void()> body);

// Kernel id of the calling thread (what the priority calls take).
uint32_t currentThreadId();
// Names the calling thread for debuggers and top (at most 15 characters kept).
void nameCurrentThread(std::string_view name);

// Thread priority as the nice value of one thread; false when refused
// (raising priority needs privileges).
bool setThreadNice(uint32_t threadId, int nice);
// The thread's nice value; false when it cannot be read.
bool getThreadNice(uint32_t threadId, int& nice);

// The process-wide "application is terminating" mark that every loop of the
// system's threads checks, and the count of threads that registered in it.
bool applicationTerminating();
void setApplicationTerminating(bool terminating);
void applicationThreadStarted();
void applicationThreadEnded();
int applicationThreadCount();

}  // namespace platform
