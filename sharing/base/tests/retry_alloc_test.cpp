#include "sharing/base/retry_alloc.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <new>

namespace {

using namespace std::chrono_literals;

TEST(GetMemRetry, GivesNullAfterTwentyFailedTries) {
    int calls = 0;
    const auto start = std::chrono::steady_clock::now();
    void* block = sharing::GetMem_Retry(4096, [&](size_t) -> void* {
        ++calls;
        return nullptr;
    });
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(calls, 20);
    // 25 ms after each try: the shortage is waited out, not given up at once.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 20 * 25ms);
}

TEST(GetMemRetry, AThrowingAllocatorIsAFailedTry) {
    int calls = 0;
    void* block = sharing::GetMem_Retry(64, [&](size_t bytes) -> void* {
        if (++calls < 3) throw std::bad_alloc();
        return std::malloc(bytes);
    });
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(calls, 3);
    sharing::FreeMem(block);
}

TEST(GetMemRetry, AsksForTheSizeGivenAndRefusesNoneOrNegative) {
    struct Row { int32_t size; bool asked; };
    for (const Row row : {Row{1, true}, Row{INT_MAX, true}, Row{0, false}, Row{-1, false}, Row{INT_MIN, false}}) {
        size_t askedFor = 0;
        int calls = 0;
        void* block = sharing::GetMem_Retry(row.size, [&](size_t bytes) -> void* {
            ++calls;
            askedFor = bytes;
            return &askedFor;  // a stand-in block, never freed
        });
        EXPECT_EQ(calls, row.asked ? 1 : 0) << row.size;
        EXPECT_EQ(block != nullptr, row.asked) << row.size;
        if (row.asked) {
            EXPECT_EQ(askedFor, static_cast<size_t>(row.size));
        }
    }
}

TEST(GetMemRetry, TheDefaultAllocatorGivesAUsableBlock) {
    auto* block = static_cast<unsigned char*>(sharing::GetMem_Retry(100));
    ASSERT_NE(block, nullptr);
    block[0] = 1;
    block[99] = 2;  // the whole size is ours (AddressSanitizer checks the bound)
    sharing::FreeMem(block);
}

}  // namespace
