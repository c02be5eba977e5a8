// The media-library binding over missing, broken and stand-in libraries.
#include "controlserver/start/sdk_interface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controlserver/tests/media_standin.h"
#include "testsupport/row_name.h"

using controlserver::TSDKInterface_FFMPEG_API;
using mediatest::Library;

namespace {

struct BindingRow {
    std::string name;
    Library library;
    std::vector<std::string> unbound;  // names expected to stay unbound; "*" for all
    bool works;                        // the exports answer as the stand-in does
};

class Binding : public ::testing::TestWithParam<BindingRow> {};

TEST_P(Binding, BindsWhatTheLibraryExportsAndAnswersTheRestWithFixedResults) {
    const auto& row = GetParam();
    mediatest::StandinMedia standin(row.library);
    auto& media = standin.media();

    // The marker stands for the binding's full list, which is checked by its count alone: a name
    // added to or dropped from the binding changes the 38.
    if (row.unbound == std::vector<std::string>{"*"}) {
        EXPECT_FALSE(media.loaded());
        EXPECT_EQ(media.unboundNames().size(), 38u);
    } else {
        EXPECT_TRUE(media.loaded());
        // One missing export does not make the library count as unloaded: the WithoutConstRate row
        // expects loaded() to be true and exactly one name here.
        EXPECT_EQ(media.unboundNames(), row.unbound);
    }

    const int64_t encoder = media.Encoder_Create();
    const int64_t decoder = media.Decoder_Create(false, 0);
    const int64_t player = media.Player_Create("clip.mp4", false, nullptr, 50, nullptr, nullptr, 0);
    if (row.works) {
        EXPECT_GT(encoder, 0);
        EXPECT_EQ(decoder, 7);
        EXPECT_EQ(player, 9);
        EXPECT_EQ(media.Player_GetFrameRate(player), 25);
        EXPECT_EQ(standin.dumpFileCalls(), 1);
        media.Encoder_SetUseConstCodeRate(1, encoder);  // a no-op where unbound
        int32_t settings[10];
        // Starts at a value that is neither expected result, so a setting that was never filled in
        // cannot pass for 0 or 1.
        int32_t constRate = -1;
        ASSERT_TRUE(standin.settings(encoder, settings, constRate));
        // For EveryName the call above reaches the library and the setting reads 1; for
        // WithoutConstRate it does nothing and the setting stays 0.
        EXPECT_EQ(constRate, media.isBound("Encoder_SetUseConstCodeRate") ? 1 : 0);
    } else {
        // The failure values differ by kind: -1 for an encoder or decoder, but 0 for a player.
        // Code that checks these handles cannot use one test for all. The calls below then pass
        // these failed handles on and must still return their fixed results.
        EXPECT_EQ(encoder, -1);
        EXPECT_EQ(decoder, -1);
        EXPECT_EQ(player, 0);
        EXPECT_FALSE(media.Encoder_OpenVideo(64, 64, 28, true, false, encoder));
        uint8_t* out = nullptr;
        int32_t length = 0, type = 0;
        const uint8_t pixel[4] = {};
        EXPECT_EQ(media.Encoder_EncodeVideo(pixel, 4, nullptr, 0, nullptr, 0, &out, &length, &type, 0, encoder), -1);
        EXPECT_EQ(media.Player_GetDuration(player), 0);
        EXPECT_EQ(media.Player_GetPos(player), 0);
        EXPECT_EQ(media.Player_GetFrameRate(player), 0);
        media.Encoder_Close(encoder);  // nothing happens
    }
}

// A missing file and a file that is no library must end in the same state, hence the identical
// expectations of the first two rows.
INSTANTIATE_TEST_SUITE_P(
    Libraries, Binding,
    ::testing::Values(BindingRow{"NoFile", Library::None, {"*"}, false},
                      BindingRow{"NotALibrary", Library::Garbage, {"*"}, false},
                      BindingRow{"EveryName", Library::Standin, {}, true},
                      BindingRow{"WithoutConstRate", Library::StandinWithoutConstRate,
                                 {"Encoder_SetUseConstCodeRate"}, true}),
    testsupport::RowName{});

// Each row holds two independent checks: url decides the expected player, decoderFormat the
// expected decoder.
struct CreateRow {
    std::string name;
    std::string url;
    int32_t decoderFormat;
    int64_t player;
    int64_t decoder;
};

class StandinCreate : public ::testing::TestWithParam<CreateRow> {};

// The creation wrappers close what they made when the open or the play fails.
TEST_P(StandinCreate, GivesTheHandleOnlyWhenTheOpenSucceeded) {
    const auto& row = GetParam();
    mediatest::StandinMedia standin;
    EXPECT_EQ(standin.media().Player_Create(row.url, false, nullptr, 300, nullptr, nullptr, 0), row.player);
    EXPECT_EQ(standin.media().Decoder_Create(false, row.decoderFormat), row.decoder);
}

// Formats 0 and 1 both give decoder 7, while format 2 fails to open and gives -1. The player that
// fails in the same row gives 0.
INSTANTIATE_TEST_SUITE_P(Cases, StandinCreate,
                         ::testing::Values(CreateRow{"Plays", "clip.mp4", 0, 9, 7},
                                           CreateRow{"Hevc", "clip.mp4", 1, 9, 7},
                                           CreateRow{"NothingToPlay", "", 2, 0, -1}),
                         testsupport::RowName{});

}  // namespace
