// The ids the system makes for its records: 0 and all ones mean "no id" on
// the wire, so neither may ever be made.
#include <gtest/gtest.h>

#include <set>

#include "common/base/arithmetic_function.h"

TEST(CreateID32, IsNeverANoIdAndRarelyRepeats) {
    std::set<uint32_t> seen;
    for (int i = 0; i < 20000; ++i) {
        const uint32_t id = TArithmeticFunction::CreateID32();
        ASSERT_NE(id, 0u);
        ASSERT_NE(id, 0xFFFFFFFFu);
        seen.insert(id);
    }
    // 20000 draws from 2^32 collide about once in 20 runs at most twice.
    EXPECT_GE(seen.size(), 19990u);
}
