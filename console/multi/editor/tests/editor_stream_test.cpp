// The editor's own stream against the fake control server: the request and
// its answer, the frames and their acknowledgements, what is drawn after a
// loss, the stream's end from either side.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/net/tcp_client.h"
#include "console/multi/editor/tests/editor_fixtures.h"
#include "console/multi/editor/tests/editor_rig.h"
#include "console/multi/tests/encoded_frames.h"

namespace console {
namespace {

using namespace std::chrono_literals;
using editor_test::EditorRig;
using editor_test::editedViewer;

std::vector<uint8_t> join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<uint8_t> headOnly(int32_t size) {
    csrv::REncodedFrameHead head;
    head.FrameType_u8 = csrv::kFrameTypeKey;
    head.Size_n32 = size;
    std::vector<uint8_t> out;
    head.writeTo(out);
    return out;
}

size_t openDescriptors() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

// Exactly n acknowledgements: none more within a short wait.
bool acksExactly(testsupport::PlainStream& s, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        auto got = s.readExactly(24, 10s);
        if (!got) return false;
        const auto h = RMessageHead_Head::read(*got);
        if (!h || h->MainType_e8 != 9 || h->SubType_e16 != 6001 || h->Sender_e16 != 30015) return false;
    }
    return !s.readExactly(1, 300ms);
}

class EditorStream : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(editor_test::kMediaPinned) << editor_test::kStagedMedia;
        media = std::make_unique<controlserver::TSDKInterface_FFMPEG_API>(editor_test::kStagedMedia);
        ASSERT_TRUE(media->loaded());
        ASSERT_TRUE(rig.login());
    }
    bool start() {
        auto& form = rig.make(media.get());
        return form.StartView(editedViewer());
    }
    std::unique_ptr<controlserver::TSDKInterface_FFMPEG_API> media;
    EditorRig rig;
};

TEST_F(EditorStream, TheRequestEqualsItsFixtureAndTheGrantGivesTheRange) {
    ASSERT_TRUE(start());
    EXPECT_EQ(TViewerVisualEditorForm::Current(), rig.form.get());
    EXPECT_EQ(rig.form->RangeID_u64p(), editor_test::kGrantedRange);
    EXPECT_EQ(rig.form->ViewerID_u64p(), editor_test::kViewer);
    std::lock_guard lock(rig.peer.mutex);
    EXPECT_EQ(editor_test::toHex(rig.peer.request), editor_test::toHex(editor_test::hex(editor_test::kStreamRequest)));
}

TEST_F(EditorStream, KeyFramesAreAcknowledgedAndNothingIsDrawnAfterALossUntilTheNextKeyFrame) {
    const auto first = encodeFrames(*media, 5);
    const auto second = encodeFrames(*media, 2);
    ASSERT_EQ(first.size(), 5u);
    ASSERT_EQ(second.size(), 2u);
    ASSERT_TRUE(first[0].key && !first[1].key && second[0].key && !second[1].key);
    ASSERT_TRUE(start());
    auto* s = rig.stream();
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->sendAll(join({first[0].wire, first[1].wire, first[2].wire})));
    ASSERT_TRUE(rig.until([&] { return rig.form->PicturesDecoded() >= 3; })) << rig.form->PicturesDecoded();
    // Junk before two delta frames: both wait for the key frame.
    ASSERT_TRUE(s->sendAll(join({{0x01, 0x02, 0x03}, first[3].wire, first[4].wire})));
    ASSERT_TRUE(s->sendAll(join({second[0].wire, second[1].wire})));
    EXPECT_TRUE(acksExactly(*s, 2)) << "one acknowledgement per key frame";
    ASSERT_TRUE(rig.until([&] { return rig.form->PicturesDecoded() >= 5; })) << rig.form->PicturesDecoded();
    // Any late picture would have been drawn by now: the acknowledgement
    // of the last key frame came after both delta frames were walked.
    rig.until([] { return false; }, 300ms);
    EXPECT_EQ(rig.form->PicturesDecoded(), 5u) << "a delta frame after the junk was drawn";
    const QImage picture = rig.form->LastPicture();
    ASSERT_FALSE(picture.isNull());
    const QColor top = picture.pixelColor(picture.width() / 2, picture.height() / 4);
    const QColor bottom = picture.pixelColor(picture.width() / 2, 3 * picture.height() / 4);
    EXPECT_GT(top.red(), 180) << "the picture is not upright";
    EXPECT_GT(bottom.blue(), 180);
}

