// Copying a file of the wall PC into the depot over a real TCP pair: the
// progress stream, the result codes, and that no ".temp" file survives.
#include <gtest/gtest.h>

#include <memory>

#include "host/core/depot/material_depot_manager.h"
#include "host/core/tests/depot_rig.h"
#include "testsupport/row_name.h"

using namespace depotrig;
using testsupport::patternBytes;
using testsupport::waitFor;

namespace {

// One call of the progress callback. A positive total with a non-zero delivered is one block's
// progress, the same total with 0 marks the end, and a total of -1 means that delivered holds a
// result code.
struct Delivery {
    int64_t total;
    int64_t delivered;
};

class DepotCopy : public ::testing::Test {
protected:
    // copy() dereferences the connector, so a test must not go on without one.
    void SetUp() override { ASSERT_TRUE(pair.connector()); }

    void copy(const fs::path& source, uint8_t type) {
        depot->InDepot_MaterialFile(source, type, [this](int64_t total, int64_t delivered, void* user) {
            // The user pointer given to the copy has to come back unchanged in every call.
            EXPECT_EQ(user, this);
            {
                std::lock_guard lock(mutex_);
                deliveries_.push_back({total, delivered});
            }
            // Called after the lock is released, so a test's hook may block for seconds without
            // holding up deliveries() or result().
            if (onDelivery) onDelivery(total, delivered);
        }, *pair.connector(), this);
    }

    // The last delivery once the copy has ended (a result or the end mark).
    std::optional<Delivery> result() {
        std::optional<Delivery> last;
        // Stops at the first last entry that ends a copy. With a total of 1572871, {1572871,
        // 524288} keeps waiting and {1572871, 0} ends it, as does {-1, code}. If neither comes
        // within ten seconds the result is empty.
        waitFor([&] {
            std::lock_guard lock(mutex_);
            if (deliveries_.empty() || (deliveries_.back().total != -1 && deliveries_.back().delivered != 0))
                return false;
            last = deliveries_.back();
            return true;
        }, 10s);
        return last;
    }

    std::vector<Delivery> deliveries() {
        std::lock_guard lock(mutex_);
        return deliveries_;
    }

    // Searches the whole host folder, so a leftover is found wherever the copy put it.
    std::vector<fs::path> tempFiles() {
        std::vector<fs::path> found;
        for (const auto& entry : fs::recursive_directory_iterator(host.path()))
            if (entry.path().extension() == ".temp") found.push_back(entry.path());
        return found;
    }

