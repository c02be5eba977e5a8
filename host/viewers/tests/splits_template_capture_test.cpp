// Saving the wall's current layout as a split template.
#include <gtest/gtest.h>

#include "host/core/start/host_paths.h"
#include "host/viewers/splits/splits_template_capture.h"
#include "host/viewers/tests/viewer_rig.h"
#include "testsupport/scratch.h"

namespace viewers {
namespace {

using testing::WallRig;
using testing::gridLayout;

// The wall has to be split before anything is saved. Two saves then go into one file under ids 41
// and 42, and both must load back in that order, so a save appends to the file instead of
// replacing it.
TEST(SplitsTemplateCapture, SavesEveryViewerInListOrder) {
    WallRig rig(gridLayout(2, 1));
    rig.face().Do_SplitWindow(true, 2, 2);
    ASSERT_EQ(rig.viewers().size(), 4u);
    testsupport::ScratchDir dir;
    const auto file = hostpaths::splitTemplateFile(dir.path());

    ASSERT_TRUE(CreateSplitsTemplate(rig.face(), rig.background(), file, 41));
    ASSERT_TRUE(CreateSplitsTemplate(rig.face(), rig.background(), file, 42));
    const auto loaded = LoadTemplates(file);
    ASSERT_EQ(loaded.size(), 2u);
    const auto& t = loaded[0];
    EXPECT_EQ(t.TemplateID_u32, 41u);
    EXPECT_EQ(loaded[1].TemplateID_u32, 42u);
    const TRect area = rig.background().MaxBoundsRect_rp();
    // The width is cast to double first, because integer division would drop the fraction of the
    // ratio.
    EXPECT_DOUBLE_EQ(t.WHScal_f64, double(area.Width()) / area.Height());
    ASSERT_EQ(t.Splits.size(), 4u);
    // Entries are matched to viewers by position, so a template that held the right viewers in
    // another order would fail here.
    for (size_t i = 0; i < 4; ++i) {
        const auto* v = rig.viewers()[i];
        EXPECT_EQ(t.Splits[i].ID_u64, v->ID_u64p()) << i;
        EXPECT_EQ(t.Splits[i].ParentID_u64, v->ParentID_u64p()) << i;
        EXPECT_EQ(t.Splits[i].ManualCreate_b8, v->ManualCreate_b8p()) << i;
        EXPECT_EQ(t.Splits[i].FRect_r, v->FRect_Split_rp()) << i;
    }
}

TEST(SplitsTemplateCapture, NothingWithoutViewers) {
    WallRig rig(gridLayout(1, 1));
    // An emptied wall makes the save return false, and it must leave no file behind, not even an
    // empty one.
    rig.face().FreeAllViewers();
    testsupport::ScratchDir dir;
    const auto file = hostpaths::splitTemplateFile(dir.path());
    EXPECT_FALSE(CreateSplitsTemplate(rig.face(), rig.background(), file, 1));
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace viewers
