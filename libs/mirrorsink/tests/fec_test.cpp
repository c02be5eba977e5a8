// The erasure code, the FEC unpacker's parsing, groups and sample reassembly,
// and FEC video end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>

#include "libs/mirrorsink/erasure.h"
#include "libs/mirrorsink/fec.h"
#include "libs/mirrorsink/msock.h"
#include "libs/mirrorsink/tests/fec_sender.h"
#include "libs/mirrorsink/tests/host_recorder.h"
#include "libs/mirrorsink/tests/stream.h"

using namespace std::chrono_literals;
using mstest::Bytes;

namespace {

// The sample callback has no user-data argument, so reassembled samples land in this file-level
// list. SetUp empties it before each fixture test; a test that runs a second pass has to empty it
// itself.
std::vector<Bytes> samples;
// Copies the bytes, so a kept sample does not depend on the buffer after the call returns.
int keepSample(int, const uint8_t* data, int length) {
    samples.emplace_back(data, data + length);
    return 0;
}

class MirrorFec : public ::testing::Test {
protected:
    // The callback goes in before the receiver exists, so no sample can be reassembled without a
    // taker. u_ points into the receiver that FecReceiverInit set up for index 5 and gives the
    // tests its counters.
    void SetUp() override {
        samples.clear();
        FecSetOnFrameCallback(keepSample);
        ASSERT_EQ(FecReceiverInit(5), 0);
        u_ = mirrorsink::fecUnpacker(5);
        ASSERT_NE(u_, nullptr);
    }
    // The sample callback is shared by the whole process. Putting OnSampleFrameCallback back keeps
    // later tests, such as the video one below, from delivering into samples. u_ must not be used
    // once the receiver is gone.
    void TearDown() override {
        EXPECT_EQ(FecReceiverUninit(5), 0);
        FecSetOnFrameCallback(OnSampleFrameCallback);
    }
    void write(const Bytes& unit) { FecReceiverWriteSlice(5, unit.data(), static_cast<int>(unit.size())); }
    mirrorsink::FecUnpacker* u_ = nullptr;
};

// The same seed gives the same bytes on each run; every byte is the low eight bits of one draw.
Bytes randomBytes(size_t n, unsigned seed) {
    std::mt19937 random(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<uint8_t>(random());
    return b;
}

// Encodes k random shards into n, then decodes from 20 random choices of k. With k 4 and n 6,
// indexes 0 to 3 must be the data itself and 4 and 5 are parity, so any two of the six may be
// missing.
TEST(MirrorErasure, AnyKOfNRebuildTheData) {
    std::mt19937 random(3);
    for (auto [k, n] : {std::pair{1, 2}, {2, 4}, {4, 6}, {8, 16}, {16, 32}}) {
        mirrorsink::ErasureCode code(k, n);
        ASSERT_TRUE(code.valid());
        std::vector<Bytes> data;
        std::vector<const uint8_t*> in;
        // The seeds do not overlap between the codes: k 2 uses 20 and 21, k 4 uses 40 to 43. A
        // shard left over from another round could not pass as a right answer.
        for (int i = 0; i < k; ++i) data.push_back(randomBytes(100, static_cast<unsigned>(i + 10 * k)));
        for (const Bytes& d : data) in.push_back(d.data());
        std::vector<Bytes> all(static_cast<size_t>(n), Bytes(100));
        for (int i = 0; i < n; ++i) code.encode(in.data(), i, all[i].data(), 100);
        for (int i = 0; i < k; ++i) ASSERT_EQ(all[i], data[i]) << "systematic";
        for (int trial = 0; trial < 20; ++trial) {
            std::vector<int> order(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) order[i] = i;
            // Shuffling and then cutting to k leaves the indexes unsorted, so decode must also
            // cope with shards in any order. held[j] is the shard of index order[j]; the two lists
            // have to stay parallel.
            std::shuffle(order.begin(), order.end(), random);
            order.resize(static_cast<size_t>(k));
            std::vector<const uint8_t*> held;
            for (int i : order) held.push_back(all[i].data());
            std::vector<Bytes> out;
            ASSERT_TRUE(code.decode(order, held, out, 100));
            EXPECT_EQ(out, data) << k << " of " << n;
        }
    }
    EXPECT_FALSE(mirrorsink::ErasureCode(0, 2).valid());
    EXPECT_FALSE(mirrorsink::ErasureCode(3, 2).valid());
}

// The 24 bytes behind the four-byte head are two frames of 12: two bytes for group and index, then
// a payload of 10. Both frames are zeros, so both name group 0, index 0, and yet framesWritten
// rises by two: it counts frames taken, not distinct ones.
TEST_F(MirrorFec, UnitHeaderSetsTheCode) {
    Bytes unit{0x21, 0x10, 0, 0};
    unit.resize(4 + 24, 0);
    write(unit);
    EXPECT_EQ(u_->decoder().k(), 2);
    EXPECT_EQ(u_->decoder().r(), 1);
    EXPECT_EQ(u_->decoder().payload(), 10);
    EXPECT_EQ(u_->framesWritten(), 2);
}

TEST_F(MirrorFec, FrameLengthAboveTheLimitIsRefused) {
    // Frame length, then how many frames should be taken. A frame has two bytes ahead of its
    // payload, so 1002 is the longest accepted, with 1000 of payload, and 3 is accepted with a
    // single byte. The running total goes 0, 1, 1, 2.
    const std::pair<int, int> table[] = {{1003, 0}, {1002, 1}, {1, 0}, {3, 1}};
    int written = 0;
    for (auto [frame, taken] : table) {
        Bytes unit{0x11, 0x00, static_cast<uint8_t>(written), 0};
        unit.resize(4 + static_cast<size_t>(frame), 0);
        write(unit);
        written += taken;
        EXPECT_EQ(u_->framesWritten(), written) << frame;
    }
    write({0x12, 0, 0, 0, 1, 2});  // unit type 2
    write({0x11, 0, 0, 0});        // nothing after the head
    // An empty vector may return a null data pointer, so this also covers length 0 with a pointer
    // that must not be read.
    write({});
    EXPECT_EQ(u_->framesWritten(), written);
}

// Completes groups 5 and 6, then jumps to group 9. The jump has to close the open groups without
// counting them as lost and charge k frames for each group that never showed up.
TEST_F(MirrorFec, AFarGroupPushesTheOpenOnesAndCountsTheSkipped) {
    mstest::FecSender sender(2, 1, 10);
    sender.setGroup(5);
    for (int i = 0; i < 4; ++i) sender.addSample(randomBytes(6, static_cast<unsigned>(i)), true);
    std::vector<mstest::FecFrame> frames = sender.flush();  // groups 5 and 6 (and more)
    for (const auto& f : frames) {
        // Only the data frames are written. With k 2, indexes 0 and 1 complete a group, so leaving
        // out parity costs nothing and lost() stays 0.
        if (f.group <= 6 && f.index < 2) write(sender.unit({&f}));
    }
    EXPECT_EQ(u_->decoder().expectedGroup(), 5);
    EXPECT_EQ(u_->decoder().lost(), 0);
    // A copy of a real frame with its group byte rewritten. Its payload no longer fits the group,
    // which does not matter here as only the counters are checked afterwards.
    mstest::FecFrame far = frames.front();
    far.bytes[0] = 9;  // group 9, index 0
    far.bytes[1] = 0;
    write(sender.unit({&far}));
    EXPECT_EQ(u_->decoder().expectedGroup(), 9);
    EXPECT_EQ(u_->decoder().lost(), 2 * 2);  // groups 7 and 8, k each
}

struct LossCase {
    const char* name;
    int k, r;
    int drop;  // frames dropped per group
    // True when drop is at most r, so every sample must arrive; false when groups fall below k
    // frames and samples are bound to be missing.
    bool whole;
};

// Uses WithParamInterface because TestWithParam would bring in a second ::testing::Test base
// beside the one from MirrorFec.
class MirrorFecLoss : public MirrorFec, public ::testing::WithParamInterface<LossCase> {};

TEST_P(MirrorFecLoss, UpToRLossesStillGiveEverySample) {
    const LossCase& c = GetParam();
    mstest::FecSender sender(c.k, c.r, 200);
    std::vector<Bytes> sent;
    for (int i = 0; i < 30; ++i) {
        // Sizes run from 50 to 50 + 29 * 37 = 1123 bytes. With payloads of 200 the largest needs
        // at least six, so samples cross frame and group borders.
        sent.push_back(randomBytes(50 + static_cast<size_t>(i) * 37, static_cast<unsigned>(i)));
        sender.addSample(sent.back(), i % 10 == 0);
    }
    std::vector<mstest::FecFrame> frames = sender.flush();
    std::mt19937 random(11);
    int n = c.k + c.r;
    // Relies on flush returning whole groups one after another, each with its n frames in index
    // order. For k 4 and r 2, frame 3 of group 2 is frames[2 * 6 + 3], that is frames[15].
    for (size_t g = 0; g < frames.size() / static_cast<size_t>(n); ++g) {
        std::vector<int> lost(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) lost[i] = i;
        // The first drop entries after the shuffle are the lost ones, so data and parity frames
        // are hit alike. The fixed seed repeats the same losses on each run.
        std::shuffle(lost.begin(), lost.end(), random);
        lost.resize(static_cast<size_t>(c.drop));
        for (int i = 0; i < n; ++i) {
            if (std::find(lost.begin(), lost.end(), i) == lost.end()) write(sender.unit({&frames[g * n + i]}));
        }
    }
    if (c.whole) {
        EXPECT_EQ(samples, sent);
    } else {
        // Too many losses may cost samples but must not damage any: whatever was delivered has to
        // equal a sample that was sent, so a half-filled one may not come out.
        EXPECT_LT(samples.size(), sent.size());
        EXPECT_GT(u_->decoder().lost(), 0);
        for (const Bytes& s : samples) EXPECT_NE(std::find(sent.begin(), sent.end(), s), sent.end());
    }
}

// The two failing rows sit one loss past the limit: k4_r2_three leaves 3 of 6 frames where 4 are
// needed, k8_r2_three leaves 7 of 10 where 8 are. The case names become test names, so they may
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, MirrorFecLoss,
                         ::testing::Values(LossCase{"k4_r2_none", 4, 2, 0, true}, LossCase{"k4_r2_two", 4, 2, 2, true},
                                           LossCase{"k8_r2_two", 8, 2, 2, true}, LossCase{"k2_r1_one", 2, 1, 1, true},
                                           LossCase{"k4_r2_three", 4, 2, 3, false},
                                           LossCase{"k8_r2_three", 8, 2, 3, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MirrorFec, LostContinuationDiscardsUpToTheNextKeySample) {
    // One payload per group and its copy as parity; a group lost whole loses its segment.
    mstest::FecSender sender(1, 1, 40);
    Bytes key1 = randomBytes(100, 1), other1 = randomBytes(70, 2), key2 = randomBytes(90, 3), other2 = randomBytes(30, 4);
    sender.addSample(key1, true);
    sender.addSample(other1, false);
    sender.addSample(key2, true);
    sender.addSample(other2, false);
    std::vector<mstest::FecFrame> frames = sender.flush();
    // In order, every sample arrives whole once.
    for (const auto& f : frames) write(sender.unit({&f}));
    EXPECT_EQ(samples, (std::vector<Bytes>{key1, other1, key2, other2}));

    samples.clear();
    // A second init without an uninit starts the index afresh, so the second sender can begin
    // again at its first group. The unpacker pointer is fetched anew, as the old one may no longer
    // be valid.
    FecReceiverInit(5);
    u_ = mirrorsink::fecUnpacker(5);
    mstest::FecSender again(1, 1, 40);
    again.addSample(key1, true);
    again.addSample(other1, false);
    again.addSample(key2, true);
    again.addSample(other2, false);
    frames = again.flush();
    for (const auto& f : frames) {
        // Skipping by group drops the payload and its parity copy together, so the erasure code
        // has nothing to rebuild it from.
        if (f.group != 1) write(again.unit({&f}));  // the key sample's second payload is gone
    }
    // key1 is broken by the gap, and other1 is discarded with it although all its frames arrived,
    // because it is not a key sample. Delivery resumes at key2.
    EXPECT_EQ(samples, (std::vector<Bytes>{key2, other2}));
    EXPECT_GE(u_->frames().brokenSamples(), 2);
}

// With k 1 this single frame is all the data of its group, so the length is judged at once. Bytes
// 4 to 7 of the payload are the length in little-endian order: 0x00200000, or 2097152.
TEST_F(MirrorFec, OversizeSampleLengthIsRefused) {
    // A start segment that claims a sample of 2 MiB.
    Bytes payload{1, 0, 12, 0, 0, 0, 0x20, 0, 1, 2, 3, 4};
    payload.resize(30, 0);
    payload[12] = 4;
    Bytes unit{0x11, 0x00, 0, 0, 0, 0};  // k 1, r 1; group 0 index 0
    unit.insert(unit.end(), payload.begin(), payload.end());
    write(unit);
    EXPECT_TRUE(samples.empty());
    EXPECT_EQ(u_->frames().brokenSamples(), 1);
}

void firstLog(int, const char*, ...) {}
void secondLog(int, const char*, ...) {}

// Valid indexes are 0 to 31. Uninit fails on an index that was not initialised and on a second
// call, while writing to such an index returns 0 and does nothing visible.
TEST(MirrorFecExports, IndexRangeAndUninit) {
    EXPECT_EQ(FecReceiverInit(32), -1);
    EXPECT_EQ(FecReceiverInit(-1), -1);
    EXPECT_EQ(FecReceiverUninit(7), -1);
    EXPECT_EQ(FecReceiverInit(31), 0);
    EXPECT_EQ(FecReceiverUninit(31), 0);
    EXPECT_EQ(FecReceiverUninit(31), -1);
    EXPECT_EQ(FecReceiverWriteSlice(31, nullptr, 0), 0);
    MirrorSinkFecLog first = firstLog;
    MirrorSinkFecLog second = secondLog;
    EXPECT_EQ(FecReceiverSetLogCallback(first), first);
    // The second call answers with the callback that was set before it, not with the one it was
    // given.
    EXPECT_EQ(FecReceiverSetLogCallback(second), first);
}

// Video may only be sent after the greeting, the 0x13 message and the status event that answers
// it; before that the test has no sign that the library is ready for datagrams.
TEST(MirrorFecVideo, AccessUnitsArriveUnchangedOverUdp) {
    ASSERT_TRUE(mstest::startLibrary(1, 16));
    {
        mstest::Sender s;
        ASSERT_EQ(s.greet(254).back(), 254);
        ASSERT_TRUE(s.sendFrame({0x13}));
        ASSERT_TRUE(mstest::waitEvent("NotifyVideoStatus 0 0 3"));
        int udp = mirrorsink::sock::udpBind(0, mirrorsink::sock::loopbackIp());
        std::vector<mstest::Unit> units = mstest::makeUnits(30, 40000);
        mstest::FecSender sender(8, 2, 1000);
        for (size_t i = 0; i < units.size(); ++i) sender.addSample(units[i], i < 2);
        std::vector<mstest::FecFrame> frames = sender.flush();
        int count = 0;
        for (const auto& f : frames) {
            // Index 3 is below k, so a data frame is missing from every group. Nine of ten remain
            // and eight are enough.
            if (f.index == 3) continue;  // one data packet lost per group, rebuilt from parity
            Bytes u = sender.unit({&f});
            ASSERT_EQ(mirrorsink::sock::sendTo(udp, mirrorsink::sock::loopbackIp(), 40000, u.data(), u.size()),
                      static_cast<int>(u.size()));
            // UDP drops datagrams when the receiving socket's buffer is full, even over loopback.
            // A pause after every eighth gives the library time to empty it; otherwise more frames
            // than parity covers could go missing.
            if (++count % 8 == 0) std::this_thread::sleep_for(1ms);
        }
        ASSERT_TRUE(mstest::waitUnits(0, units.size()));
        EXPECT_EQ(mstest::units(0), units);
        mirrorsink::sock::closeFd(udp);
    }
    mstest::stopLibrary();
}

}  // namespace
