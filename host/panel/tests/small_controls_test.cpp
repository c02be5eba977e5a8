#include <gtest/gtest.h>

#include <QImage>
#include <QValidator>

#include <chrono>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "host/panel/kit/check_box.h"
#include "host/panel/kit/combo_box.h"
#include "host/panel/kit/drag_start.h"
#include "host/panel/kit/track_bar.h"
#include "host/panel/kit/edit.h"
#include "host/panel/kit/label.h"
#include "host/panel/kit/radio_button.h"
#include "host/panel/kit/spin_edit.h"
#include "host/panel/kit/tcolor.h"
#include "testsupport/qt_app.h"
#include "testsupport/widget_app.h"

using namespace std::chrono_literals;

namespace {

// A font whose "W" is twice as wide as every other character.
int testWidth(const QString& s) {
    int w = 0;
    for (QChar c : s) w += c == u'W' ? 20 : 10;
    return w;
}

struct Cut {
    std::string name;
    QString caption;
    int width;
    QStringList lines;
};

class LabelLines : public ::testing::TestWithParam<Cut> {};

TEST_P(LabelLines, CutAsTheLabelShowsThem) {
    const Cut& c = GetParam();
    EXPECT_EQ(panel::labelLines(c.caption, c.width, testWidth), c.lines) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Captions, LabelLines,
    ::testing::Values(Cut{"fits", "abc", 100, {"abc"}},
                      Cut{"loneLfDropped", "ab\ncd", 100, {"abcd"}},
                      Cut{"loneCrDropped", "ab\rcd", 100, {"abcd"}},
                      Cut{"lfCrIsNoPair", "ab\n\rcd", 100, {"abcd"}},
                      Cut{"emptyLineKept", "a\r\n\r\nb", 100, {"a", "", "b"}},
                      Cut{"trailingPairAddsNoLine", "a\r\n", 100, {"a"}},
                      Cut{"emptyCaption", "", 100, {}},
                      Cut{"onlyAPair", "\r\n", 100, {""}},
                      Cut{"exactlyTheWidth", "abc", 30, {"abc"}},
                      Cut{"oneTooWide", "abcd", 30, {"abc", "d"}},
                      Cut{"narrowerThanTwo", "abcdef", 19, {"a", "b", "c", "d", "e", "f"}},
                      Cut{"narrowerThanOne", "abc", 5, {"a", "b", "c"}},
                      Cut{"zeroWidth", "abc", 0, {"a", "b", "c"}},
                      Cut{"negativeWidth", "ab", -1, {"a", "b"}},
                      Cut{"hugeWidth", "abcdef", INT_MAX, {"abcdef"}},
                      Cut{"estimateShrinks", "WWaaaa", 40, {"WW", "aaaa"}},
                      Cut{"estimateGrows", "aaaaaaWW", 60, {"aaaaaa", "WW"}},
                      Cut{"cutThenPair", "abcd\r\nef", 20, {"ab", "cd", "ef"}}),
    [](const auto& info) { return info.param.name; });

// Bounds of the pixels of one colour in an image; empty when there are none.
QRect boundsOf(const QImage& image, const QColor& color) {
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == color) r |= QRect(x, y, 1, 1);
    return r;
}

TEST(RadioButton, DrawsItsRingAndDotWhereTheLayoutSays) {
    testsupport::widgetApp();
    for (const bool checked : {false, true}) {
        panel::TRadioButton button;
        button.resize(100, 24);
        button.setChecked(checked);
        const QImage image = button.grab().toImage();
        const QRect ring = boundsOf(image, panel::qColorFromTColor(panel::kRadioRingColor));
        EXPECT_EQ(ring, QRect(QPoint(0, 2), QPoint(19, 21))) << "checked " << checked;
        const QRect dot = boundsOf(image, panel::qColorFromTColor(panel::kRadioDotColor));
        if (checked) EXPECT_EQ(dot, QRect(QPoint(5, 7), QPoint(14, 16)));
        else EXPECT_TRUE(dot.isEmpty());
    }
}

struct SpinRig {
    panel::TSpinEdit edit;
    int beeps = 0;
    explicit SpinRig(bool readOnly) {
        edit.setRange(0, 100);
        edit.SetValue(50);
        edit.setReadOnly(readOnly);
        edit.Beep = [this] { ++beeps; };
        edit.resize(200, 24);
        edit.show();
    }
    // Holds the button until `done` says enough repeats came, then releases it.
    void holdUntil(QPoint at, const std::function<bool()>& done) {
        testsupport::pressLeft(edit.SpinButton(), at);
        EXPECT_TRUE(testsupport::waitDelivering(done, 30s)) << "the held button did not repeat";
        testsupport::releaseLeft(edit.SpinButton(), at);
    }
};

