#include <gtest/gtest.h>

#include <QImage>

#include <vector>

#include "console/controls/png_button.h"
#include "console/controls/skin.h"
#include "console/controls/tests/item_events_check.h"
#include "console/controls/view_item_base.h"
#include "host/panel/kit/image.h"
#include "host/panel/kit/label.h"
#include "testsupport/widget_app.h"

namespace console {
namespace {

QImage filled(int w, int h, QColor c) {
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    out.fill(c);
    return out;
}

TEST(Overlay, CentredAndShiftedDown) {
    const QImage got = overlaidPicture(filled(10, 10, Qt::blue), filled(2, 2, Qt::red), 3);
    EXPECT_EQ(got.pixelColor(4, 7), QColor(Qt::red));  // (10 - 2) / 2 + 3 = 7
    EXPECT_EQ(got.pixelColor(4, 4), QColor(Qt::blue));
    EXPECT_EQ(got.pixelColor(4, 9), QColor(Qt::blue));
    EXPECT_TRUE(overlaidPicture(QImage(), filled(2, 2, Qt::red), 0).isNull()) << "no base, no picture";
    EXPECT_EQ(overlaidPicture(filled(4, 4, Qt::blue), QImage(), 0), filled(4, 4, Qt::blue));
    for (int32_t far : {INT_MAX, INT_MIN, 11, -12})
        EXPECT_EQ(overlaidPicture(filled(10, 10, Qt::blue), filled(2, 2, Qt::red), far).pixelColor(4, 4),
                  QColor(Qt::blue))
            << far;
}

TEST(PNGButton, OverlayWithoutABaseShowsNothing) {
    testsupport::widgetApp();
    QWidget parent;
    TPNGButton b(&parent);
    b.resize(40, 40);
    b.show();
    parent.show();
    b.SetOverlyingResourceName_s16p("EditArrow_Up_1");
    EXPECT_TRUE(b.Image_tp()->pixmap().isNull());
    b.SetResourceName_s16p("Button_3");
    const QImage face = b.Image_tp()->pixmap().toImage();
    ASSERT_FALSE(face.isNull());
    EXPECT_NE(face, skinPicture("Button_3").convertToFormat(face.format())) << "the overlay lies on the base";
    b.SetResourceName_s16p("");
    EXPECT_TRUE(b.Image_tp()->pixmap().isNull()) << "an empty name clears the picture";
}

TEST(PNGButton, UnknownPictureNameKeepsTheFace) {
    testsupport::widgetApp();
    TPNGButton b;
    b.SetResourceName_s16p("Button_1");
    const QImage before = b.Image_tp()->pixmap().toImage();
    ASSERT_FALSE(before.isNull());
    b.SetResourceName_s16p("No_Such_Button");
    EXPECT_EQ(b.Image_tp()->pixmap().toImage(), before);
}

TEST(PNGButton, EventsFireWithTheButtonAsSender) {
    testsupport::widgetApp();
    QWidget parent;
    TPNGButton b(&parent);
    b.resize(40, 40);
    b.show();
    parent.show();
    std::vector<QString> seen;
    b.OnMouseDown_fm = [&](TPNGButton& s, QMouseEvent& e) {
        EXPECT_EQ(&s, &b);
        seen.push_back(QString("down %1,%2").arg(e.position().x()).arg(e.position().y()));
    };
    b.OnClick_fm = [&](TPNGButton& s) {
        EXPECT_EQ(&s, &b);
        seen.push_back("click");
    };
    QWidget* under = b.childAt(20, 20);
    EXPECT_EQ(under, nullptr) << "picture and caption let the mouse through to the button";
    testsupport::clickLeft(b, {20, 20});
    EXPECT_EQ(seen, (std::vector<QString>{"down 20,20", "click"}));
}

TEST(ViewItemBase, FaceAndLabelFollowTheHeight) {
    testsupport::widgetApp();
    QWidget list;
    TViewItemBase item(&list);
    item.resize(300, 60);
    item.show();
    list.show();
    EXPECT_EQ(item.Face_Panel_tp()->geometry(), QRect(8, 8, 68, 44));
    EXPECT_EQ(item.Name_Label_tp()->geometry(), QRect(88, 8, 204, 44));
    item.resize(300, 71);
    EXPECT_EQ(item.Face_Panel_tp()->geometry(), QRect(8, 8, 85, 55));
}

TEST(ViewItemBase, SelectFiresAlsoWhenUnchangedWithTheParentAsSender) {
    testsupport::widgetApp();
    QWidget list;
    TViewItemBase item(&list);
    std::vector<std::pair<QWidget*, bool>> seen;
    item.OnSelectItem_fm = [&](QWidget* sender, TViewItemBase& it, bool selected) {
        EXPECT_EQ(&it, &item);
        seen.emplace_back(sender, selected);
    };
    item.SetSelected_b8p(true);
    const QImage selectedFace = item.BG_Image_tp()->pixmap().toImage();
    EXPECT_FALSE(selectedFace.isNull());
    item.SetSelected_b8p(true);
    item.SetSelected_b8p(false);
    EXPECT_TRUE(item.BG_Image_tp()->pixmap().isNull());
    EXPECT_EQ(seen, (std::vector<std::pair<QWidget*, bool>>{{&list, true}, {&list, true}, {&list, false}}));
}

TEST(ViewItemBase, MouseHoverResizeAndDragReachTheOwnerWithTheTile) {
    testsupport::widgetApp();
    TViewItemBase item;
    item.resize(300, 60);
    console_test::expectItemEvents(
        item, QPoint(150, 30), [&] { return item.BG_Image_tp()->pixmap().toImage(); }, QImage(),
        skinPicture("Left_VideoItem_2"), skinPicture("Left_VideoItem_3"));
}

TEST(ViewItemBase, NameShowsTheFileNamePart) {
    testsupport::widgetApp();
    TViewItemBase item;
    item.SetName_s16p("D:\\Media\\Video\\clip one.mp4");
    EXPECT_EQ(item.Name_s16p(), "D:\\Media\\Video\\clip one.mp4");
    EXPECT_EQ(item.Name_Label_tp()->text(), "clip one.mp4");
    item.SetName_s16p("/srv/media/b.png");
    EXPECT_EQ(item.Name_Label_tp()->text(), "b.png");
}

}  // namespace
}  // namespace console
