#include "host/panel/kit/drag_start.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "testsupport/widget_app.h"

namespace {

TEST(DisplayDragImage, MarksTheControlAndEveryChildButNotItsParent) {
    testsupport::widgetApp();
    QWidget parent;
    auto* control = new QWidget(&parent);
    auto* child = new QWidget(control);
    auto* grandChild = new QWidget(child);
    panel::SetDisplayDragImage(control);
    EXPECT_TRUE(panel::displaysDragImage(control));
    EXPECT_TRUE(panel::displaysDragImage(child));
    EXPECT_TRUE(panel::displaysDragImage(grandChild));
    EXPECT_FALSE(panel::displaysDragImage(&parent));
    panel::SetDisplayDragImage(nullptr);
    EXPECT_FALSE(panel::displaysDragImage(nullptr));
}

}  // namespace