TEST(SpinEdit, HeldOnItsLowerHalfStepsDownEvery200Ms) {
    testsupport::widgetApp();
    SpinRig rig(false);
    rig.holdUntil({20, 20}, [&] { return 50 - rig.edit.Value() >= 4; });
    const int steps = 50 - rig.edit.Value();
    EXPECT_GE(steps, 4);
    EXPECT_FALSE(rig.edit.SpinButton().Repeating());
    testsupport::waitDelivering([] { return false; }, 500ms);
    EXPECT_EQ(50 - rig.edit.Value(), steps) << "steps went on after the release";
    EXPECT_EQ(rig.beeps, 0);
}

TEST(SpinEdit, ReadOnlyBeepsOncePerStepAndKeepsItsValue) {
    testsupport::widgetApp();
    SpinRig rig(true);
    rig.holdUntil({20, 20}, [&] { return rig.beeps >= 4; });
    EXPECT_EQ(rig.edit.Value(), 50);
    EXPECT_GE(rig.beeps, 4);
}

TEST(SpinEdit, AClickStepsOnceByTheHalfItLandsOn) {
    testsupport::widgetApp();
    struct Row { int y; int change; };
    // A 24-high button: 12 is still the upper half, 13 the lower.
    for (const Row row : {Row{0, +1}, Row{12, +1}, Row{13, -1}, Row{23, -1}}) {
        SpinRig rig(false);
        rig.edit.SetIncrement(5);
        testsupport::clickLeft(rig.edit.SpinButton(), {20, row.y});
        EXPECT_EQ(rig.edit.Value(), 50 + 5 * row.change) << "y " << row.y;
    }
    SpinRig top(false);
    top.edit.SetValue(100);
    testsupport::clickLeft(top.edit.SpinButton(), {20, 0});
    EXPECT_EQ(top.edit.Value(), 100) << "the range holds";
}

TEST(CheckBox, OnCheckedSettingTheOldValueBackLeavesTheBoxUnchanged) {
    testsupport::widgetApp();
    panel::TCheckBox box;
    box.resize(120, 24);
    std::vector<bool> reported;
    bool overrule = true;
    box.OnChecked = [&](panel::TCheckBox&, bool& checked) {
        reported.push_back(checked);
        if (overrule) checked = !checked;
    };
    testsupport::clickLeft(box, {5, 5});
    EXPECT_FALSE(box.isChecked());
    EXPECT_FALSE(box.Checked_b8m);
    EXPECT_EQ(reported, std::vector<bool>{true}) << "one report, none for setting it back";
    overrule = false;
    box.setChecked(true);  // code sets it: reported as a change, taken
    EXPECT_TRUE(box.isChecked());
    EXPECT_TRUE(box.Checked_b8m);
    EXPECT_EQ(reported, (std::vector<bool>{true, true}));
    box.setChecked(true);
    EXPECT_EQ(reported.size(), 2u) << "no change, no report";
}

TEST(CheckBox, WithoutHandlerFollowsTheClicks) {
    testsupport::widgetApp();
    panel::TCheckBox box;
    box.resize(120, 24);
    int clicks = 0;
    box.OnClick = [&](panel::TCheckBox&) { ++clicks; };
    testsupport::clickLeft(box, {5, 5});
    testsupport::clickLeft(box, {5, 5});
    EXPECT_FALSE(box.isChecked());
    EXPECT_EQ(clicks, 2);
}

struct IPText {
    std::string name;
    QString given;
    QString shown;
};

class IPFormatEdit : public ::testing::TestWithParam<IPText> {};

