/*
 * Checks the list item that shows one host: its label, error hint, off-line sign, buttons,
 * background picture and preview. Mouse events are sent to whichever child widget lies under a
 * point, and the callbacks on the item must report them together with the item. Preview pictures
 * are offered from another thread through the sink that the item puts into its host record, and
 * they are drawn only when the main thread delivers posted events. A widget application has to
 * exist before an item is made, so the tests begin with widgetApp.
 */
#include "console/multi/zrpw_view_item.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWheelEvent>

#include <memory>
#include <thread>

#include "console/controls/skin.h"
#include "console/controls/tests/item_events_check.h"
#include "host/panel/kit/button.h"
#include "host/panel/kit/image.h"
#include "host/panel/kit/label.h"
#include "testsupport/widget_app.h"

namespace {

using console::TZRPWViewItem;

// Id, name and address are fixed, so the expected labels can be written out in full. The area is
// given as left, top, right and bottom edges: {100, 0, 100, 1080} has a width of 0.
console::PZRPWInfo record(bool loggedIn, common::TRect area, bool online = false) {
    auto r = std::make_shared<console::RZRPWInfo>();
    r->Head_r.ID_u64 = 5;
    r->Name_pc16 = u"North";
    r->Addr_pc16 = u"10.0.0.5";
    r->Logined_b8 = loggedIn;
    r->Head_r.WorkArea_r = area;
    r->Online_b8 = online;
    return r;
}

struct LabelCase {
    const char* name;
    console::PZRPWInfo record;
    QString label;
};

TEST(HostItem, TheLabelTable) {
    testsupport::widgetApp();
    const LabelCase rows[] = {
        {"logged in with a work area", record(true, {0, 0, 1920, 1080}), "North   10.0.0.5   1920x1080"},
        {"logged in with zero width", record(true, {100, 0, 100, 1080}), "North   10.0.0.5"},
        {"logged in with negative height", record(true, {0, 50, 1920, 0}), "North   10.0.0.5"},
        {"logged out", record(false, {0, 0, 1920, 1080}), "North   10.0.0.5"},
        {"no record", nullptr, ""},
    };
    for (const auto& row : rows) {
        TZRPWViewItem item(nullptr, 480, 240);
        // Set before the record so that the checks below show the new record clearing it.
        item.SetErroHint_s16p("refused");
        item.SetZRPWInfo_prp(row.record);
        EXPECT_EQ(item.Name_s16p(), row.label) << row.name;
        EXPECT_TRUE(item.ErroHint_s16p().isEmpty()) << row.name;
        EXPECT_TRUE(item.ErroHint_Label_tp()->isHidden()) << row.name;
        // The rows leave online at false, so the sign must show, even for the row without a
        // record.
        EXPECT_FALSE(item.StateSign_Image_tp()->isHidden()) << row.name << ": off line";
        EXPECT_EQ(item.ZRPWInfo_prp(), row.record);
    }
    TZRPWViewItem item(nullptr, 480, 240);
    item.SetZRPWInfo_prp(record(true, {0, 0, 1920, 1080}, true));
    EXPECT_TRUE(item.StateSign_Image_tp()->isHidden()) << "an on-line host shows no sign";
}

TEST(HostItem, AnEmptyHintHidesTheSignUntilTheNextRecord) {
    testsupport::widgetApp();
    TZRPWViewItem item(nullptr, 480, 240);
    // The same record is set twice in this test; setting it again must bring the sign back
    // although nothing in the record has changed.
    const auto offLine = record(false, {});
    item.SetZRPWInfo_prp(offLine);
    ASSERT_FALSE(item.StateSign_Image_tp()->isHidden());
    item.SetErroHint_s16p("login refused");
    EXPECT_FALSE(item.StateSign_Image_tp()->isHidden());
    EXPECT_FALSE(item.ErroHint_Label_tp()->isHidden());
    EXPECT_EQ(item.ErroHint_s16p(), "login refused");
    item.SetErroHint_s16p("");
    EXPECT_TRUE(item.StateSign_Image_tp()->isHidden()) << "even for a host off line";
    EXPECT_TRUE(item.ErroHint_Label_tp()->isHidden());
    item.SetZRPWInfo_prp(offLine);
    EXPECT_FALSE(item.StateSign_Image_tp()->isHidden());
}

TEST(HostItem, ScreenButtonsShowAndPCButtonsWait) {
    testsupport::widgetApp();
    TZRPWViewItem item(nullptr, 480, 240);
    // The PC buttons exist but stay hidden, and they lie where the screen buttons are, so showing
    // both pairs would make them overlap.
    for (auto tag : {TZRPWViewItem::kStartupPC, TZRPWViewItem::kShutdownPC}) EXPECT_TRUE(item.Button_tp(tag)->isHidden());
    for (auto tag : {TZRPWViewItem::kStartupScreens, TZRPWViewItem::kShutdownScreens})
        EXPECT_FALSE(item.Button_tp(tag)->isHidden());
    // The item is 480 wide: 370 + 100 = 470 leaves a margin of 10 on the right.
    EXPECT_EQ(item.Button_tp(TZRPWViewItem::kStartupScreens)->geometry(), QRect(370, 9, 100, 32));
    EXPECT_EQ(item.Button_tp(TZRPWViewItem::kShutdownScreens)->geometry(), QRect(370, 49, 100, 32));
    EXPECT_EQ(item.Button_tp(TZRPWViewItem::kStartupPC)->geometry(), item.Button_tp(TZRPWViewItem::kStartupScreens)->geometry());
    // ButtonTag is the way back from a button to its tag, tried for the tags 0 to 3.
    for (int tag = 0; tag < 4; ++tag) EXPECT_EQ(item.ButtonTag(*item.Button_tp(static_cast<TZRPWViewItem::EButtonTag>(tag))), tag);
    EXPECT_EQ(item.PlayView_Panel_tp()->geometry(), QRect(8, 8, 354, 200));
    // The sign's position counts from the picture panel, hence the comparison with a rectangle at
    // 0, 0 and not at the panel's 8, 8.
    const QRect sign = item.StateSign_Image_tp()->geometry();
    EXPECT_EQ(sign.center(), QRect(0, 0, 354, 200).center()) << "the sign sits in the middle of the picture";
}

// What the callbacks reported. Assigning {} clears it between parts while the callbacks stay
// hooked to the same object.
struct Seen {
    int clicks = 0, downs = 0, ups = 0, doubles = 0, wheels = 0;
    TZRPWViewItem* sender = nullptr;
    panel::TButton* button = nullptr;
};

// The callbacks keep references to seen, so it has to outlive their use by the item.
void watch(TZRPWViewItem& item, Seen& seen) {
    item.OnClick_fm = [&](TZRPWViewItem& s) { ++seen.clicks; seen.sender = &s; };
    item.OnMouseDown_fm = [&](TZRPWViewItem& s, QMouseEvent&) { ++seen.downs; seen.sender = &s; };
    item.OnMouseUp_fm = [&](TZRPWViewItem& s, QMouseEvent&) { ++seen.ups; seen.sender = &s; };
    item.OnDblClick_fm = [&](TZRPWViewItem& s) { ++seen.doubles; seen.sender = &s; };
    item.OnMouseWheel_fm = [&](TZRPWViewItem& s, QWheelEvent&) { ++seen.wheels; seen.sender = &s; };
    item.OnButtonClick_fm = [&](panel::TButton& b, TZRPWViewItem& s) { seen.button = &b; seen.sender = &s; };
}

// Where the window system would deliver a press at that point of the item.
std::pair<QWidget*, QPoint> receiverAt(TZRPWViewItem& item, QPoint at) {
    // childAt passes over hidden widgets and gives null where the item itself is hit; the point is
    // then already in the receiver's coordinates.
    QWidget* w = item.childAt(at);
    if (!w) return {&item, at};
    return {w, w->mapFrom(&item, at)};
}

TEST(HostItem, EveryPartsMouseReachesTheOwnerWithTheItem) {
    testsupport::widgetApp();
    TZRPWViewItem item(nullptr, 480, 240);
    item.SetZRPWInfo_prp(record(true, {0, 0, 1920, 1080}));
    item.SetErroHint_s16p("refused");
    // Shown first, and with a hint and an off-line record, so that the sign and the hint can be
    // found under the pointer.
    item.show();
    Seen seen;
    watch(item, seen);
    const struct {
        const char* name;
        QWidget* part;
    } parts[] = {
        {"background", item.BG_Image_tp()},   {"picture", item.PlayView_Panel_tp()},
        {"sign", item.StateSign_Image_tp()},  {"hint", item.ErroHint_Label_tp()},
        {"name", item.Name_Label_tp()},
    };
    for (const auto& p : parts) {
        QPoint at = p.part->mapTo(&item, p.part->rect().center());
        // The picture ends at x 361 and the buttons at 469, so this point near the corner meets
        // the background.
        if (p.part == item.BG_Image_tp()) at = QPoint(475, 235);  // not under any other part
        // The panel's own centre is covered by the sign, so a point near its upper left is used.
        if (p.part == item.PlayView_Panel_tp()) at = QPoint(20, 20);
        seen = {};
        auto [target, local] = receiverAt(item, at);
        testsupport::clickLeft(*target, local);
        EXPECT_EQ(seen.downs, 1) << p.name;
        EXPECT_EQ(seen.ups, 1) << p.name;
        EXPECT_EQ(seen.clicks, 1) << p.name;
        EXPECT_EQ(seen.sender, &item) << p.name;
        // Sent by itself, after the click counts have been checked, so it can't disturb them.
        testsupport::sendMouse(*target, QEvent::MouseButtonDblClick, local, Qt::LeftButton, Qt::LeftButton);
        EXPECT_EQ(seen.doubles, 1) << p.name;
        // An angle of 120 is one notch of a usual wheel.
        QWheelEvent wheel(QPointF(local), QPointF(target->mapToGlobal(local)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
        EXPECT_EQ(seen.wheels, 1) << p.name;
        EXPECT_EQ(seen.button, nullptr) << p.name;
    }
    for (auto tag : {TZRPWViewItem::kStartupScreens, TZRPWViewItem::kShutdownScreens}) {
        seen = {};
        auto* button = item.Button_tp(tag);
        // Also proves that nothing lies on top of the button: the widget found at its centre must
        // be the button itself.
        auto [target, local] = receiverAt(item, button->geometry().center());
        ASSERT_EQ(target, button);
        testsupport::clickLeft(*target, local);
        EXPECT_EQ(seen.button, button);
        EXPECT_EQ(seen.sender, &item);
        EXPECT_EQ(seen.clicks, 0) << "a button's click is the button's";
    }
}

TEST(HostItem, SelectionAndHoverChangeTheFace) {
    testsupport::widgetApp();
    TZRPWViewItem item(nullptr, 480, 240);
    // Reads the picture anew at each call, so the same lambda serves before and after a change.
    const auto face = [&] { return item.BG_Image_tp()->Picture(); };
    EXPECT_EQ(face(), console::skinPicture("ZRPWItemBG_1"));
    item.SetSelected_b8p(true);
    EXPECT_EQ(face(), console::skinPicture("ZRPWItemBG_3"));
    item.SetSelected_b8p(false);
    EXPECT_EQ(face(), console::skinPicture("ZRPWItemBG_1"));
    EXPECT_FALSE(item.StateSign_Image_tp()->Picture().isNull()) << "the off-line sign is missing";
}

TEST(HostItem, MouseHoverResizeAndDragReachTheOwnerWithTheItem) {
    testsupport::widgetApp();
    TZRPWViewItem item(nullptr, 480, 240);
    // The point lies right of the picture panel and below the buttons, so the events meet the
    // background. The pictures are, in order, the plain, the hovered and the selected one.
    console_test::expectItemEvents(
        item, QPoint(420, 200), [&] { return item.BG_Image_tp()->Picture(); }, console::skinPicture("ZRPWItemBG_1"),
        console::skinPicture("ZRPWItemBG_2"), console::skinPicture("ZRPWItemBG_3"));
}

TEST(HostItem, ThePictureSinkFillsThePicturePanel) {
    testsupport::widgetApp();
    TZRPWViewItem item(nullptr, 480, 240);
    item.SetZRPWInfo_prp(record(true, {0, 0, 1920, 1080}, true));
    // Far smaller than the panel, so the frame has to be enlarged from 64x36 to 354x200. One
    // colour throughout keeps the expected pixels independent of how it is scaled.
    QImage frame(64, 36, QImage::Format_RGB32);
    frame.fill(QColor(0xd0, 0x20, 0x20));
    item.ShowPicture(frame);
    const QImage shown = item.PlayView_Panel_tp()->grab().toImage();
    ASSERT_EQ(shown.size(), QSize(354, 200));
    // One point in the middle and two near opposite corners show that the picture reaches across
    // the panel.
    for (QPoint p : {QPoint(10, 10), QPoint(177, 100), QPoint(340, 190)})
        EXPECT_EQ(QColor(shown.pixel(p)), QColor(0xd0, 0x20, 0x20)) << p.x() << "," << p.y();
}

QImage filled(QColor c) {
    QImage frame(64, 36, QImage::Format_BGR888);
    frame.fill(c);
    return frame;
}

// The thread is joined before the function returns, so the main thread delivers no events while
// the pictures come in. The sink is loaded again for each picture, and a record without one is
// passed over.
void offerFromAnotherThread(const console::PZRPWInfo& r, const std::vector<QImage>& pictures) {
    std::thread player([&] {
        for (const QImage& p : pictures)
            if (auto sink = r->SubStream_r.PictureSink_t.load()) (*sink)(p);
    });
    player.join();
}

TEST(HostItem, TheRecordsSinkBringsTheNewestPictureOverFromThePlayThread) {
    testsupport::widgetApp();
    auto r = record(true, {0, 0, 1920, 1080}, true);
    TZRPWViewItem item(nullptr, 480, 240);
    item.SetZRPWInfo_prp(r);
    // Setting the record on the item is what puts the sink there.
    ASSERT_TRUE(r->SubStream_r.PictureSink_t.load());
    // The main thread is held back while three pictures come: the last one is shown.
    offerFromAnotherThread(r, {filled(Qt::red), filled(Qt::green), filled(QColor(0x20, 0x30, 0xd0))});
    EXPECT_TRUE(item.Picture().isNull()) << "drawn off the main thread";
    // Delivery happens here on the main thread, and of red, green and blue only the last may be
    // seen.
    QCoreApplication::sendPostedEvents();
    const QImage shown = item.PlayView_Panel_tp()->grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(177, 100)), QColor(0x20, 0x30, 0xd0));

    // Another record: the old one no longer reaches this item.
    auto other = record(true, {0, 0, 1920, 1080}, true);
    item.SetZRPWInfo_prp(other);
    // Without this the old host's pictures would go on appearing under the new host's name.
    EXPECT_FALSE(r->SubStream_r.PictureSink_t.load());
    EXPECT_TRUE(other->SubStream_r.PictureSink_t.load());
}

TEST(HostItem, APictureOnItsWayToAnItemThatWentIsDropped) {
    testsupport::widgetApp();
    auto r = record(true, {0, 0, 1920, 1080}, true);
    auto item = std::make_unique<TZRPWViewItem>(nullptr, 480, 240);
    item->SetZRPWInfo_prp(r);
    // Held by the test so that the sink can still be called after the record has let go of it.
    auto sink = r->SubStream_r.PictureSink_t.load();
    ASSERT_TRUE(sink);
    // This picture is posted but not delivered, so it is still under way when the item is
    // destroyed.
    offerFromAnotherThread(r, {filled(Qt::red)});
    item.reset();
    EXPECT_FALSE(r->SubStream_r.PictureSink_t.load()) << "the record still names the item";
    // A play thread that took the sink before the item went.
    (*sink)(filled(Qt::green));
    // Both late pictures meet their end here: the test passes if delivering what is queued doesn't
    // touch the destroyed item.
    QCoreApplication::sendPostedEvents();
}

TEST(HostItem, ThePicturePanelsCornersAreCutOnceTheItemHasAParent) {
    testsupport::widgetApp();
    QWidget list;
    TZRPWViewItem item(nullptr, 480, 240);
    EXPECT_FALSE(item.PlayView_Panel_tp()->CutCorner_b8p());
    // The cut is made when a parent is set; an item made without one has whole corners.
    item.SetParent(&list);
    EXPECT_TRUE(item.PlayView_Panel_tp()->CutCorner_b8p());
    EXPECT_EQ(item.PlayView_Panel_tp()->CutCorner_X_n32p, 5);
    EXPECT_EQ(item.PlayView_Panel_tp()->CutCorner_Y_n32p, 5);
    item.SetParent(nullptr);
}

TEST(HostItem, LockIsTheTilesLock) {
    testsupport::widgetApp();
    TZRPWViewItem item(nullptr, 480, 240);
    EXPECT_FALSE(item.Locked_b8p());
    item.Lock();
    // Read through the tile lock to show that the item keeps no second state of its own.
    EXPECT_TRUE(item.TileLock_r().Locked_b8p());
    item.Unlock();
    EXPECT_FALSE(item.Locked_b8p());
}

}  // namespace
