// The client API against a fake camera server over loopback TCP: login with
// its stamp check, device lists, live play and its data, the server's
// messages, reconnection, and the use count.
#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "libs/camera/client/net_head.h"
#include "libs/camera/include/camclient.h"
#include "libs/camera/include/camstream.h"
#include "libs/camera/tests/fake_camera_server.h"
#include "testsupport/scratch.h"

using camtest::FakeCameraServer;
using namespace std::chrono_literals;

namespace {

// Must match the library's default: the test plays the server.
constexpr uint32_t kMultiplier = 0x2F6B5A3Du;
constexpr const char* kPassword = "Pa55-w0rd-never-logged";

int threadCount() {
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/task")) {
        while (dirent* e = ::readdir(d)) n += e->d_name[0] != '.';
        ::closedir(d);
    }
    return n;
}

uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// The scratch log folder, set before the libraries log their first line.
testsupport::ScratchDir& logDir() {
    static testsupport::ScratchDir dir;
    return dir;
}
const bool kLogDirSet = [] {
    ::setenv("CAMSDK_LOG_DIR", logDir().path().c_str(), 1);
    return true;
}();

struct Event {
    int32_t code;
    uint32_t login;
    int32_t value;
};

struct Recorder {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Event> events;
    struct Data {
        uint32_t play;
        int32_t type;
        std::vector<uint8_t> bytes;
    };
    std::vector<Data> data;

    static void onMessage(int32_t code, uint32_t login, int32_t value, int32_t, void* user) {
        auto* r = static_cast<Recorder*>(user);
        std::lock_guard lock(r->mutex);
        r->events.push_back({code, login, value});
        r->changed.notify_all();
    }
    static int32_t onData(uint32_t play, int32_t type, const uint8_t* d, uint32_t size, void* user) {
        auto* r = static_cast<Recorder*>(user);
        std::lock_guard lock(r->mutex);
        r->data.push_back({play, type, std::vector<uint8_t>(d, d + size)});
        r->changed.notify_all();
        return 0;
    }
    int count(int32_t code, int32_t value) {
        int n = 0;
        for (auto& e : events) n += e.code == code && e.value == value;
        return n;
    }
    bool wait(int32_t code, int32_t value, int wanted = 1) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 15s, [&] { return count(code, value) >= wanted; });
    }
    bool waitData(size_t wanted) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, [&] { return data.size() >= wanted; });
    }
};

TEST(ClientApiUseCount, InitTwiceCleanupOnceKeepsItWorking) {
    const int threadsBefore = threadCount();
    EXPECT_EQ(KQNET_Login("127.0.0.1", 1, "u", "p"), 0u);
    EXPECT_EQ(KQNET_SetMsgCallBack(nullptr, nullptr), 0);
    EXPECT_EQ(KQNET_Cleanup(), 0);
    ASSERT_EQ(KQNET_Init(), 1);
    ASSERT_EQ(KQNET_Init(), 1);
    EXPECT_EQ(KQNET_Cleanup(), 1);
    EXPECT_EQ(KQNET_SetMsgCallBack(nullptr, nullptr), 1);
    EXPECT_NE(KQNET_Login("127.0.0.1", 1, "u", "p"), 0u);
    EXPECT_EQ(KQNET_Volume(12345, 1), 0);  // a forged play id
    EXPECT_EQ(KQNET_Cleanup(), 1);
    EXPECT_EQ(KQNET_Login("127.0.0.1", 1, "u", "p"), 0u);
    EXPECT_EQ(KQNET_StopRealPlay(1), 1);
    EXPECT_EQ(threadCount(), threadsBefore);
}

}  // namespace