    // Declared first, because the video path and the depot's settings are built from its path.
    testsupport::ScratchDir host;
    fs::path video = hostpaths::videoDepotDir(host.path());
    ConnectorPair pair;
    // Declared after the connection and the folder, so the depot goes before both of them.
    std::unique_ptr<TMaterialDepotManager> depot =
        std::make_unique<TMaterialDepotManager>(TMaterialDepotManager::Settings{host.path()});
    std::function<void(int64_t, int64_t)> onDelivery;  // on the copying thread

private:
    std::mutex mutex_;  // guards deliveries_
    std::vector<Delivery> deliveries_;
};

TEST_F(DepotCopy, WholeFileArrivesWithItsProgressStream) {
    const auto bytes = patternBytes(1536 * 1024 + 7, 3);  // three blocks and a bit
    writeFile(host.path() / "incoming" / "clip.mp4", bytes);
    copy(host.path() / "incoming" / "clip.mp4", 0);

    // The peer first gets the full size as eight bytes, then a four-byte count for each block. The
    // file's bytes themselves aren't sent.
    const auto size = pair.client.readExactly(8, 5s);
    ASSERT_TRUE(size);
    EXPECT_EQ(u64At(*size, 0), bytes.size());
    uint64_t counted = 0;
    // The counts are added until they reach the size, so the test doesn't depend on how the file
    // is cut into blocks.
    while (counted < bytes.size()) {
        const auto block = pair.client.readExactly(4, 5s);
        ASSERT_TRUE(block);
        counted += common::ByteReader(*block).u32();
    }
    EXPECT_EQ(counted, bytes.size());
    const auto last = result();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->total, static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(last->delivered, 0);
    int64_t delivered = 0;
    // Each delivery holds the bytes of its own block, not a running total, so the sum must equal
    // the file's size; the end mark adds 0.
    for (const auto& d : deliveries()) delivered += d.delivered;
    EXPECT_EQ(delivered, static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(readFile(video / "clip.mp4"), bytes);
    EXPECT_TRUE(tempFiles().empty());
}

// Copies that fail: their code, nothing on the connection, no ".temp" left,
// and the depot file (when one was there) unchanged.
struct FailedCopy {
    const char* name;
    const char* source;  // below the host folder
    uint8_t type;
    int64_t code;
};

class FailingCopy : public DepotCopy, public ::testing::WithParamInterface<FailedCopy> {};

// The same files are laid out for every row, so only the source path and the type decide which
// code comes back.
TEST_P(FailingCopy, ReportsItsCodeAndLeavesNoTempFile) {
    const auto& row = GetParam();
    writeFile(host.path() / "incoming" / "clip.mp4", patternBytes(1000, 1));
    writeFile(host.path() / "incoming" / "empty.mp4", {});
    fs::create_directories(host.path() / "incoming" / "folder.mp4");
    // Differs from the source in length and pattern, so a replaced file can't pass the comparison
    // below.
    writeFile(video / "clip.mp4", patternBytes(500, 2));  // what a copy must never replace
    const auto before = readFile(video / "clip.mp4");

    copy(host.path() / row.source, row.type);
    const auto last = result();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->total, -1);
    EXPECT_EQ(last->delivered, row.code);
    EXPECT_TRUE(tempFiles().empty());
    EXPECT_EQ(readFile(video / "clip.mp4"), before);
    // Even one byte would be the start of a size announcement; the read has to time out.
    const auto sent = pair.client.readExactly(1, 200ms);
    EXPECT_FALSE(sent) << "a failed copy announced a size";
}

// Type 7 has no depot folder. The second row copies the planted depot file onto itself, and the
// last finds that file in its way, which is reported as an incomplete copy.
INSTANTIATE_TEST_SUITE_P(
    Codes, FailingCopy,
    ::testing::Values(FailedCopy{"type_without_folder", "incoming/clip.mp4", 7, kCopyNoDepotFolder},
                      FailedCopy{"source_is_the_depot_file", "MaterialFiles/Video/clip.mp4", 0,
                                 kCopySourceIsDepotFile},
                      FailedCopy{"source_is_a_folder", "incoming/folder.mp4", 0, kCopySourceUnreadable},
                      FailedCopy{"empty_source", "incoming/empty.mp4", 0, kCopySourceEmpty},
                      FailedCopy{"destination_exists", "incoming/clip.mp4", 0, kCopyIncomplete}),
    testsupport::RowName());

TEST_F(DepotCopy, MissingSourceReportsNothing) {
    copy(host.path() / "incoming" / "gone.mp4", 0);
    // No callback comes for a missing source, so result() would only time out; destroying the
    // depot is what tells the test that the copy is over.
    depot.reset();  // waits for the copy's worker to leave
    EXPECT_TRUE(deliveries().empty());
    EXPECT_TRUE(tempFiles().empty());
}

TEST_F(DepotCopy, DroppedConnectionMidCopyRemovesTheTempFile) {
    // Eight blocks of 512 KiB, so seven are still to come when the peer goes.
    writeFile(host.path() / "incoming" / "long.mp4", patternBytes(4 * 1024 * 1024, 5));
    auto* connector = pair.connector();
    std::atomic<bool> dropped{false};
    onDelivery = [&](int64_t total, int64_t delivered) {
        // Skips the end mark and result codes, and the exchange lets only the first block's
        // delivery close the peer.
        if (total <= 0 || delivered == 0 || dropped.exchange(true)) return;
        // The first block is copied: the peer goes, and the copy must notice.
        pair.client.close();
        // Holds the copying thread here until the connector has seen the close, so the next block
        // can't be sent before the loss is known.
        EXPECT_TRUE(waitFor([&] { return !connector->CheckActive(); }, 5s));
    };
    copy(host.path() / "incoming" / "long.mp4", 0);
    const auto last = result();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->total, -1);
    EXPECT_EQ(last->delivered, kCopyIncomplete);
    EXPECT_TRUE(tempFiles().empty());
    EXPECT_FALSE(fs::exists(video / "long.mp4"));
}

TEST_F(DepotCopy, DestinationMadeDuringTheCopyIsKeptAndTheCopyFails) {
    writeFile(host.path() / "incoming" / "race.mp4", patternBytes(2 * 1024 * 1024, 6));
    const auto planted = patternBytes(300, 7);
    std::atomic<bool> made{false};
    onDelivery = [&](int64_t, int64_t delivered) {
        // The file appears after the first of four blocks, when a check made before the copy began
        // would already have passed. The final step must therefore refuse to replace it too.
        if (delivered > 0 && !made.exchange(true)) writeFile(video / "race.mp4", planted);
    };
    copy(host.path() / "incoming" / "race.mp4", 0);
    const auto last = result();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->total, -1);
    EXPECT_EQ(last->delivered, kCopyIncomplete);
    EXPECT_TRUE(tempFiles().empty());
    EXPECT_EQ(readFile(video / "race.mp4"), planted);
}

}  // namespace
