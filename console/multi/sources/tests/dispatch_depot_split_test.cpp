// The dispatch rows of the current host's material file lists and split
// lines: byte fixtures as the host sends them, cut and lying ones, and the
// conditions (a logged-in current host).
#include <gtest/gtest.h>

#include "common/base/message.h"
#include "console/multi/sources/host_message_dispatch.h"
#include "testsupport/bytes_at.h"

namespace {

using Bytes = std::vector<uint8_t>;
using console::THostMessageDispatch;

using testsupport::hex;

// 1 / 210, file type 3, two records, 6 bytes of records.
const char* const k210 =
    "57 4B 20 03 1E 00 00 00  00 01 D2 00 01 00 36 75  3E 75 00 00 02 00 00 00"
    "AA BB CC DD EE FF";
// 2 / 535, split lines hidden (Value_n16 1).
const char* const k535Hide =
    "57 4B 20 00 18 00 00 00  00 02 17 02 01 00 36 75  3E 75 01 00 00 00 00 00";

struct Files {
    uint64_t loginId;
    uint8_t type;
    uint32_t count;
    Bytes data;
};

struct Rig {
    console::PZRPWInfo host = std::make_shared<console::RZRPWInfo>();
    console::PZRPWInfo current = host;
    std::vector<Files> files;
    std::vector<bool> splits;
    std::unique_ptr<THostMessageDispatch> dispatch;
    Rig() {
        host->LoginID_u64 = 0x1122334455667788ull;
        host->Logined_b8 = true;
        THostMessageDispatch::Targets t;
        t.currentHost = [this] { return current; };
        t.materialFiles = [this](uint64_t id, uint8_t type, uint32_t count, std::span<const uint8_t> data) {
            files.push_back({id, type, count, Bytes(data.begin(), data.end())});
        };
        t.splitLines = [this](bool hidden) { splits.push_back(hidden); };
        dispatch = std::make_unique<THostMessageDispatch>(t);
    }
    // An exact-sized heap copy, so a read past it shows under the sanitizer build.
    bool send(const Bytes& payload) {
        auto copy = std::make_unique<uint8_t[]>(payload.size());
        std::copy(payload.begin(), payload.end(), copy.get());
        return dispatch->Dispatch(std::span(copy.get(), payload.size()), host);
    }
};

TEST(DispatchMaterialFiles, TheListGoesToTheDepotWithTheCurrentLogin) {
    Rig r;
    ASSERT_TRUE(r.send(hex(k210)));
    ASSERT_EQ(r.files.size(), 1u);
    EXPECT_EQ(r.files[0].loginId, 0x1122334455667788ull);
    EXPECT_EQ(r.files[0].type, 3);
    EXPECT_EQ(r.files[0].count, 2u);
    EXPECT_EQ(r.files[0].data, hex("AA BB CC DD EE FF"));
}

TEST(DispatchMaterialFiles, CutLyingOrWithoutALoggedInCurrentHost) {
    struct Case {
        const char* name;
        Bytes message;
        bool current, logged;
        size_t calls;
        size_t dataSize;
    };
    Bytes cut = hex(k210);
    cut.resize(cut.size() - 2);  // Size_u32 past the payload
    Bytes shorter = hex(k210);
    shorter[4] = 0x1B;  // Size_u32 27: the records end at 3 bytes, the rest is not read
    Bytes negative = hex(k210);
    negative[20] = negative[21] = negative[22] = negative[23] = 0xFF;
    Bytes oversized = hex(k210);
    oversized[20] = 0xFF, oversized[21] = 0xFF;  // a count far above the records: the depot's decoder bounds it
    const Case cases[] = {
        {"cut", cut, true, true, 0, 0},
        {"shorter size", shorter, true, true, 1, 3},
        {"negative count", negative, true, true, 0, 0},
        {"oversized count", oversized, true, true, 1, 6},
        {"no current host", hex(k210), false, true, 0, 0},
        {"not logged in", hex(k210), true, false, 0, 0},
    };
    for (const Case& c : cases) {
        Rig r;
        r.host->Logined_b8 = c.logged;
        if (!c.current) r.current = nullptr;
        r.send(c.message);
        ASSERT_EQ(r.files.size(), c.calls) << c.name;
        if (c.calls) {
            EXPECT_EQ(r.files[0].data.size(), c.dataSize) << c.name;
        }
    }
}

TEST(DispatchSplitLines, TheCurrentHostKeepsTheStateAndTheSplitterFormHearsIt) {
    Rig r;
    ASSERT_TRUE(r.send(hex(k535Hide)));
    EXPECT_TRUE(r.host->HideSplitLine_b8);
    Bytes shown = hex(k535Hide);
    shown[18] = 0;
    ASSERT_TRUE(r.send(shown));
    EXPECT_FALSE(r.host->HideSplitLine_b8);
    Bytes negative = hex(k535Hide);
    negative[18] = negative[19] = 0xFF;  // -1 counts as shown
    ASSERT_TRUE(r.send(negative));
    EXPECT_EQ(r.splits, (std::vector<bool>{true, false, false}));

    Bytes cut = hex(k535Hide);
    cut.pop_back();
    EXPECT_FALSE(r.send(cut));
    r.host->Logined_b8 = false;
    EXPECT_FALSE(r.send(hex(k535Hide)));
    r.host->Logined_b8 = true;
    r.current = nullptr;
    EXPECT_FALSE(r.send(hex(k535Hide)));
    EXPECT_FALSE(r.host->HideSplitLine_b8);
    EXPECT_EQ(r.splits.size(), 3u);
}

}  // namespace
