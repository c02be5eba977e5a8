/*
 * Sends really encoded frames to TLiveStreamClient over loopback and checks which of them become
 * pictures and when they are acknowledged. Each case runs once for every entry of kLiveStreamRows
 * and takes its expected counts from that row's settings. The test plays the server itself: it
 * accepts the connection, reads the start request, sends frames and reads back acknowledgements of
 * 24 bytes each. Pictures come through a callback on the client's play thread, so what it shares
 * with the test is guarded by a mutex, and the waits have deadlines.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "console/multi/live_stream_client.h"
#include "controlserver/start/sdk_interface.h"
#include "console/multi/tests/encoded_frames.h"
#include "console/multi/tests/live_stream_rows.h"
#include "testsupport/loopback.h"

namespace console {
namespace {

using namespace std::chrono_literals;

// Has to stand above kMediaPinned, which uses it: globals of one file are initialised in the order
// they are declared.
const std::filesystem::path kStagedMedia = std::filesystem::path(WALL_STAGE_DIR) / "Bin" / "KWX" / "libmediabridge.so";

// Kept mapped after the binding lets go, so that what the codec libraries
// hold to the end is reported against their own names.
const bool kMediaPinned = dlopen(kStagedMedia.c_str(), RTLD_NOW | RTLD_NODELETE) != nullptr;

// The play thread appends while the test counts. count() takes the lock itself, so it must not be
// called by a thread that already holds the mutex.
struct Collected {
    std::mutex mutex;
    std::vector<QImage> pictures;
    size_t count() {
        std::lock_guard lock(mutex);
        return pictures.size();
    }
};

// Accepts on a second thread while Open runs on this one; peer is read only after the join. The
// start request is read off here, so the next bytes a case reads from peer are acknowledgements.
bool openWith(TLiveStreamClient& client, testsupport::PlainListener& listener, testsupport::PlainStream& peer) {
    const auto start = previewStart(0, 7);
    std::thread accepting([&] {
        peer = listener.accept(5s);
        if (peer) peer.readExactly(start.size(), 5s);
    });
    const bool opened = client.Open("127.0.0.1", listener.port(), start);
    accepting.join();
    return opened && peer;
}

using console_test::RowCase;

class LiveStreamDecodeRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(LiveStreamDecodeRows, AStreamStartingWithADeltaFrameDrawsFromTheKeyFrameOnAndUpright) {
    ASSERT_TRUE(kMediaPinned) << kStagedMedia;
    controlserver::TSDKInterface_FFMPEG_API media(kStagedMedia);
    ASSERT_TRUE(media.loaded()) << kStagedMedia;
    auto frames = encodeFrames(media, 6);
    ASSERT_GE(frames.size(), 3u);
    ASSERT_TRUE(frames[0].key);
    ASSERT_FALSE(frames[1].key);

    Collected got;
    TLiveStreamClient client(GetParam().row, &media, [&](QImage image) {
        std::lock_guard lock(got.mutex);
        got.pictures.push_back(std::move(image));
    });
    testsupport::PlainListener listener;
    testsupport::PlainStream peer;
    ASSERT_TRUE(openWith(client, listener, peer));
    // A delta frame first: no decoder opens for it, so it draws nothing.
    ASSERT_TRUE(peer.sendAll(frames[1].wire));
    // A row that acknowledges more than key frames answers this one although it is never drawn.
    // Its answer is read off here; in a key-only row there is none to wait for.
    if (!GetParam().row.AckKeyOnly_b8) { ASSERT_TRUE(peer.readExactly(24, 10s)); }
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(got.count(), 0u);
    // One at a time, so that no row's queue bound drops any.
    for (size_t i = 0; i < frames.size(); ++i) {
        ASSERT_TRUE(peer.sendAll(frames[i].wire));
        const auto until = std::chrono::steady_clock::now() + 15s;
        while (got.count() < i + 1 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(5ms);
        // Exactly one picture for each frame: the delta frame that drew nothing before the key
        // frame now draws as the second.
        ASSERT_EQ(got.count(), i + 1) << "frame " << i;
    }
    // A skipped frame, though it carries a picture, then a key frame: only
    // the key frame is drawn.
    auto skipped = frames[1].wire;
    // Byte 4 of the wire form is the head's frame type; the encoded data behind it stays whole, so
    // only the type can keep it from being drawn.
    skipped[4] = csrv::kFrameTypeSkipped;
    ASSERT_TRUE(peer.sendAll(skipped));
    ASSERT_TRUE(peer.sendAll(frames[0].wire));
    const auto until = std::chrono::steady_clock::now() + 15s;
    while (got.count() < frames.size() + 1 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
    // The loop above ends at the expected count, which a wrongly drawn skipped frame could also
    // reach. With six frames, seven pictures are right; the pause gives an eighth time to show up.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(got.count(), frames.size() + 1) << "the skipped frame was drawn";
    std::lock_guard lock(got.mutex);
    for (const QImage& image : got.pictures) {
        ASSERT_EQ(image.format(), QImage::Format_BGR888);
        ASSERT_EQ(image.size(), QSize(64, 64));
        // Samples the middle of the upper and of the lower half. An upside-down picture would swap
        // red and blue, and the wide limits leave room for lossy encoding.
        const QColor top = image.pixelColor(32, 8), bottom = image.pixelColor(32, 56);
        EXPECT_GT(top.red(), 200);
        EXPECT_LT(top.blue(), 60);
        EXPECT_GT(bottom.blue(), 200);
        EXPECT_LT(bottom.red(), 60);
    }
}

// The play thread is held inside the first picture's hand-over while ten
// more key frames come: a row that acknowledges on receipt has answered them
// all by then, one that acknowledges when it takes a frame none, and later
// only those the queue kept.
TEST_P(LiveStreamDecodeRows, AcknowledgementsComeAtTheRowsMoment) {
    ASSERT_TRUE(kMediaPinned) << kStagedMedia;
    controlserver::TSDKInterface_FFMPEG_API media(kStagedMedia);
    ASSERT_TRUE(media.loaded()) << kStagedMedia;
    // All key frames, so that key-only rows acknowledge each of them too.
    const auto frames = encodeFrames(media, 11, true);
    ASSERT_EQ(frames.size(), 11u);
    for (const auto& f : frames) ASSERT_TRUE(f.key);
    const RLiveStreamRow& row = GetParam().row;

    // Declared before the client so that they outlive it, since its callback uses them.
    std::mutex mutex;
    std::condition_variable changed;
    bool inHandOver = false, released = false;
    TLiveStreamClient client(row, &media, [&](QImage) {
        std::unique_lock lock(mutex);
        inHandOver = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
    });
    testsupport::PlainListener listener;
    testsupport::PlainStream peer;
    ASSERT_TRUE(openWith(client, listener, peer));
    ASSERT_TRUE(peer.sendAll(frames[0].wire));
    // Comes while the hand-over is still held, so a row that acknowledges when it takes a frame
    // must do so before the picture is handed over.
    ASSERT_TRUE(peer.readExactly(24, 10s));
    {
        std::unique_lock lock(mutex);
        // Only from here on is the play thread known to be held, so none of the ten later frames
        // can be taken early.
        ASSERT_TRUE(changed.wait_for(lock, 15s, [&] { return inHandOver; }));
    }
    for (size_t i = 1; i < frames.size(); ++i) ASSERT_TRUE(peer.sendAll(frames[i].wire));
    const size_t later = frames.size() - 1;
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (client.Queued() < 1 + later && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
    // Queued() counts every frame put into the queue, including those its bound pushes out later:
    // 11 for each row.
    ASSERT_EQ(client.Queued(), 1 + later);
    if (row.AckMoment_e == EAckMoment::OnReceipt) {
        EXPECT_TRUE(peer.readExactly(24 * later, 10s));
    } else {
        EXPECT_FALSE(peer.readExactly(1, 300ms)) << "acknowledged before it was taken";
    }
    {
        // Set under the mutex; otherwise the change could fall between the callback's check and
        // its wait, and the wake-up would be lost.
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    if (row.AckMoment_e == EAckMoment::WhenTaken) {
        // The queue kept its bound's newest; each is acknowledged as it is taken.
        EXPECT_TRUE(peer.readExactly(24 * row.QueueBound_n, 10s));
    }
    EXPECT_FALSE(peer.readExactly(1, 300ms)) << "an acknowledgement too many";
    // With a bound of 3, for example, a row that acknowledges on taking gives 1 + 3 = 4 for the 11
    // frames, one on receipt 11. The sum holds only for bounds up to the ten later frames.
    EXPECT_EQ(client.Acknowledged(), row.AckMoment_e == EAckMoment::OnReceipt ? 1 + later : 1 + row.QueueBound_n);
}

// The staged library is needed only to encode the frames; the client gets a binding that failed to
// load.
TEST_P(LiveStreamDecodeRows, WithoutTheMediaLibraryStreamsOpenAcknowledgeAndDrawNothing) {
    controlserver::TSDKInterface_FFMPEG_API staged(kStagedMedia);
    ASSERT_TRUE(staged.loaded());
    const auto frames = encodeFrames(staged, 3);
    ASSERT_FALSE(frames.empty());
    controlserver::TSDKInterface_FFMPEG_API absent(std::filesystem::path(WALL_STAGE_DIR) / "no-such-library.so");
    ASSERT_FALSE(absent.loaded());

    Collected got;
    TLiveStreamClient client(GetParam().row, &absent, [&](QImage image) {
        std::lock_guard lock(got.mutex);
        got.pictures.push_back(std::move(image));
    });
    testsupport::PlainListener listener;
    testsupport::PlainStream peer;
    ASSERT_TRUE(openWith(client, listener, peer));
    for (const auto& f : frames) ASSERT_TRUE(peer.sendAll(f.wire));
    size_t acked = 0;
    // needsAck is given just the type byte, so the count follows the row: all frames or only the
    // key ones.
    for (const auto& f : frames) acked += needsAck(GetParam().row, RLiveFrame{{.FrameType_u8 = f.wire[4]}, {}});
    EXPECT_TRUE(peer.readExactly(24 * acked, 10s));
    // The queue empties through the play thread without drawing.
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (client.Queued() < frames.size() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(got.count(), 0u);
    // A missing decoder must not count as a failure of the connection.
    EXPECT_TRUE(client.Alive());
}

INSTANTIATE_TEST_SUITE_P(Rows, LiveStreamDecodeRows, ::testing::ValuesIn(console_test::kLiveStreamRows),
                         console_test::rowName);

}  // namespace
}  // namespace console