TEST_P(IPFormatEdit, ShowsOnlyADottedAddress) {
    testsupport::widgetApp();
    panel::TEdit edit;
    edit.SetIPFormat(true);
    edit.SetText(GetParam().given);
    EXPECT_EQ(edit.Text(), GetParam().shown);
    EXPECT_EQ(edit.text(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, IPFormatEdit,
    ::testing::Values(IPText{"plain", "192.168.1.20", "192.168.1.20"},
                      IPText{"allZero", "0.0.0.0", "0.0.0.0"},
                      IPText{"largest", "255.255.255.255", "255.255.255.255"},
                      IPText{"fieldTooLarge", "256.1.1.1", ""},
                      IPText{"lastFieldTooLarge", "1.1.1.256", ""},
                      IPText{"leadingZerosDecimal", "010.001.000.009", "10.1.0.9"},
                      IPText{"fourDigits", "1000.1.1.1", ""},
                      IPText{"hugeField", "99999999999999999999.1.1.1", ""},
                      IPText{"negative", "-1.1.1.1", ""},
                      IPText{"threeFields", "1.2.3", ""},
                      IPText{"fiveFields", "1.2.3.4.5", ""},
                      IPText{"emptyField", "1..3.4", ""},
                      IPText{"trailingDot", "1.2.3.4.", ""},
                      IPText{"spaces", " 1.2.3.4", ""},
                      IPText{"name", "localhost", ""},
                      IPText{"empty", "", ""}),
    [](const auto& info) { return info.param.name; });

TEST(IPFormatEdit, SwitchingActsAtOnceOnTheTextThere) {
    testsupport::widgetApp();
    panel::TEdit address;
    address.show();
    address.SetText("10.0.0.1");
    address.SetIPFormat(true);
    EXPECT_EQ(address.Text(), "10.0.0.1");
    panel::TEdit name;
    name.SetText("wall pc");
    name.SetIPFormat(true);
    EXPECT_EQ(name.text(), "");
    name.SetIPFormat(false);
    name.SetText("wall pc");
    EXPECT_EQ(name.Text(), "wall pc");
}

TEST(IPFormatEdit, TypingIsHeldToWhatCanBecomeAnAddress) {
    testsupport::widgetApp();
    panel::TEdit edit;
    edit.SetIPFormat(true);
    const QValidator* v = edit.validator();
    ASSERT_NE(v, nullptr);
    struct Row { QString typed; QValidator::State state; };
    for (Row row : {Row{"192.168", QValidator::Intermediate}, Row{"1.2.3.4", QValidator::Acceptable},
                    Row{"1.2.3.", QValidator::Intermediate}, Row{"255", QValidator::Intermediate},
                    Row{"256", QValidator::Invalid}, Row{"1.2.3.4.", QValidator::Invalid},
                    Row{"1a", QValidator::Invalid}}) {
        int pos = 0;
        EXPECT_EQ(v->validate(row.typed, pos), row.state) << row.typed.toStdString();
    }
}

}  // namespace

namespace {

// Every control but the track bar marks itself so that drag pictures stay visible over it.
template <typename Control>
bool marks() {
    Control control;
    return panel::displaysDragImage(&control);
}

TEST(SmallControls, MarkThemselvesToShowDragPictures) {
    testsupport::widgetApp();
    EXPECT_TRUE(marks<panel::TLabel>());
    EXPECT_TRUE(marks<panel::TCheckBox>());
    EXPECT_TRUE(marks<panel::TRadioButton>());
    EXPECT_TRUE(marks<panel::TComboBox>());
    EXPECT_TRUE(marks<panel::TSpinEdit>());
    EXPECT_TRUE(marks<panel::TEdit>());
    EXPECT_FALSE(marks<panel::TTrackBar>());
    panel::TSpinEdit spin;
    EXPECT_TRUE(panel::displaysDragImage(&spin.SpinButton())) << "made before the mark, so marked with the edit";
}

TEST(ComboBox, FramesItsFaceAndDrawsAFlatDropButton) {
    testsupport::widgetApp();
    panel::TComboBox combo;
    combo.SetColor(0x00FFFFFF);
    combo.resize(200, 30);
    const QImage image = combo.grab().toImage();
    const QColor frame = panel::qColorFromTColor(panel::kKitFrameColor);
    EXPECT_EQ(image.pixelColor(100, 0), frame);
    EXPECT_EQ(image.pixelColor(0, 15), frame);
    EXPECT_EQ(image.pixelColor(100, 1), QColor(Qt::white)) << "the inner frame in the box's colour";
    EXPECT_EQ(image.pixelColor(200 - 1 - 30 + 1, 2), frame) << "the drop button starts at W - 1 - H";
    EXPECT_NE(image.pixelColor(200 - 1 - 30 - 1, 2), frame);
    const int l = 200 - 1 - 30, b = 31 / 6, c = 30 / 5;
    EXPECT_EQ(image.pixelColor(l + 3 * b + 1, 3 * c), panel::qColorFromTColor(panel::kKitChevronColor)) << "chevron tip";
}

}  // namespace