TEST_F(EditorStream, TenFramesAtOnceDropTheOldestAndResumeAtAKeyFrame) {
    const auto first = encodeFrames(*media, 9);
    const auto second = encodeFrames(*media, 2);
    ASSERT_EQ(first.size(), 9u);
    ASSERT_EQ(second.size(), 2u);
    ASSERT_TRUE(start());
    auto* s = rig.stream();
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->sendAll(first[0].wire));
    ASSERT_TRUE(rig.until([&] { return rig.form->PicturesDecoded() >= 1; }));
    std::vector<uint8_t> burst;
    for (size_t i = 1; i < first.size(); ++i) burst.insert(burst.end(), first[i].wire.begin(), first[i].wire.end());
    burst.insert(burst.end(), second[0].wire.begin(), second[0].wire.end());
    ASSERT_TRUE(s->sendAll(burst));
    EXPECT_TRUE(acksExactly(*s, 2));
    ASSERT_TRUE(rig.until([&] { return rig.form->PicturesDecoded() >= 2; }));
    rig.until([] { return false; }, 300ms);
    // Of the burst at most the queue's bound went through before the loss.
    EXPECT_LE(rig.form->PicturesDecoded(), 1u + 3u);
    const uint64_t before = rig.form->PicturesDecoded();
    // The key frame's successor plays: decoding resumed there.
    ASSERT_TRUE(s->sendAll(second[1].wire));
    EXPECT_TRUE(rig.until([&] { return rig.form->PicturesDecoded() == before + 1; }));
}

TEST_F(EditorStream, SizesBelowTheHeadAreSkippedByOneByteAndTheBufferSizeCloses) {
    const auto frames = encodeFrames(*media, 1);
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_TRUE(start());
    rig.form->show();
    auto* s = rig.stream();
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->sendAll(join({headOnly(0), headOnly(15), frames[0].wire})));
    EXPECT_TRUE(acksExactly(*s, 1));
    ASSERT_TRUE(rig.until([&] { return rig.form->PicturesDecoded() >= 1; }));
    EXPECT_TRUE(rig.form->isVisible());
    // A frame as large as the whole buffer can never be held.
    ASSERT_TRUE(s->sendAll(headOnly(static_cast<int32_t>(2 * 1024 * 1024))));
    EXPECT_TRUE(s->seesEndOfStream(10s));
    EXPECT_TRUE(rig.until([&] { return !rig.form->isVisible(); })) << "the editor stayed open";
}

TEST_F(EditorStream, ARefusalLeavesNoFormAndNoOpenSocket) {
    rig.answer = EditorRig::Answer::Refuse;
    // Settled: the fake's own sockets of the login are all open by now.
    const size_t before = openDescriptors();
    auto& form = rig.make(media.get());
    EXPECT_FALSE(form.StartView(editedViewer()));
    EXPECT_EQ(rig.peer.requests.load(), 1);
    EXPECT_EQ(form.RangeID_u64p(), 0u);
    // Closed by the refusal itself, not by the form's end (the fake's side
    // of the connection, in this process too, goes once it sees the close).
    EXPECT_TRUE(testsupport::waitFor([&] { return openDescriptors() == before; }, 20s))
        << openDescriptors() << " descriptors, " << before << " before";
    rig.form.reset();
    EXPECT_EQ(TViewerVisualEditorForm::Current(), nullptr);
}

TEST_F(EditorStream, NoAnswerWithinTheWaitIsARefusal) {
    rig.answer = EditorRig::Answer::Silent;
    auto& form = rig.make(media.get());
    EXPECT_FALSE(form.StartView(editedViewer()));
    EXPECT_EQ(rig.peer.requests.load(), 1);
}

TEST_F(EditorStream, AServerCloseClosesTheEditor) {
    ASSERT_TRUE(start());
    rig.form->show();
    ASSERT_TRUE(rig.stream());
    rig.peer.done = true;
    EXPECT_TRUE(rig.until([&] { return !rig.form->isVisible(); })) << "the editor stayed open";
}

TEST_F(EditorStream, CloseViewSendsTheEndWithTheGrantedRange) {
    ASSERT_TRUE(start());
    auto* s = rig.stream();
    ASSERT_TRUE(s);
    rig.form->CloseView();
    const auto end = s->readExactly(32, 10s);
    ASSERT_TRUE(end);
    EXPECT_EQ(editor_test::toHex(*end), editor_test::toHex(editor_test::hex(editor_test::kStreamEnd)));
    EXPECT_TRUE(s->seesEndOfStream(10s));
}

TEST_F(EditorStream, NothingStartsWithoutALoggedInCurrentHostOrAViewer) {
    auto& form = rig.make(media.get());
    EXPECT_FALSE(form.StartView(REditedViewer{}));
    rig.rig.manager->SetZRPWInfo_Current_prp(nullptr);
    EXPECT_FALSE(form.StartView(editedViewer()));
    EXPECT_EQ(rig.peer.requests.load(), 0);
}

}  // namespace
}  // namespace console
