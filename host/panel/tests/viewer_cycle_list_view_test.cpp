#include "host/panel/pages/viewer_cycle_list_view.h"

#include <gtest/gtest.h>

#include <QDropEvent>
#include <QMimeData>
#include <QPointer>

#include <climits>

#include "host/panel/kit/drag_start.h"
#include "host/panel/kit/kit_resources.h"
#include "testsupport/widget_app.h"

namespace {
using namespace panel;
using testsupport::clickLeft;
using testsupport::moveHoldingLeft;
using testsupport::pressLeft;
using testsupport::releaseLeft;

struct CycleList : ::testing::Test {
    CycleList() {
        testsupport::widgetApp();
        owner.resize(600, 800);
        list = new TViewerCycleListView(&owner);
        list->resize(600, 800);
    }
    TViewerCycleItem& add() {
        TViewerCycleItem* item = list->Add_ViewItem(560, 158);
        EXPECT_TRUE(item);
        return *item;
    }
    QWidget owner;
    TViewerCycleListView* list;  // a child of owner
};

struct AskedSize {
    const char* name;
    int32_t width, height;
    QSize made;
};
class EntrySize : public CycleList, public ::testing::WithParamInterface<AskedSize> {};

TEST_P(EntrySize, IsRaisedToTheSmallestEntry) {
    const auto [name, width, height, made] = GetParam();
    TViewerCycleItem* item = list->Add_ViewItem(width, height);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->size(), made);
}
INSTANTIATE_TEST_SUITE_P(
    Sizes, EntrySize,
    ::testing::Values(AskedSize{"Small", 300, 80, {420, 110}}, AskedSize{"JustUnder", 419, 109, {420, 110}},
                      AskedSize{"Smallest", 420, 110, {420, 110}}, AskedSize{"JustOver", 421, 111, {421, 111}},
                      AskedSize{"Negative", INT_MIN, -1, {420, 110}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CycleList, StacksEntriesTwoPixelsApartAndNeedsAParent) {
    TViewerCycleItem& a = add();
    TViewerCycleItem& b = add();
    TViewerCycleItem& c = add();
    EXPECT_EQ(a.pos(), QPoint(0, 0));
    EXPECT_EQ(b.pos(), QPoint(0, 160));
    EXPECT_EQ(c.pos(), QPoint(0, 320));
    list->SetItemIndex_n32p(2);
    ASSERT_TRUE(list->Del_ViewItem(1));
    EXPECT_EQ(list->ItemCount_n32p(), 2);
    EXPECT_EQ(list->Selected(), &c);
    EXPECT_EQ(c.pos(), QPoint(0, 160));
    EXPECT_EQ(c.Index_n32p(), 1);
    for (int32_t outside : {-1, 2, INT_MAX, INT_MIN}) EXPECT_EQ(list->Get_ViewItem(outside), nullptr);
    EXPECT_FALSE(list->Del_ViewItem(2));

    TViewerCycleListView orphan;
    EXPECT_EQ(orphan.Add_ViewItem(420, 110), nullptr);
    EXPECT_EQ(orphan.ItemCount_n32p(), 0);
}

struct Kind {
    uint8_t kind, subKind;
    const char* icon;  // nullptr: the icon before stays
    const char* label;  // nullptr: the label before stays
};
class EntryKind : public CycleList, public ::testing::WithParamInterface<Kind> {};

TEST_P(EntryKind, ShowsItsIconAndName) {
    const Kind k = GetParam();
    TViewerCycleItem& item = add();
    item.SetItemKind_u8p(3);  // a kind with a text of its own, to see what stays
    const QImage before = item.KindIcon().Picture();
    item.SetItemKind_u8p(k.kind);
    item.SetItemSubKind_u8p(k.subKind);
    EXPECT_EQ(item.ItemKind_u8p(), k.kind);
    EXPECT_EQ(item.ItemSubKind_u8p(), k.subKind);
    EXPECT_EQ(item.KindIcon().Picture(), k.icon ? loadResourcePicture(QString::fromLatin1(k.icon)) : before);
    EXPECT_FALSE(item.KindIcon().Picture().isNull());
    EXPECT_EQ(item.KindText(), k.label ? QString::fromLatin1(k.label) : QStringLiteral("PPT"));
}
INSTANTIATE_TEST_SUITE_P(
    Kinds, EntryKind,
    ::testing::Values(Kind{0, 0, "MediaFile_Image_KWX", ""}, Kind{0, 1, "MediaFile_Image_KWX", ""},
                      Kind{1, 0, "PictureFile_Image_KWX", ""}, Kind{2, 0, "Edge_Image_KWX", ""},
                      Kind{2, 1, "IE_Image_KWX", ""}, Kind{2, 255, "IE_Image_KWX", ""},
                      Kind{3, 0, "PPTFile_Image_KWX", "PPT"}, Kind{4, 0, "WORDFile_Image_KWX", "WROD"},
                      Kind{5, 0, "ExcelFile_Image_KWX", "EXCEL"}, Kind{6, 0, "Desktop_Image_KWX", ""},
                      Kind{7, 0, "VideoDevice_Image_KWX", ""}, Kind{8, 0, nullptr, nullptr},
                      Kind{255, 1, nullptr, nullptr}));

TEST_F(CycleList, ANewEntryIsAMediaFileOfTenSecondsWithSound) {
    TViewerCycleItem& item = add();
    EXPECT_EQ(item.KindIcon().Picture(), loadResourcePicture(QStringLiteral("MediaFile_Image_KWX")));
    EXPECT_EQ(item.PlayTime_u32p(), 10u);
    EXPECT_TRUE(item.Sound_b8p());
    EXPECT_EQ(item.Volume_u8p(), 50);
    EXPECT_EQ(item.PlayTimeText(), QStringLiteral(": 10(s)"));
    item.SetPlayTime_u32p(75);
    EXPECT_EQ(item.PlayTimeText(), QStringLiteral(": 75(s)"));
    item.SetCanModify_b8p(true);
    EXPECT_EQ(item.PlayTimeText(), QStringLiteral("(s)"));
    item.SetPlayTime_u32p(0);  // below the spinner's range
    EXPECT_EQ(item.PlayTime_u32p(), 1u);
    item.SetPlayTime_u32p(UINT32_MAX);
    EXPECT_EQ(item.PlayTime_u32p(), uint32_t(INT_MAX));
}

struct SoundCase {
    const char* name;
    bool editable, soundShown, flips;
};
class SoundSwitch : public CycleList, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(SoundSwitch, FlipsOnlyOnAnEditableEntryShowingIt) {
    const SoundCase s = GetParam();
    TViewerCycleItem& item = add();
    item.SetCanModify_b8p(s.editable);
    item.SetCanSound_b8p(s.soundShown);
    const QImage on = loadResourcePicture(QStringLiteral("Sound_Open_KWX"));
    const QImage off = loadResourcePicture(QStringLiteral("Sound_Close_KWX"));
    ASSERT_NE(on, off);
    clickLeft(item.SoundIcon(), {5, 5});
    EXPECT_EQ(item.Volume_u8p(), s.flips ? 0 : 50);
    EXPECT_EQ(item.Sound_b8p(), !s.flips);
    EXPECT_EQ(item.SoundIcon().Picture(), s.flips ? off : on);
    clickLeft(item.SoundIcon(), {5, 5});
    EXPECT_EQ(item.Volume_u8p(), 50);
    EXPECT_TRUE(item.Sound_b8p());
    EXPECT_EQ(item.SoundIcon().Picture(), on);
    if (!s.flips) return;
    item.SetVolume_u8p(1);  // any volume goes off
    clickLeft(item.SoundIcon(), {5, 5});
    EXPECT_EQ(item.Volume_u8p(), 0);
}
INSTANTIATE_TEST_SUITE_P(Entries, SoundSwitch,
                         ::testing::Values(SoundCase{"ReadOnly", false, true, false},
                                           SoundCase{"EditableWithoutSwitch", true, false, false},
                                           SoundCase{"ReadOnlyWithoutSwitch", false, false, false},
                                           SoundCase{"Editable", true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CountingStarter : DragStarter {
    int starts = 0, finishes = 0;
    QWidget* source = nullptr;
    void StartDrag(QWidget* s, bool) override {
        ++starts;
        source = s;
    }
    void StartDrag(QWidget* s, const QRect&) override { StartDrag(s, false); }
    void Finished() override { ++finishes; }
};

struct DragCase {
    const char* name;
    int answer;  // -1: no handler
    QPoint move;
    bool starts;
};
class DragOut : public CycleList, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragOut, StartsFromTheListBeyondTenPixelsWhenAllowed) {
    const DragCase d = GetParam();
    TViewerCycleItem& item = add();
    CountingStarter starter;
    setDragStarter(&starter);
    int asked = 0, started = 0;
    QWidget* movedSender = nullptr;
    if (d.answer >= 0)
        list->OnStartDraging = [&](TViewerCycleListView&) {
            ++asked;
            return d.answer == 1;
        };
    list->OnStartDrag = [&](TViewerCycleListView&) { ++started; };
    list->OnItemMouseMove = [&](QWidget& s, QMouseEvent&) { movedSender = &s; };
    const QPoint from(30, 30);
    pressLeft(item, from);
    EXPECT_EQ(list->Selected(), &item);
    moveHoldingLeft(item, from + d.move);
    EXPECT_EQ(starter.starts, d.starts ? 1 : 0);
    EXPECT_EQ(started, d.starts ? 1 : 0);
    if (d.starts) {
        EXPECT_EQ(starter.source, list);
    }
    EXPECT_EQ(asked, d.answer >= 0 ? 1 : 0);
    EXPECT_EQ(movedSender, list);
    releaseLeft(item, from + d.move);
    EXPECT_EQ(starter.finishes, d.starts ? 1 : 0);
    setDragStarter(nullptr);
}
INSTANTIATE_TEST_SUITE_P(
    Moves, DragOut,
    ::testing::Values(DragCase{"TenAcross", 1, {10, 0}, false}, DragCase{"TenUp", 1, {0, -10}, false},
                      DragCase{"TenBoth", 1, {10, 10}, false}, DragCase{"ElevenAcross", 1, {11, 0}, true},
                      DragCase{"ElevenUp", 1, {0, -11}, true}, DragCase{"ElevenRefused", 0, {11, 0}, false},
                      DragCase{"ElevenWithoutHandler", -1, {11, 0}, false},
                      DragCase{"FarRefused", 0, {400, 400}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CycleList, NoDragWhenTheListForbidsIt) {
    TViewerCycleItem& item = add();
    CountingStarter starter;
    setDragStarter(&starter);
    list->OnStartDraging = [](TViewerCycleListView&) { return true; };
    list->SetCanDragItem_b8p(false);
    EXPECT_FALSE(item.CanDrag_b8p());
    pressLeft(item, {30, 30});
    moveHoldingLeft(item, {80, 30});
    releaseLeft(item, {80, 30});
    EXPECT_EQ(starter.starts, 0);
    setDragStarter(nullptr);
}

// As the window system delivers a drop: the widget that takes the drag's
// entry is the one the drop goes to.
void dropAt(QWidget& target, QPoint at) {
    QMimeData data;
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &drop);
}
void drop(QWidget& entry) { dropAt(entry, {20, 20}); }
void dropOnEmptyPart(TViewerCycleListView& list) { dropAt(*list.viewport(), {20, 700}); }

TEST_F(CycleList, DropsReachTheHandlerPerEntryAndOnTheEmptyPartAsTheList) {
    TViewerCycleItem& closed = add();
    TViewerCycleItem& open = add();
    open.SetCanDrop_b8p(true);
    std::vector<QWidget*> senders;
    dropOnEmptyPart(*list);
    drop(open);
    EXPECT_TRUE(senders.empty()) << "no handler yet";
    list->SetOnDragDrop([&](QWidget& s, QWidget*) { senders.push_back(&s); });
    drop(closed);
    EXPECT_TRUE(senders.empty());
    drop(open);
    dropOnEmptyPart(*list);
    EXPECT_EQ(senders, (std::vector<QWidget*>{&open, list}));
    list->SetOnDragDrop(nullptr);
    dropOnEmptyPart(*list);
    drop(open);
    EXPECT_EQ(senders.size(), 2u);
}

// Whether a drag moving over the entry may drop there.
bool dropAllowedOver(QWidget& entry) {
    QMimeData data;
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&entry, &enter);
    QDragMoveEvent over(QPoint(22, 22), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&entry, &over);
    QDragLeaveEvent leave;
    QApplication::sendEvent(&entry, &leave);
    return over.isAccepted() && over.dropAction() != Qt::IgnoreAction;
}

TEST_F(CycleList, AnEntryTakesADragOnlyWhenOpenAndTheHandlerAgrees) {
    TViewerCycleItem& open = add();
    open.SetCanDrop_b8p(true);
    int drops = 0;
    list->SetOnDragDrop([&](QWidget&, QWidget*) { ++drops; });
    EXPECT_TRUE(dropAllowedOver(open)) << "no drag-over handler: drops are welcome";
    bool answer = false;
    list->SetOnDragOver([&](QWidget&, QWidget*, bool& accept) { accept = answer; });
    EXPECT_FALSE(dropAllowedOver(open));
    answer = true;
    EXPECT_TRUE(dropAllowedOver(open));
    open.SetCanDrop_b8p(false);
    EXPECT_FALSE(dropAllowedOver(open));
    EXPECT_EQ(drops, 0);
}

TEST_F(CycleList, ClearingFreesEveryEntryAtOnce) {
    QPointer<TViewerCycleItem> a = &add();
    QPointer<TViewerCycleItem> b = &add();
    list->SetItemIndex_n32p(1);
    list->Clear_ViewItem();
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(b.isNull());
    EXPECT_EQ(list->ItemIndex_n32p(), -1);
    EXPECT_EQ(list->ItemCount_n32p(), 0);
    EXPECT_EQ(add().pos(), QPoint(0, 0));
}

}  // namespace
