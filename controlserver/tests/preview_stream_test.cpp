// Preview streams over real TCP: frames in the encoder's order with the
// 16-byte head, a fresh stream starting at a key frame, and frames shared by
// two senders while one of their consoles goes away mid-stream.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "controlserver/consoles/loginer_manager.h"
#include "controlserver/tests/console_rig.h"
#include "testsupport/row_name.h"

using namespace csrv;
using namespace csrvtest;

namespace {

struct ReadFrame {
    REncodedFrameHead head;
    std::vector<uint8_t> data;
};

std::optional<ReadFrame> readFrame(testsupport::PlainStream& s, std::chrono::milliseconds timeout = 3s) {
    const auto headBytes = s.readExactly(kFrameHeadSize, timeout);
    if (!headBytes) return std::nullopt;
    const auto head = REncodedFrameHead::read(*headBytes);
    if (!head) return std::nullopt;
    auto data = s.readExactly(static_cast<size_t>(head->Size_n32) - kFrameHeadSize, timeout);
    if (!data) return std::nullopt;
    return ReadFrame{*head, std::move(*data)};
}

// Frame n: n's low byte repeated, so a frame read from freed or reused memory shows.
std::vector<uint8_t> frameData(int n, size_t bytes = 3000) { return std::vector<uint8_t>(bytes, static_cast<uint8_t>(n)); }

class PreviewStream : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(rig_.opened()); }
    TThread_LoginerManager::Links captureLinks(bool starts = true) {
        TThread_LoginerManager::Links links;
        links.startCapture = [this, starts](uint8_t fps) {
            lastFps_ = fps;
            return starts;
        };
        links.requestKeyFrame = [this] { ++keyRequests_; };
        return links;
    }
    // A logged-in console and its main preview connection.
    struct Watcher {
        Console login;
        Console preview;
        uint64_t id = 0;
    };
    Watcher watch(TThread_LoginerManager& m, EPicture picture = EPicture::Main) {
        Watcher w{rig_.connect(), rig_.connect(), 0};
        w.id = m.Add_Loginer(*w.login.connector, kComponentMultiConsole, u"admin").value_or(0);
        EXPECT_TRUE(m.StartDesktopRemoteView(picture, w.id, *w.preview.connector));
        return w;
    }
    ConsoleRig rig_;
    std::atomic<int> lastFps_{0};
    std::atomic<int> keyRequests_{0};
};

TEST_F(PreviewStream, FramesFlowInOrderWithTheirHeads) {
    TThread_LoginerManager m(captureLinks());
    auto w = watch(m);
    EXPECT_EQ(lastFps_, 12);
    EXPECT_EQ(keyRequests_, 1);
    EXPECT_TRUE(m.CanSendVideo_Main());
    EXPECT_FALSE(m.CanSendVideo_Sub());
    m.HandleFrameEncoded_Main(frameData(0), true, 0, 1280, 352);
    for (int n = 1; n < 5; ++n) {
        const auto f = n == 1 ? readFrame(w.preview.stream) : std::nullopt;
        if (n == 1) {
            ASSERT_TRUE(f);
            EXPECT_EQ(f->head.FrameType_u8, kFrameTypeKey);
            EXPECT_EQ(f->head.Count_u8, 0);
            EXPECT_EQ(f->head.PicWidth_u16, 1280);
            EXPECT_EQ(f->head.PicHeight_u16, 352);
            EXPECT_EQ(f->data, frameData(0));
        }
        m.HandleFrameEncoded_Main(frameData(n), false, 0, 1280, 352);
        const auto next = readFrame(w.preview.stream);
        ASSERT_TRUE(next);
        EXPECT_EQ(next->head.FrameType_u8, kFrameTypeOther);
        EXPECT_EQ(next->head.Count_u8, n);
        EXPECT_EQ(next->data, frameData(n));
    }
    w.preview.stream.close();
    EXPECT_TRUE(testsupport::waitFor([&] { return !m.CanSendVideo_Main(); }, 5s));
}

TEST_F(PreviewStream, StreamStartsAtTheNewestKeyFrame) {
    TThread_LoginerManager m(captureLinks());
    for (int n = 0; n < 10; ++n) m.HandleFrameEncoded_Main(frameData(n), n == 0 || n == 8, 0, 64, 64);
    auto w = watch(m);
    const auto first = readFrame(w.preview.stream);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->head.FrameType_u8, kFrameTypeKey);
    EXPECT_EQ(first->data, frameData(8));
    const auto second = readFrame(w.preview.stream);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->data, frameData(9));
}

TEST_F(PreviewStream, RestartedPreviewClosesTheOldOneAndBeginsWithAKeyFrame) {
    TThread_LoginerManager m(captureLinks());
    auto w = watch(m);
    m.HandleFrameEncoded_Main(frameData(0), true, 0, 64, 64);
    ASSERT_TRUE(readFrame(w.preview.stream));
    for (int n = 1; n < 4; ++n) m.HandleFrameEncoded_Main(frameData(n), false, 0, 64, 64);

    Console again = rig_.connect();
    ASSERT_TRUE(m.StartDesktopRemoteView_Main(w.id, *again.connector));
    EXPECT_EQ(keyRequests_, 2);
    EXPECT_TRUE(w.preview.stream.seesClose(3s)) << "the replaced connection is closed";
    m.HandleFrameEncoded_Main(frameData(4), false, 0, 64, 64);
    m.HandleFrameEncoded_Main(frameData(5), true, 0, 64, 64);
    const auto first = readFrame(again.stream);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->head.FrameType_u8, kFrameTypeKey);
    EXPECT_EQ(first->data, frameData(5));
}

