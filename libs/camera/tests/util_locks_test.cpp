#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <iterator>
#include <set>
#include <thread>

#include "libs/camera/util/key_allocator.h"
#include "libs/camera/util/locks.h"
#include "libs/camera/util/logger.h"
#include "testsupport/wait.h"

using namespace std::chrono_literals;

namespace {

enum class Hold { Read, Write, WriteTwiceReleaseOnce };
enum class Want { Read, Write };

struct RWCase {
    const char* name;
    Hold held;
    Want wanted;
    bool waits;  // the other thread must wait until the holder lets go
};

class CamRWLock : public ::testing::TestWithParam<RWCase> {};

TEST_P(CamRWLock, OtherThreadWaitsOnlyWhenExcluded) {
    const auto c = GetParam();
    camsdk::RWLock lock;
    if (c.held == Hold::Read) {
        ASSERT_TRUE(lock.readLock());
    } else {
        lock.writeLock();
        if (c.held == Hold::WriteTwiceReleaseOnce) {
            lock.writeLock();
            ASSERT_TRUE(lock.writeUnlock());
        }
    }
    std::atomic<bool> got{false};
    std::thread other([&] {
        if (c.wanted == Want::Read) {
            EXPECT_TRUE(lock.readLock());
            got = true;
            lock.readUnlock();
        } else {
            lock.writeLock();
            got = true;
            lock.writeUnlock();
        }
    });
    if (c.waits) {
        // The other side must still wait while we hold; give it time to cheat.
        std::this_thread::sleep_for(100ms);
        EXPECT_FALSE(got.load());
    } else {
        EXPECT_TRUE(testsupport::waitFor([&] { return got.load(); }, 10s));
    }
    if (c.held == Hold::Read) {
        lock.readUnlock();
    } else {
        EXPECT_TRUE(lock.writeUnlock());
    }
    other.join();
    EXPECT_TRUE(got.load());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CamRWLock,
    ::testing::Values(RWCase{"ReadersShare", Hold::Read, Want::Read, false},
                      RWCase{"ReaderKeepsWriterOut", Hold::Read, Want::Write, true},
                      RWCase{"WriterKeepsReaderOut", Hold::Write, Want::Read, true},
                      RWCase{"WriterKeepsWriterOut", Hold::Write, Want::Write, true},
                      RWCase{"RecursiveWriterHoldsUntilLastUnlock", Hold::WriteTwiceReleaseOnce, Want::Write, true}),
    [](const auto& info) { return std::string(info.param.name); });

std::string errorLog() {
    std::ifstream in(camsdk::componentLog().errorPath(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(CamRWLockMisuse, ReadInsideWriteGivesTheErrorResult) {
    camsdk::RWLock lock;
    lock.writeLock();
    EXPECT_FALSE(lock.readLock());
    // In place of the assertion box: an error-log line, and the process lives on.
    EXPECT_NE(errorLog().find("同一线程同时使用读写锁"), std::string::npos) << errorLog();
    {
        camsdk::ReadGuard guard(lock);  // takes nothing, waits for nothing
    }
    EXPECT_TRUE(lock.writeUnlock());
    EXPECT_FALSE(lock.writeUnlock());  // not held any more
    EXPECT_NE(errorLog().find("[Err-Code]"), std::string::npos) << errorLog();
    // Still usable by others afterwards.
    auto reader = std::async(std::launch::async, [&] {
        const bool ok = lock.readLock();
        if (ok) lock.readUnlock();
        return ok;
    });
    ASSERT_EQ(reader.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(reader.get());
}

TEST(CamKeyAllocator, GivesEveryKeyOnceThenNone) {
    camsdk::KeyAllocator keys;
    std::vector<int> objects(camsdk::KeyAllocator::kKeyCount + 1);
    std::set<uint16_t> seen;
    for (uint32_t i = 0; i < camsdk::KeyAllocator::kKeyCount; ++i) {
        const uint16_t key = keys.alloc(&objects[i]);
        ASSERT_NE(key, 0);
        ASSERT_NE(key, 0xFFFF);
        ASSERT_TRUE(seen.insert(key).second);
    }
    EXPECT_EQ(keys.alloc(&objects.back()), 0);
    EXPECT_EQ(keys.alloc(&objects[3]), keys.keyOf(&objects[3]));  // its own key again
    EXPECT_EQ(keys.alloc(nullptr), 0);
}

TEST(CamKeyAllocator, FreedKeysComeBackFirstInFirstOut) {
    camsdk::KeyAllocator keys;
    int a = 0, b = 0, c = 0;
    const uint16_t ka = keys.alloc(&a);
    ASSERT_EQ(keys.freeByObject(&a), ka);
    EXPECT_NE(keys.alloc(&b), ka);  // every other free key comes first
    std::vector<int> rest(camsdk::KeyAllocator::kKeyCount - 2);
    for (auto& r : rest) ASSERT_NE(keys.alloc(&r), ka);
    EXPECT_EQ(keys.alloc(&c), ka);  // the last free key
    EXPECT_EQ(keys.lookup(ka), &c);
    EXPECT_EQ(keys.freeByKey(ka), &c);
    EXPECT_EQ(keys.lookup(ka), nullptr);
    EXPECT_EQ(keys.keyOf(&c), 0);
}

TEST(CamKeyAllocator, ZeroAndFFFFNameNothing) {
    camsdk::KeyAllocator keys;
    int a = 0;
    keys.alloc(&a);
    for (uint16_t key : {uint16_t{0}, uint16_t{0xFFFF}}) {
        EXPECT_EQ(keys.lookup(key), nullptr);
        EXPECT_EQ(keys.freeByKey(key), nullptr);
    }
    EXPECT_EQ(keys.freeByObject(nullptr), 0);
}

}  // namespace
