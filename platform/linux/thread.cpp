#include "platform/thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <string>

namespace platform {

void ThreadGate::open() {
    {
        std::lock_guard lock(mutex_);
        open_ = true;
    }
    changed_.notify_all();
}

void ThreadGate::close() {
    std::lock_guard lock(mutex_);
    open_ = false;
}

bool ThreadGate::isOpen() const {
    std::lock_guard lock(mutex_);
    return open_;
}

void ThreadGate::pass() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return open_; });
}

namespace {

// Stack sizes were chosen for another platform; glibc, Qt and the sanitizers
// need more than 2 KiB frames, so small requests are raised to this floor.
constexpr size_t kMinimumStackBytes = 512 * 1024;

void* threadEntry(void* arg) {
    std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(arg));
    (*body)();
    return nullptr;
}

}  // namespace

bool startDetachedThread(uint32_t stackSizeBytes, std::function<void()> body) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attr, std::max<size_t>(stackSizeBytes, kMinimumStackBytes));
    auto* heapBody = new std::function<void()>(std::move(body));
    pthread_t thread;
    const int rc = pthread_create(&thread, &attr, threadEntry, heapBody);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete heapBody;
        return false;
    }
    return true;
}

uint32_t currentThreadId() { return static_cast<uint32_t>(::syscall(SYS_gettid)); }

void nameCurrentThread(std::string_view name) {
    const std::string shortName(name.substr(0, 15));
    pthread_setname_np(pthread_self(), shortName.c_str());
}

bool setThreadNice(uint32_t threadId, int nice) {
    return ::setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), nice) == 0;
}

bool getThreadNice(uint32_t threadId, int& nice) {
    errno = 0;
    const int value = ::getpriority(PRIO_PROCESS, static_cast<id_t>(threadId));
    if (value == -1 && errno != 0) return false;
    nice = value;
    return true;
}

namespace {
std::atomic<bool> gTerminating{false};
std::atomic<int> gThreadCount{0};
}  // namespace

bool applicationTerminating() { return gTerminating.load(); }
void setApplicationTerminating(bool terminating) { gTerminating = terminating; }
void applicationThreadStarted() { ++gThreadCount; }
void applicationThreadEnded() { --gThreadCount; }
int applicationThreadCount() { return gThreadCount.load(); }

}  // namespace platform