// A console that stops reading holds its sender inside one large frame while
// the encoder goes on. Five frames behind once it reads again, the sender
// keeps up; six behind, it drops them and resumes at the key frame among the
// newest, then goes on from there.
struct Behind {
    const char* name;
    int queued;                 // frames made while the sender was held, the last a key frame
    std::vector<int> expected;  // the frames that follow the large one
};

class PreviewFallsBehind : public PreviewStream, public ::testing::WithParamInterface<Behind> {};

TEST_P(PreviewFallsBehind, KeepsUpOrResumesAtTheKeyFrame) {
    constexpr size_t kHoldingBytes = 4u << 20;  // more than both ends' socket buffers
    const auto& row = GetParam();
    TThread_LoginerManager m(captureLinks());
    auto w = watch(m);
    ASSERT_TRUE(w.preview.stream.limitReceiveBuffer(64 * 1024));
    m.HandleFrameEncoded_Main(frameData(0), true, 0, 64, 64);
    const auto first = readFrame(w.preview.stream);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->data, frameData(0));

    m.HandleFrameEncoded_Main(frameData(1, kHoldingBytes), false, 0, 64, 64);
    const auto largeHead = w.preview.stream.readExactly(kFrameHeadSize, 3s);
    ASSERT_TRUE(largeHead) << "the sender never began the large frame";
    const int last = 1 + row.queued;
    for (int n = 2; n <= last; ++n) m.HandleFrameEncoded_Main(frameData(n), n == last, 0, 64, 64);
    const auto large = w.preview.stream.readExactly(kHoldingBytes, 3s);
    ASSERT_TRUE(large) << "the held sender gave up on the large frame";
    EXPECT_EQ(*large, frameData(1, kHoldingBytes));

    std::vector<int> got;
    for (size_t i = 0; i < row.expected.size(); ++i) {
        const auto f = readFrame(w.preview.stream);
        ASSERT_TRUE(f) << "frame " << i << " after the large one";
        got.push_back(f->data.front());
    }
    EXPECT_EQ(got, row.expected);
    m.HandleFrameEncoded_Main(frameData(last + 1), false, 0, 64, 64);
    const auto next = readFrame(w.preview.stream);
    ASSERT_TRUE(next) << "the stream did not go on";
    EXPECT_EQ(next->data, frameData(last + 1));
}

INSTANTIATE_TEST_SUITE_P(Rows, PreviewFallsBehind,
                         ::testing::Values(Behind{"FiveBehindKeepsUp", 5, {2, 3, 4, 5, 6}},
                                           Behind{"SixBehindDropsToTheKeyFrame", 6, {7}}),
                         testsupport::RowName{});

TEST_F(PreviewStream, RefusedWithoutCaptureOrLogin) {
    TThread_LoginerManager noCapture({});
    Console login = rig_.connect(), preview = rig_.connect();
    const auto id = noCapture.Add_Loginer(*login.connector, kComponentMultiConsole, u"admin");
    ASSERT_TRUE(id);
    EXPECT_FALSE(noCapture.StartDesktopRemoteView_Main(*id, *preview.connector));

    TThread_LoginerManager failing(captureLinks(false));
    const auto other = failing.Add_Loginer(*login.connector, kComponentMultiConsole, u"admin");
    EXPECT_FALSE(failing.StartDesktopRemoteView_Main(*other, *preview.connector));
    EXPECT_FALSE(failing.CanSendVideo_Main());
    EXPECT_FALSE(failing.StartDesktopRemoteView_Main(*other + 1, *preview.connector)) << "unknown login";
}

// Two consoles watch the main picture; one goes away in the middle of the
// stream while frames keep coming and the queue is trimmed behind the other.
// Every frame the other reads is whole (and ASan sees no freed frame read).
TEST_F(PreviewStream, FrameSharedByTwoSendersOutlivesTheOneThatLeaves) {
    TThread_LoginerManager m(captureLinks());
    auto stays = watch(m);
    auto leaves = watch(m);
    constexpr int kFrames = 60;
    std::atomic<bool> producing{true};
    std::thread encoder([&] {
        for (int n = 0; n < kFrames; ++n) {
            m.HandleFrameEncoded_Main(frameData(n, 200000), n % 10 == 0, 0, 640, 360);
            std::this_thread::sleep_for(20ms);
        }
        producing = false;
    });
    int readByLeaver = 0;
    while (readByLeaver < 5 && readFrame(leaves.preview.stream)) ++readByLeaver;
    leaves.preview.stream.close();  // mid-frame for its sender, most likely
    leaves.login.stream.close();

    int last = -1, whole = 0;
    while (auto f = readFrame(stays.preview.stream, 3s)) {
        const int n = f->data.front();
        EXPECT_GT(n, last);
        EXPECT_EQ(f->data, frameData(n, 200000)) << "frame " << n;
        last = n;
        ++whole;
        if (n == kFrames - 1) break;
    }
    encoder.join();
    EXPECT_EQ(readByLeaver, 5);
    EXPECT_EQ(last, kFrames - 1);
    EXPECT_GT(whole, kFrames / 2);
    EXPECT_TRUE(testsupport::waitFor([&] { return m.Frames(EPicture::Main).Size() <= 1; }, 5s))
        << "frames that every sender passed are trimmed";
}

}  // namespace
