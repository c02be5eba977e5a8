// The tray icon's own rules, offscreen: what the tray is given, and when the
// animation runs.
#include <gtest/gtest.h>

#include <QPixmap>

#include "sharing/sender/screencaster/tray_icon.h"
#include "testsupport/qt_app.h"

namespace screencaster {
namespace {

QIcon filled(Qt::GlobalColor colour) {
    QPixmap p(16, 16);
    p.fill(colour);
    return QIcon(p);
}

TEST(TrayIcon, TheHintIsCutToWhatTheTrayKeeps) {
    testsupport::guiApp();
    TTrayIcon icon(filled(Qt::blue));
    icon.SetHint_s16p(QString(200, QChar(u'桌')));
    EXPECT_EQ(icon.Tip(), QString(kHintLimit, QChar(u'桌')));
    icon.SetHint_s16p(QStringLiteral("桌面分享器"));
    EXPECT_EQ(icon.Tip(), QStringLiteral("桌面分享器"));
}

TEST(TrayIcon, AnimatesOnlyWhenAskedWithIconsAndVisible) {
    testsupport::guiApp();
    TTrayIcon icon(filled(Qt::blue));
    EXPECT_EQ(icon.AnimateInterval_u32p(), 1000);
    EXPECT_FALSE(icon.Visible_b8p()) << "not shown until made visible";
    icon.SetAnimate_b8p(true);
    EXPECT_FALSE(icon.Animating()) << "no icons";
    icon.SetAnimate_b8p(false);
    icon.SetAnimateIconList({filled(Qt::red), filled(Qt::green), filled(Qt::yellow)});
    icon.SetAnimate_b8p(true);
    EXPECT_FALSE(icon.Animating()) << "hidden";
    icon.SetVisible_b8p(true);
    EXPECT_TRUE(icon.Animating());
    icon.SetVisible_b8p(false);
    EXPECT_FALSE(icon.Animating()) << "the timer follows the visibility";
    int animated = 0;
    icon.OnAnimate = [&] { ++animated; };
    for (int i = 0; i < 4; ++i) icon.AnimateNextIcon();
    EXPECT_EQ(animated, 4);
    EXPECT_EQ(icon.CurrentIconIndex_u8p(), 1) << "back to 0 after the last";
    icon.SetAnimateIconList({filled(Qt::red)});
    EXPECT_FALSE(icon.Animating());
    EXPECT_EQ(icon.CurrentIconIndex_u8p(), 0);
}

}  // namespace
}  // namespace screencaster
