// The pointer overlay's choices apart from its window: the shape table, the
// teaching messages, where each picture sits, the pictures' cut, and the
// resting-pointer check on an injected clock.
#include <gtest/gtest.h>

#include "players/small/pointerhalo/halo_logic.h"
#include "testsupport/row_name.h"

namespace pointerhalo {
namespace {

// Slot i is taught the atom 100 + i.
THaloLogic taught() {
    THaloLogic logic;
    // The atom is passed first and the slot second. Slot 9, for instance, is taught 109, so a test
    // can name a slot by adding 100 to it.
    for (int64_t i = 0; i < 30; ++i) logic.Message(100 + i, i);
    return logic;
}

// One row: the slot whose taught atom is looked up, and the shape that atom must give. Several
// slots may share a shape, as 0, 7 and 18 share the hourglass.
struct ShapeCase {
    const char* name;
    size_t slot;
    EHaloShape shape;
};
class ShapeTable : public ::testing::TestWithParam<ShapeCase> {};
TEST_P(ShapeTable, SlotGivesItsShape) {
    // The lookup goes from atom to shape, not from slot to shape: for slot 21 it is asked for 121
    // and has to find that atom in the table.
    EXPECT_EQ(shapeFor(taught().table(), 100 + static_cast<uint32_t>(GetParam().slot)), GetParam().shape);
}
INSTANTIATE_TEST_SUITE_P(
    Slots, ShapeTable,
    ::testing::Values(ShapeCase{"PtzUp", 21, EHaloShape::PTZ_Up}, ShapeCase{"PtzUp2", 22, EHaloShape::PTZ_Up},
                      ShapeCase{"PtzLeft", 26, EHaloShape::PTZ_Left}, ShapeCase{"PtzRight", 27, EHaloShape::PTZ_Right},
                      ShapeCase{"PtzDown", 24, EHaloShape::PTZ_Down}, ShapeCase{"Magnifier", 29, EHaloShape::Magnifier},
                      ShapeCase{"AppStart", 0, EHaloShape::HourGlass}, ShapeCase{"Wait", 7, EHaloShape::HourGlass},
                      ShapeCase{"SqlWait", 18, EHaloShape::HourGlass}, ShapeCase{"IBeam", 9, EHaloShape::IBeam},
                      ShapeCase{"Cross", 2, EHaloShape::Cross}, ShapeCase{"SizeNWSE", 16, EHaloShape::SizeNWSE},
                      ShapeCase{"SizeNESW", 14, EHaloShape::SizeNESW}, ShapeCase{"SizeWE", 17, EHaloShape::SizeWE},
                      ShapeCase{"SizeNS", 15, EHaloShape::SizeNS}, ShapeCase{"SizeAll", 13, EHaloShape::SizeAll},
                      ShapeCase{"No", 11, EHaloShape::NO}, ShapeCase{"Drag", 4, EHaloShape::Drag},
                      ShapeCase{"MultiDrag", 10, EHaloShape::Drag}, ShapeCase{"HSplit", 8, EHaloShape::HSplit},
                      ShapeCase{"VSplit", 20, EHaloShape::VSplit}, ShapeCase{"Arrow", 1, EHaloShape::Arrow},
                      ShapeCase{"Hand", 5, EHaloShape::Arrow}, ShapeCase{"NoDrop", 12, EHaloShape::Arrow},
                      ShapeCase{"UpArrow", 19, EHaloShape::Arrow}),
    testsupport::RowName());

TEST(ShapeTable, FirstMatchWinsAndUntaughtSlotsNeverMatch) {
    // Value-initialised, so each slot that is not taught holds 0. The lookup of atom 0 below
    // depends on this.
    CursorTable t{};
    // Slot 8 alone would give HSplit and slot 17 SizeWE. Expecting SizeWE shows that 17 is asked
    // before 8, so the order of the checks is not the order of the slots.
    t[8] = t[17] = 7;  // the host teaches one name for both
    EXPECT_EQ(shapeFor(t, 7), EHaloShape::SizeWE);
    EXPECT_EQ(shapeFor(t, 0), EHaloShape::Arrow) << "a cursor without a name is not slot 21's zero";
    EXPECT_EQ(shapeFor(t, 99), EHaloShape::Arrow);
}

TEST(Teaching, SlotThirtyAndAboveChangeNothing) {
    THaloLogic logic = taught();
    // A copy, so that the whole table can be compared after the refused slots, not just one entry.
    const CursorTable before = logic.table();
    // Sets the size to a known 1 before the refused slots, so that a stray write to it would show
    // as well.
    logic.Message(1, kSizeOrder);
    for (int64_t slot : {30, 31, 1000}) EXPECT_EQ(logic.Message(555, slot), THaloLogic::EOrder::None);
    EXPECT_EQ(logic.table(), before);
    EXPECT_EQ(logic.cursorSize(), 1u);
    // Slot 29 is the last one that can be taught. With the refused 30 above, it pins both sides of
    // the limit.
    logic.Message(555, 29);
    EXPECT_EQ(logic.table()[29], 555u);
}

TEST(Teaching, OrdersByTheirParameters) {
    THaloLogic logic;
    EXPECT_EQ(logic.Message(kVisibilityOrder, kHideOrder), THaloLogic::EOrder::Hide);
    EXPECT_FALSE(logic.visible());
    EXPECT_EQ(logic.Message(kVisibilityOrder, kShowOrder), THaloLogic::EOrder::Show);
    EXPECT_TRUE(logic.visible());
    EXPECT_EQ(logic.Message(2, kSizeOrder), THaloLogic::EOrder::SizeChanged);
    EXPECT_EQ(logic.cursorSize(), 2u);
    // The parameter -1 ends the teaching, and its answer tells the caller to start following the
    // pointer.
    EXPECT_EQ(logic.Message(0, -1), THaloLogic::EOrder::StartTimer);
    // The second parameter is the one that hid the picture above. With 5 instead of
    // kVisibilityOrder in front of it, it must hide nothing, so visible() stays true.
    EXPECT_EQ(logic.Message(5, kHideOrder), THaloLogic::EOrder::None) << "started once; not the visibility order";
    EXPECT_TRUE(logic.visible());
}

// One row: a shape, the size as the host orders it, and the offset expected. The side in pixels is
// not given here but comes from pictureSide(size).
struct PlaceCase {
    const char* name;
    EHaloShape shape;
    uint32_t size;
    int dx, dy;  // of the picture's top-left from the pointer
};
class Placement : public ::testing::TestWithParam<PlaceCase> {};
TEST_P(Placement, SitsAtItsOffset) {
    const auto c = GetParam();
    // The pointer stands at 500, 400. For PtzRight at size 1 the offset of -48, -24 puts the
    // top-left at 452, 376.
    EXPECT_EQ(placeHalo(c.shape, false, 500, 400, pictureSide(c.size), c.size), (HaloPoint{500 + c.dx, 400 + c.dy}));
}
// At size 1 a picture is 48 pixels wide. A centred one sits 24 back both ways, while the PTZ
// arrows touch the pointer with the middle of one edge: top for up, left for left, right for
// right, bottom for down. The magnifier has offsets of its own, -20, -30 and -40, and size 7 is
// placed as a large one.
INSTANTIATE_TEST_SUITE_P(
    Shapes, Placement,
    ::testing::Values(PlaceCase{"PtzUp", EHaloShape::PTZ_Up, 1, -24, 0},
                      PlaceCase{"PtzLeft", EHaloShape::PTZ_Left, 1, 0, -24},
                      PlaceCase{"PtzRight", EHaloShape::PTZ_Right, 1, -48, -24},
                      PlaceCase{"PtzDown", EHaloShape::PTZ_Down, 1, -24, -48},
                      PlaceCase{"MagnifierSmall", EHaloShape::Magnifier, 0, -20, -20},
                      PlaceCase{"MagnifierMiddle", EHaloShape::Magnifier, 1, -30, -30},
                      PlaceCase{"MagnifierLarge", EHaloShape::Magnifier, 7, -40, -40},
                      PlaceCase{"IBeamCentred", EHaloShape::IBeam, 1, -24, -24},
                      PlaceCase{"HourGlassCentredLarge", EHaloShape::HourGlass, 2, -32, -32}),
    testsupport::RowName());

TEST(Following, PicksThePictureOnceAndRaisesEverySixthTick) {
    THaloLogic logic = taught();
    logic.Message(1, kSizeOrder);
    // Atom 109 is slot 9, the I-beam. It is centred, so the pointer at 300, 200 puts its top-left
    // at 300 - 24 = 276 and 200 - 24 = 176.
    auto first = logic.Tick(300, 200, 109);
    ASSERT_TRUE(first.newPicture);
    EXPECT_EQ(*first.newPicture, EHaloShape::IBeam);
    EXPECT_EQ(first.at, (HaloPoint{276, 176}));
    // The first step counts too: it and the eleven in the loop make twelve, and one raise in six
    // gives the 2 expected below.
    int raised = first.raise;
    for (int i = 1; i < 12; ++i) {
        // The pointer has moved but the cursor has not changed: the position follows, and no new
        // picture is handed out.
        const auto step = logic.Tick(310, 200, 109);
        EXPECT_FALSE(step.newPicture) << i;
        EXPECT_EQ(step.at, (HaloPoint{286, 176}));
        raised += step.raise;
    }
    EXPECT_EQ(raised, 2);
    // An unknown cursor shows the arrow with its tip at the pointer.
    const auto unknown = logic.Tick(50, 60, 9999);
    ASSERT_TRUE(unknown.newPicture);
    EXPECT_EQ(*unknown.newPicture, EHaloShape::Arrow);
    EXPECT_EQ(unknown.at, (HaloPoint{50, 60}));
    // A size order has the next step pick the picture again.
    logic.Message(2, kSizeOrder);
    // Atom 101 is slot 1, which gives the arrow again, as the unknown cursor did. The shape alone
    // is therefore no reason for a new picture; the size order is.
    EXPECT_TRUE(logic.Tick(50, 60, 101).newPicture);
}

TEST(Following, TheWaitCursorSitsAtThePointerForOneStep) {
    THaloLogic logic = taught();
    logic.Message(1, kSizeOrder);
    // Atom 100 is slot 0, an hourglass. Its first step has no offset, and the second one centres
    // it, 24 pixels back both ways.
    EXPECT_EQ(logic.Tick(300, 200, 100).at, (HaloPoint{300, 200}));
    EXPECT_EQ(logic.Tick(300, 200, 100).at, (HaloPoint{276, 176}));
}

// The 1000 ms check, driven by the test's own clock.
TEST(Resting, HidesAfterElevenStillSecondsAndShowsOnMovement) {
    THaloLogic logic;
    // The first look does not count as a still second. Ten more at the same place still give Stay,
    // and the eleventh gives Hide.
    EXPECT_EQ(logic.SecondTick(10, 10), THaloLogic::EIdle::Stay);
    for (int second = 1; second <= 10; ++second) EXPECT_EQ(logic.SecondTick(10, 10), THaloLogic::EIdle::Stay) << second;
    EXPECT_EQ(logic.SecondTick(10, 10), THaloLogic::EIdle::Hide);
    EXPECT_FALSE(logic.visible());
    // Hide is reported once, at the change. While the pointer goes on resting, the answer is Stay,
    // not Hide again.
    for (int second = 0; second < 30; ++second) EXPECT_EQ(logic.SecondTick(10, 10), THaloLogic::EIdle::Stay);
    // One pixel along one axis is movement enough. The step after it also moves, but gives Stay
    // because the picture is already visible.
    EXPECT_EQ(logic.SecondTick(11, 10), THaloLogic::EIdle::Show);
    EXPECT_TRUE(logic.visible());
    EXPECT_EQ(logic.SecondTick(12, 10), THaloLogic::EIdle::Stay);
}

TEST(Pictures, TheCutCoversExactlyTheDrawnPixels) {
    // Shapes are walked by number from 0 up to Drag, so a shape numbered after Drag would not be
    // covered by this loop.
    for (int shape = 0; shape <= static_cast<int>(EHaloShape::Drag); ++shape)
        for (uint32_t size : {0u, 1u, 2u}) {
            const QImage picture = haloPicture(static_cast<EHaloShape>(shape), size);
            ASSERT_EQ(picture.width(), pictureSide(size));
            // A count for each pixel rather than a flag: rectangles that overlap would leave a 2
            // and fail, just as a gap would leave a 0.
            std::vector<int> covered(size_t(picture.width() * picture.height()));
            for (const auto& r : drawnRects(picture))
                for (int y = r.y; y < r.y + r.height; ++y)
                    for (int x = r.x; x < r.x + r.width; ++x) ++covered[size_t(y * picture.width() + x)];
            int drawn = 0, key = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x) {
                    // Opaque white is the key colour. Such pixels belong to no rectangle, and
                    // every other pixel must lie in exactly one.
                    const bool isKey = picture.pixel(x, y) == 0xFFFFFFFF;
                    (isKey ? key : drawn) += 1;
                    ASSERT_EQ(covered[size_t(y * picture.width() + x)], isKey ? 0 : 1)
                        << "shape " << shape << " size " << size << " at " << x << "," << y;
                }
            // Without these two, a picture entirely in the key colour, or one with none of it,
            // could pass the comparison above.
            EXPECT_GT(drawn, 0);
            EXPECT_GT(key, 0);
        }
}

}  // namespace
}  // namespace pointerhalo
