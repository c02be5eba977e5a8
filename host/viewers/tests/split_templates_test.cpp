// The split-template file: appending, loading and damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "host/core/start/host_paths.h"
#include "host/viewers/splits/split_templates.h"
#include "testsupport/bytes_at.h"
#include "testsupport/row_name.h"
#include "testsupport/scratch.h"

namespace viewers {
namespace {

// Makes a template whose nodes differ from each other, so that mixed-up records or nodes fail the
// comparison. layout(7, 3) gets node IDs 70, 71 and 72; zero viewers gives a template without
// nodes.
RTemplate_SplitsPadInfo layout(uint32_t id, size_t viewers) {
    RTemplate_SplitsPadInfo t;
    t.TemplateID_u32 = id;
    t.WHScal_f64 = 16.0 / 9.0;
    for (size_t i = 0; i < viewers; ++i) {
        RTemplate_SplitInfoNode n;
        // The first node has all bits set as its parent, and the others name the template's ID.
        n.ParentID_u64 = i == 0 ? ~0ULL : id;
        n.ID_u64 = id * 10 + i;
        n.ManualCreate_b8 = i % 2 == 1;
        n.Rect_r = {int32_t(i), 0, int32_t(i) + 100, 50};
        n.FRect_r = {0.25 * double(i), 0, 0.25 * double(i + 1), 0.5};
        t.Splits.push_back(n);
    }
    return t;
}

// Writes the records back to back, with no file head or total count in front, which is why a file
// can grow by appending.
std::vector<uint8_t> encoded(const std::vector<RTemplate_SplitsPadInfo>& templates) {
    common::ByteWriter w;
    for (const auto& t : templates) encodeSplitsTemplate(w, t);
    return w.take();
}

const platform::Log& testLog() {
    static const platform::Log log{"templates-test"};
    return log;
}

using testsupport::at;

// A record is a 24-byte head and 80 bytes per node, here 184 in all. The ID, the node count and
// the ratio come first, and the head's last eight bytes are zero.
TEST(SplitTemplates, RecordBytesSitAtTheirOffsets) {
    const auto t = layout(0x01020304, 2);
    const auto b = encoded({t});
    ASSERT_EQ(b.size(), 24 + 2 * 80u);
    EXPECT_EQ(at<uint32_t>(b, 0), 0x01020304u);
    EXPECT_EQ(at<int32_t>(b, 4), 2);
    EXPECT_EQ(at<double>(b, 8), 16.0 / 9.0);
    EXPECT_EQ(at<uint64_t>(b, 16), 0u);
    // The second node is used because its flag and left side are not zero. It starts at 104; its
    // right side at offset 32 is 1 + 100 = 101, and its last eight bytes are zero.
    const size_t n = 24 + 80;  // the second node
    EXPECT_EQ(at<uint64_t>(b, n + 0), 0x01020304u);
    EXPECT_EQ(at<uint64_t>(b, n + 8), t.Splits[1].ID_u64);
    EXPECT_EQ(b[n + 16], 1);
    EXPECT_EQ(at<int32_t>(b, n + 24), 1);
    EXPECT_EQ(at<int32_t>(b, n + 32), 101);
    EXPECT_EQ(at<double>(b, n + 40), 0.25);
    EXPECT_EQ(at<double>(b, n + 64), 0.5);
    EXPECT_EQ(at<uint64_t>(b, n + 72), 0u);
}

TEST(SplitTemplates, AppendsAndLoadsFromAMissingFile) {
    testsupport::ScratchDir dir;
    const auto file = hostpaths::splitTemplateFile(dir.path());
    // A missing file counts as an empty list, and the first append creates it.
    EXPECT_TRUE(LoadTemplates(file).empty());
    const std::vector templates{layout(7, 3), layout(8, 0), layout(9, 1)};
    for (const auto& t : templates) ASSERT_TRUE(AppendSplitsTemplate(file, t));
    // Three heads and 3 + 0 + 1 nodes: 72 + 320 = 392 bytes, so appending adds nothing else.
    EXPECT_EQ(std::filesystem::file_size(file), 3 * 24 + 4 * 80u);
    const auto loaded = LoadTemplates(file);
    EXPECT_EQ(loaded, templates);
    ASSERT_NE(GetTemplateInfo(loaded, 8), nullptr);
    EXPECT_EQ(GetTemplateInfo(loaded, 8)->TemplateID_u32, 8u);
    // An unknown ID gives null, so callers have to check before using the result.
    EXPECT_EQ(GetTemplateInfo(loaded, 10), nullptr);
}

// The append must report failure and leave alone whatever stands at that path.
TEST(SplitTemplates, UnreadableFileIsNotOverwritten) {
    testsupport::ScratchDir dir;
    const auto file = hostpaths::splitTemplateFile(dir.path());
    std::filesystem::create_directories(file);  // a folder where the file should be
    EXPECT_FALSE(AppendSplitsTemplate(file, layout(1, 1)));
    EXPECT_TRUE(std::filesystem::is_directory(file));
}

struct Broken {
    const char* name;
    size_t offset;                 // into three templates of 2, 1 and 2 viewers
    std::vector<uint8_t> bytes;    // written there; empty: the file is cut there
    std::vector<uint32_t> loaded;  // template IDs that survive
};

class DamagedTemplateFile : public ::testing::TestWithParam<Broken> {};

TEST_P(DamagedTemplateFile, KeepsTheWholeTemplates) {
    const std::vector templates{layout(1, 2), layout(2, 1), layout(3, 2)};
    auto file = encoded(templates);
    const auto& [name, offset, bytes, loaded] = GetParam();
    // Empty bytes mean a cut at the offset; otherwise they replace what is there and the file
    // keeps its size.
    if (bytes.empty())
        file.resize(offset);
    else
        std::memcpy(file.data() + offset, bytes.data(), bytes.size());
    std::vector<uint32_t> got;
    for (const auto& t : decodeSplitsTemplates(file, "damaged", testLog())) {
        got.push_back(t.TemplateID_u32);
        // The IDs run from 1 to 3 in order, so ID minus one finds the original to compare with.
        EXPECT_EQ(t, templates[t.TemplateID_u32 - 1]);
    }
    EXPECT_EQ(got, loaded);
}

// The templates start at 0, 184 and 288, and the file ends at 472. These follow the node counts 2,
// 1 and 2 used in the test above.
constexpr size_t kSecond = 24 + 2 * 80;
constexpr size_t kThird = kSecond + 24 + 80;
constexpr size_t kEnd = kThird + 24 + 2 * 80;

// The node count is the only guide to where the next template starts, so a bad count loses
// everything after it. A count of 5 needs 400 bytes where 264 remain. The last row writes an
// infinity into a fraction; the count is still good there, so only the second template is dropped
// and the third loads.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedTemplateFile,
    ::testing::Values(Broken{"Empty", 0, {}, {}}, Broken{"InFirstHead", 10, {}, {}},
                      Broken{"InFirstNode", 24 + 40, {}, {}}, Broken{"AtSecond", kSecond, {}, {1}},
                      Broken{"InSecondHead", kSecond + 23, {}, {1}},
                      Broken{"LastLessOne", kEnd - 1, {}, {1, 2}}, Broken{"Whole", kEnd, {}, {1, 2, 3}},
                      Broken{"SecondCountNegative", kSecond + 4, {0xFF, 0xFF, 0xFF, 0xFF}, {1}},
                      Broken{"SecondCountPastEnd", kSecond + 4, {0x00, 0x00, 0x01, 0x00}, {1}},
                      Broken{"SecondCountOneMore", kSecond + 4, {0x05, 0x00, 0x00, 0x00}, {1}},
                      Broken{"SecondRectNotANumber", kSecond + 24 + 40, {0, 0, 0, 0, 0, 0, 0xF0, 0x7F},
                             {1, 3}}),
    testsupport::RowName{});

}  // namespace
}  // namespace viewers
